#pragma once

// The ground station's own clock ("clock"): local and UTC time of day and the local date, renewed on
// every tick of the group's timer. It reads no message.
//
// Threading: GUI thread only.

#include "FactGroup.h"

class Fact;

Q_MOC_INCLUDE("Fact.h")

class VehicleClockFactGroup : public FactGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* currentTime READ currentTime CONSTANT)
    Q_PROPERTY(Fact* currentUTCTime READ currentUTCTime CONSTANT)
    Q_PROPERTY(Fact* currentDate READ currentDate CONSTANT)

public:
    explicit VehicleClockFactGroup(QObject* parent = nullptr);

    Fact* currentTime() const { return _currentTimeFact; }
    Fact* currentUTCTime() const { return _currentUTCTimeFact; }
    Fact* currentDate() const { return _currentDateFact; }

protected:
    void _updateAllValues() override;

private:
    Fact* _currentTimeFact = nullptr; // child, as every fact below
    Fact* _currentUTCTimeFact = nullptr;
    Fact* _currentDateFact = nullptr;
};
