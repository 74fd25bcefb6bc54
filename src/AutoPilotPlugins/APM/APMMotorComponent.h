#pragma once

// ArduPilot's motor test: the common motor component, with the motor-direction page for ArduSub.
// It may be used while armed.
//
// Threading: GUI thread only.

#include "MotorComponent.h"

class APMMotorComponent : public MotorComponent
{
    Q_OBJECT

public:
    APMMotorComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent = nullptr);

    QUrl setupSource() const override;
    bool allowSetupWhileArmed() const override { return true; }
};
