#pragma once

// The submarine's motor configuration (ArduSub 3.5 and newer).
//
// Threading: GUI thread only.

#include "ConfigOnlyComponent.h"

class APMSubFrameComponent : public ConfigOnlyComponent
{
    Q_OBJECT

public:
    APMSubFrameComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent = nullptr);
};
