#pragma once

// The vehicle's own telemetry facts, the base of every Vehicle. For now it holds only the facts the
// vehicle core writes itself; the telemetry issue adds the rest and the messages that feed them.
//
// Threading: GUI thread only.

#include "FactGroup.h"

class Fact;

class VehicleFactGroup : public FactGroup
{
    Q_OBJECT

public:
    explicit VehicleFactGroup(QObject* parent = nullptr);

    Fact* heading() { return _headingFact; }
    Fact* groundSpeed() { return _groundSpeedFact; }
    Fact* airSpeed() { return _airSpeedFact; }
    Fact* climbRate() { return _climbRateFact; }
    Fact* altitudeRelative() { return _altitudeRelativeFact; }
    Fact* altitudeAMSL() { return _altitudeAMSLFact; }
    Fact* altitudeAboveTerr() { return _altitudeAboveTerrFact; }
    Fact* flightDistance() { return _flightDistanceFact; }
    Fact* flightTime() { return _flightTimeFact; }
    Fact* distanceToHome() { return _distanceToHomeFact; }
    Fact* headingToHome() { return _headingToHomeFact; }
    Fact* distanceToGCS() { return _distanceToGCSFact; }
    Fact* headingToNextWP() { return _headingToNextWPFact; }
    Fact* missionItemIndex() { return _missionItemIndexFact; }
    Fact* hobbs() { return _hobbsFact; }

private:
    Fact* _addDoubleFact(const QString& name);

    Fact* _headingFact = nullptr; // child, as every fact below
    Fact* _groundSpeedFact = nullptr;
    Fact* _airSpeedFact = nullptr;
    Fact* _climbRateFact = nullptr;
    Fact* _altitudeRelativeFact = nullptr;
    Fact* _altitudeAMSLFact = nullptr;
    Fact* _altitudeAboveTerrFact = nullptr;
    Fact* _flightDistanceFact = nullptr;
    Fact* _flightTimeFact = nullptr;
    Fact* _distanceToHomeFact = nullptr;
    Fact* _headingToHomeFact = nullptr;
    Fact* _distanceToGCSFact = nullptr;
    Fact* _headingToNextWPFact = nullptr;
    Fact* _missionItemIndexFact = nullptr;
    Fact* _hobbsFact = nullptr;
};
