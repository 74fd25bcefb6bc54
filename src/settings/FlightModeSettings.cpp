/*
 * Serves one fact for each pairing of firmware prefix and vehicle class, so a list of hidden modes
 * for one pairing never touches another. The accessors differ only in the member and the key they
 * pass to _settingsFact. They do not look at the connected vehicle: choosing the right fact is up
 * to the caller.
 */
#include "FlightModeSettings.h"

FlightModeSettings::FlightModeSettings(QObject* parent)
    : SettingsGroup(QLatin1String(groupName), QLatin1String(groupSection), parent)
{
    _registerQmlType<FlightModeSettings>("FlightModeSettings");
}

Fact* FlightModeSettings::px4HiddenFlightModesMultiRotor()
{
    // Member and key must name the same pairing. The compiler checks the member but not the text
    // of the key.
    return _settingsFact(_px4HiddenFlightModesMultiRotor, QStringLiteral("px4HiddenFlightModesMultiRotor"));
}

Fact* FlightModeSettings::px4HiddenFlightModesFixedWing()
{
    return _settingsFact(_px4HiddenFlightModesFixedWing, QStringLiteral("px4HiddenFlightModesFixedWing"));
}

Fact* FlightModeSettings::px4HiddenFlightModesVTOL()
{
    return _settingsFact(_px4HiddenFlightModesVTOL, QStringLiteral("px4HiddenFlightModesVTOL"));
}

Fact* FlightModeSettings::px4HiddenFlightModesRoverBoat()
{
    return _settingsFact(_px4HiddenFlightModesRoverBoat, QStringLiteral("px4HiddenFlightModesRoverBoat"));
}

Fact* FlightModeSettings::px4HiddenFlightModesSub()
{
    return _settingsFact(_px4HiddenFlightModesSub, QStringLiteral("px4HiddenFlightModesSub"));
}

Fact* FlightModeSettings::px4HiddenFlightModesAirship()
{
    return _settingsFact(_px4HiddenFlightModesAirship, QStringLiteral("px4HiddenFlightModesAirship"));
}

Fact* FlightModeSettings::apmHiddenFlightModesMultiRotor()
{
    // The apm keys repeat the px4 keys apart from the prefix, so a copied body with the old prefix
    // would compile and bind the other firmware's setting.
    return _settingsFact(_apmHiddenFlightModesMultiRotor, QStringLiteral("apmHiddenFlightModesMultiRotor"));
}

Fact* FlightModeSettings::apmHiddenFlightModesFixedWing()
{
    return _settingsFact(_apmHiddenFlightModesFixedWing, QStringLiteral("apmHiddenFlightModesFixedWing"));
}

Fact* FlightModeSettings::apmHiddenFlightModesVTOL()
{
    return _settingsFact(_apmHiddenFlightModesVTOL, QStringLiteral("apmHiddenFlightModesVTOL"));
}

Fact* FlightModeSettings::apmHiddenFlightModesRoverBoat()
{
    return _settingsFact(_apmHiddenFlightModesRoverBoat, QStringLiteral("apmHiddenFlightModesRoverBoat"));
}

Fact* FlightModeSettings::apmHiddenFlightModesSub()
{
    return _settingsFact(_apmHiddenFlightModesSub, QStringLiteral("apmHiddenFlightModesSub"));
}

Fact* FlightModeSettings::apmHiddenFlightModesAirship()
{
    return _settingsFact(_apmHiddenFlightModesAirship, QStringLiteral("apmHiddenFlightModesAirship"));
}
