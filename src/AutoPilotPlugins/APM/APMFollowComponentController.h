#pragma once

// The ArduPilot follow page's controller: three ground-station-side values (angle, distance and
// height from the ground station to the vehicle, kept in the settings group "APMFollow") from which
// the page computes the vehicle's follow offsets, and whether the vehicle runs ArduRover.
//
// Threading: GUI thread only.

#include "FactMetaData.h"
#include "FactPanelController.h"

class SettingsFact;

class APMFollowComponentController : public FactPanelController
{
    Q_OBJECT

    Q_PROPERTY(Fact* angle READ angle CONSTANT)
    Q_PROPERTY(Fact* distance READ distance CONSTANT)
    Q_PROPERTY(Fact* height READ height CONSTANT)
    Q_PROPERTY(bool roverFirmware READ roverFirmware CONSTANT)

public:
    static constexpr const char* settingsGroup = "APMFollow";

    explicit APMFollowComponentController(QObject* parent = nullptr);

    Fact* angle() const;
    Fact* distance() const;
    Fact* height() const;
    bool roverFirmware() const;

private:
    FactMetaDataMap _metaDataMap;
    SettingsFact* _angleFact = nullptr; // child
    SettingsFact* _distanceFact = nullptr;
    SettingsFact* _heightFact = nullptr;
};
