#pragma once

// ArduPilot's battery setup; may be changed while armed.
//
// Threading: GUI thread only.

#include "ConfigOnlyComponent.h"

class APMPowerComponent : public ConfigOnlyComponent
{
    Q_OBJECT

public:
    APMPowerComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent = nullptr);
};
