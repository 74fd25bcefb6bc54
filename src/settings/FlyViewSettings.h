/*
 * Declares the Fly view settings as Fact properties, with one accessor and one private pointer
 * behind each. QML binds to a property once and then follows the value through the fact, which is
 * why the properties need no change signals of their own.
 */
#pragma once

// Limits of the guided actions and options of the Fly view.
//
// Threading: GUI thread only.

#include "SettingsGroup.h"

class FlyViewSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* guidedMinimumAltitude READ guidedMinimumAltitude CONSTANT)
    Q_PROPERTY(Fact* guidedMaximumAltitude READ guidedMaximumAltitude CONSTANT)
    Q_PROPERTY(Fact* showLogReplayStatusBar READ showLogReplayStatusBar CONSTANT)
    Q_PROPERTY(Fact* showAdditionalIndicatorsCompass READ showAdditionalIndicatorsCompass CONSTANT)
    Q_PROPERTY(Fact* lockNoseUpCompass READ lockNoseUpCompass CONSTANT)
    Q_PROPERTY(Fact* keepMapCenteredOnVehicle READ keepMapCenteredOnVehicle CONSTANT)
    Q_PROPERTY(Fact* showSimpleCameraControl READ showSimpleCameraControl CONSTANT)
    Q_PROPERTY(Fact* showObstacleDistanceOverlay READ showObstacleDistanceOverlay CONSTANT)
    Q_PROPERTY(Fact* maxGoToLocationDistance READ maxGoToLocationDistance CONSTANT)
    Q_PROPERTY(Fact* updateHomePosition READ updateHomePosition CONSTANT)
    Q_PROPERTY(Fact* instrumentQmlFile READ instrumentQmlFile CONSTANT)

public:
    explicit FlyViewSettings(QObject* parent = nullptr);

    static constexpr const char* groupName = "FlyView";
    static constexpr const char* groupSection = "FlyView";

    // Each accessor returns the base type Fact although the member is a SettingsFact, so callers
    // depend only on the general interface. The returned pointer must stay the same for the life
    // of this object, as the CONSTANT properties promise.
    Fact* guidedMinimumAltitude();
    Fact* guidedMaximumAltitude();
    Fact* showLogReplayStatusBar();
    Fact* showAdditionalIndicatorsCompass();
    Fact* lockNoseUpCompass();
    Fact* keepMapCenteredOnVehicle();
    Fact* showSimpleCameraControl();
    Fact* showObstacleDistanceOverlay();
    Fact* maxGoToLocationDistance();
    Fact* updateHomePosition();
    Fact* instrumentQmlFile();

private:
    // Null until the matching accessor runs. Code added to this class should call the accessor, as
    // reading the pointer directly depends on whether something asked for the fact earlier.
    SettingsFact* _guidedMinimumAltitude = nullptr;
    SettingsFact* _guidedMaximumAltitude = nullptr;
    SettingsFact* _showLogReplayStatusBar = nullptr;
    SettingsFact* _showAdditionalIndicatorsCompass = nullptr;
    SettingsFact* _lockNoseUpCompass = nullptr;
    SettingsFact* _keepMapCenteredOnVehicle = nullptr;
    SettingsFact* _showSimpleCameraControl = nullptr;
    SettingsFact* _showObstacleDistanceOverlay = nullptr;
    SettingsFact* _maxGoToLocationDistance = nullptr;
    SettingsFact* _updateHomePosition = nullptr;
    SettingsFact* _instrumentQmlFile = nullptr;
};
