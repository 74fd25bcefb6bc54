#pragma once

// The attitude and body rates the vehicle's controller aims for ("setpoint", degrees and deg/s,
// yaw 0 … 360) from ATTITUDE_TARGET.
//
// Threading: GUI thread only.

#include "FactGroup.h"

class Fact;

Q_MOC_INCLUDE("Fact.h")

class VehicleSetpointFactGroup : public FactGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* roll READ roll CONSTANT)
    Q_PROPERTY(Fact* pitch READ pitch CONSTANT)
    Q_PROPERTY(Fact* yaw READ yaw CONSTANT)
    Q_PROPERTY(Fact* rollRate READ rollRate CONSTANT)
    Q_PROPERTY(Fact* pitchRate READ pitchRate CONSTANT)
    Q_PROPERTY(Fact* yawRate READ yawRate CONSTANT)

public:
    explicit VehicleSetpointFactGroup(QObject* parent = nullptr);

    Fact* roll() const { return _rollFact; }
    Fact* pitch() const { return _pitchFact; }
    Fact* yaw() const { return _yawFact; }
    Fact* rollRate() const { return _rollRateFact; }
    Fact* pitchRate() const { return _pitchRateFact; }
    Fact* yawRate() const { return _yawRateFact; }

    void handleMessage(Vehicle* vehicle, const mavlink_message_t& message) override;

private:
    Fact* _rollFact = nullptr; // child, as every fact below
    Fact* _pitchFact = nullptr;
    Fact* _yawFact = nullptr;
    Fact* _rollRateFact = nullptr;
    Fact* _pitchRateFact = nullptr;
    Fact* _yawRateFact = nullptr;
};
