/*
 * Declares the settings for the two ways to establish the base position, a survey-in or a fixed
 * position, along with the switch useFixedBasePosition. They are exposed as constant properties
 * whose facts carry the changing values.
 */
#pragma once

// Survey-in and fixed position of the RTK GNSS base station; read when the receiver starts.
//
// Threading: GUI thread only.

#include "SettingsGroup.h"

class RTKSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* surveyInAccuracyLimit READ surveyInAccuracyLimit CONSTANT)
    Q_PROPERTY(Fact* surveyInMinObservationDuration READ surveyInMinObservationDuration CONSTANT)
    Q_PROPERTY(Fact* useFixedBasePosition READ useFixedBasePosition CONSTANT)
    Q_PROPERTY(Fact* fixedBasePositionLatitude READ fixedBasePositionLatitude CONSTANT)
    Q_PROPERTY(Fact* fixedBasePositionLongitude READ fixedBasePositionLongitude CONSTANT)
    Q_PROPERTY(Fact* fixedBasePositionAltitude READ fixedBasePositionAltitude CONSTANT)
    Q_PROPERTY(Fact* fixedBasePositionAccuracy READ fixedBasePositionAccuracy CONSTANT)

public:
    explicit RTKSettings(QObject* parent = nullptr);

    static constexpr const char* groupName = "RTK";
    static constexpr const char* groupSection = "RTK";

    Fact* surveyInAccuracyLimit();
    Fact* surveyInMinObservationDuration();
    Fact* useFixedBasePosition();
    // Latitude, longitude, altitude and accuracy are four facts that change one at a time. Code
    // reacting to a single change can see a new latitude next to an old longitude, so the position
    // should be read once all of them are set.
    Fact* fixedBasePositionLatitude();
    Fact* fixedBasePositionLongitude();
    Fact* fixedBasePositionAltitude();
    Fact* fixedBasePositionAccuracy();

private:
    SettingsFact* _surveyInAccuracyLimit = nullptr;
    SettingsFact* _surveyInMinObservationDuration = nullptr;
    SettingsFact* _useFixedBasePosition = nullptr;
    SettingsFact* _fixedBasePositionLatitude = nullptr;
    SettingsFact* _fixedBasePositionLongitude = nullptr;
    SettingsFact* _fixedBasePositionAltitude = nullptr;
    SettingsFact* _fixedBasePositionAccuracy = nullptr;
};
