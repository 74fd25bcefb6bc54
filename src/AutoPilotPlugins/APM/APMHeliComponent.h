#pragma once

// The helicopter-specific parameters of ArduPilot 4.0 and newer.
//
// Threading: GUI thread only.

#include "ConfigOnlyComponent.h"

class APMHeliComponent : public ConfigOnlyComponent
{
    Q_OBJECT

public:
    APMHeliComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent = nullptr);
};
