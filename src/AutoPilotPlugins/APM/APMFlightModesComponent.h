#pragma once

// ArduPilot's flight-mode switch setup. It counts towards the vehicle's setup but is always complete: the radio, its
// prerequisite, carries the state.
//
// Threading: GUI thread only.

#include "ConfigOnlyComponent.h"

class APMFlightModesComponent : public ConfigOnlyComponent
{
    Q_OBJECT

public:
    APMFlightModesComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent = nullptr);
};
