/*
 * Offers the ADS-B server's connect switch, host address and port as settings facts. Construction
 * hands the group name and section to the base class; each accessor passes its own member and key
 * to _settingsFact.
 */
#include "ADSBVehicleManagerSettings.h"

ADSBVehicleManagerSettings::ADSBVehicleManagerSettings(QObject* parent)
    : SettingsGroup(QLatin1String(groupName), QLatin1String(groupSection), parent)
{
    _registerQmlType<ADSBVehicleManagerSettings>("ADSBVehicleManagerSettings");
}

Fact* ADSBVehicleManagerSettings::adsbServerConnectEnabled()
{
    return _settingsFact(_adsbServerConnectEnabled, QStringLiteral("adsbServerConnectEnabled"));
}

Fact* ADSBVehicleManagerSettings::adsbServerHostAddress()
{
    return _settingsFact(_adsbServerHostAddress, QStringLiteral("adsbServerHostAddress"));
}

Fact* ADSBVehicleManagerSettings::adsbServerPort()
{
    return _settingsFact(_adsbServerPort, QStringLiteral("adsbServerPort"));
}
