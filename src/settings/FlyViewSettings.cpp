/*
 * Serves the Fly view options and the limits of guided actions as facts. Each accessor is a single
 * call to _settingsFact with its own member and key, so the accessors can be called in any order.
 * This class keeps no rule between the values; it only connects names to facts.
 */
#include "FlyViewSettings.h"

FlyViewSettings::FlyViewSettings(QObject* parent)
    : SettingsGroup(QLatin1String(groupName), QLatin1String(groupSection), parent)
{
    _registerQmlType<FlyViewSettings>("FlyViewSettings");
}

Fact* FlyViewSettings::guidedMinimumAltitude()
{
    // The minimum and maximum altitude are separate facts. Setting one does not move the other,
    // unlike the linked thresholds in BatteryIndicatorSettings.
    return _settingsFact(_guidedMinimumAltitude, QStringLiteral("guidedMinimumAltitude"));
}

Fact* FlyViewSettings::guidedMaximumAltitude()
{
    return _settingsFact(_guidedMaximumAltitude, QStringLiteral("guidedMaximumAltitude"));
}

Fact* FlyViewSettings::showLogReplayStatusBar()
{
    return _settingsFact(_showLogReplayStatusBar, QStringLiteral("showLogReplayStatusBar"));
}

Fact* FlyViewSettings::showAdditionalIndicatorsCompass()
{
    return _settingsFact(_showAdditionalIndicatorsCompass, QStringLiteral("showAdditionalIndicatorsCompass"));
}

Fact* FlyViewSettings::lockNoseUpCompass()
{
    return _settingsFact(_lockNoseUpCompass, QStringLiteral("lockNoseUpCompass"));
}

Fact* FlyViewSettings::keepMapCenteredOnVehicle()
{
    return _settingsFact(_keepMapCenteredOnVehicle, QStringLiteral("keepMapCenteredOnVehicle"));
}

Fact* FlyViewSettings::showSimpleCameraControl()
{
    return _settingsFact(_showSimpleCameraControl, QStringLiteral("showSimpleCameraControl"));
}

Fact* FlyViewSettings::showObstacleDistanceOverlay()
{
    return _settingsFact(_showObstacleDistanceOverlay, QStringLiteral("showObstacleDistanceOverlay"));
}

Fact* FlyViewSettings::maxGoToLocationDistance()
{
    return _settingsFact(_maxGoToLocationDistance, QStringLiteral("maxGoToLocationDistance"));
}

Fact* FlyViewSettings::updateHomePosition()
{
    return _settingsFact(_updateHomePosition, QStringLiteral("updateHomePosition"));
}

Fact* FlyViewSettings::instrumentQmlFile()
{
    // The fact carries the file setting as a plain value; this accessor neither opens nor loads
    // the file.
    return _settingsFact(_instrumentQmlFile, QStringLiteral("instrumentQmlFile"));
}
