#pragma once

// ArduPilot's failsafe and return-to-launch setup; the submarine has pages of its own and vehicle
// types without a safety page get the not-supported page. May be changed while armed and flying.
//
// Threading: GUI thread only.

#include "ConfigOnlyComponent.h"

class APMSafetyComponent : public ConfigOnlyComponent
{
    Q_OBJECT

public:
    APMSafetyComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent = nullptr);

private:
    static Texts _texts(const Vehicle* vehicle);
};
