/*
 * Serves the map choices as three independent facts, filled in by _settingsFact. No method here
 * adjusts mapType when mapProvider changes, so the pair is stored as set.
 */
#include "FlightMapSettings.h"

FlightMapSettings::FlightMapSettings(QObject* parent)
    : SettingsGroup(QLatin1String(groupName), QLatin1String(groupSection), parent)
{
    _registerQmlType<FlightMapSettings>("FlightMapSettings");
}

Fact* FlightMapSettings::mapProvider()
{
    return _settingsFact(_mapProvider, QStringLiteral("mapProvider"));
}

Fact* FlightMapSettings::mapType()
{
    return _settingsFact(_mapType, QStringLiteral("mapType"));
}

Fact* FlightMapSettings::elevationMapProvider()
{
    return _settingsFact(_elevationMapProvider, QStringLiteral("elevationMapProvider"));
}
