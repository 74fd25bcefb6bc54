#pragma once

// The motor-test setup component: PX4 uses it directly, ArduPilot's motor component derives from it.
// It needs no setup and has no summary tile.
//
// Threading: GUI thread only.

#include "ConfigOnlyComponent.h"

class MotorComponent : public ConfigOnlyComponent
{
    Q_OBJECT

public:
    MotorComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent = nullptr);
};
