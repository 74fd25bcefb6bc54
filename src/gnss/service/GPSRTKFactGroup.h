#pragma once

// The RTK base station's state as facts, published once a second: connection, survey-in progress
// (duration, accuracy, position, valid, active) and the receiver's satellite count.
//
// Threading: GUI thread only.

#include "FactGroup.h"

class Fact;

Q_MOC_INCLUDE("Fact.h")

class GPSRTKFactGroup : public FactGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* connected READ connected CONSTANT)
    Q_PROPERTY(Fact* currentDuration READ currentDuration CONSTANT)
    Q_PROPERTY(Fact* currentAccuracy READ currentAccuracy CONSTANT)
    Q_PROPERTY(Fact* currentLatitude READ currentLatitude CONSTANT)
    Q_PROPERTY(Fact* currentLongitude READ currentLongitude CONSTANT)
    Q_PROPERTY(Fact* currentAltitude READ currentAltitude CONSTANT)
    Q_PROPERTY(Fact* valid READ valid CONSTANT)
    Q_PROPERTY(Fact* active READ active CONSTANT)
    Q_PROPERTY(Fact* numSatellites READ numSatellites CONSTANT)

public:
    explicit GPSRTKFactGroup(QObject* parent = nullptr);

    Fact* connected() const { return _connectedFact; }
    Fact* currentDuration() const { return _currentDurationFact; }
    Fact* currentAccuracy() const { return _currentAccuracyFact; }
    Fact* currentLatitude() const { return _currentLatitudeFact; }
    Fact* currentLongitude() const { return _currentLongitudeFact; }
    Fact* currentAltitude() const { return _currentAltitudeFact; }
    Fact* valid() const { return _validFact; }
    Fact* active() const { return _activeFact; }
    Fact* numSatellites() const { return _numSatellitesFact; }

    // Back to the state of no survey-in: a new receiver starts from nothing, so no position of an
    // earlier one can pass for its own.
    void resetSurveyIn();

    static constexpr int updateRateMsecs = 1000;

private:
    Fact* _connectedFact = nullptr; // child, as every fact below
    Fact* _currentDurationFact = nullptr;
    Fact* _currentAccuracyFact = nullptr;
    Fact* _currentLatitudeFact = nullptr;
    Fact* _currentLongitudeFact = nullptr;
    Fact* _currentAltitudeFact = nullptr;
    Fact* _validFact = nullptr;
    Fact* _activeFact = nullptr;
    Fact* _numSatellitesFact = nullptr;
};
