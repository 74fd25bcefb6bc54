/*
 * Serves the firmware upgrade choices and the server settings as facts. Each accessor passes its
 * own member and key to _settingsFact, and the member stays null until that call. The servers are
 * separate settings, so changing one leaves the others as they are.
 */
#include "FirmwareUpgradeSettings.h"

FirmwareUpgradeSettings::FirmwareUpgradeSettings(QObject* parent)
    : SettingsGroup(QLatin1String(groupName), QLatin1String(groupSection), parent)
{
    _registerQmlType<FirmwareUpgradeSettings>("FirmwareUpgradeSettings");
}

Fact* FirmwareUpgradeSettings::defaultFirmwareType()
{
    // The member goes in by reference and is filled there; no other line of the class writes it.
    return _settingsFact(_defaultFirmwareType, QStringLiteral("defaultFirmwareType"));
}

Fact* FirmwareUpgradeSettings::apmChibiOS()
{
    return _settingsFact(_apmChibiOS, QStringLiteral("apmChibiOS"));
}

Fact* FirmwareUpgradeSettings::apmVehicleType()
{
    return _settingsFact(_apmVehicleType, QStringLiteral("apmVehicleType"));
}

Fact* FirmwareUpgradeSettings::px4FirmwareServer()
{
    return _settingsFact(_px4FirmwareServer, QStringLiteral("px4FirmwareServer"));
}

Fact* FirmwareUpgradeSettings::px4ReleasesServer()
{
    return _settingsFact(_px4ReleasesServer, QStringLiteral("px4ReleasesServer"));
}

Fact* FirmwareUpgradeSettings::ardupilotFirmwareServer()
{
    return _settingsFact(_ardupilotFirmwareServer, QStringLiteral("ardupilotFirmwareServer"));
}

Fact* FirmwareUpgradeSettings::ardupilotFrameParamsServer()
{
    return _settingsFact(_ardupilotFrameParamsServer, QStringLiteral("ardupilotFrameParamsServer"));
}
