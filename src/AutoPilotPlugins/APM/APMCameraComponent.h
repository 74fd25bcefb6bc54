#pragma once

// Camera and gimbal settings, offered when the vehicle has a mount (MNT1_TYPE); the submarine has
// a page of its own.
//
// Threading: GUI thread only.

#include "ConfigOnlyComponent.h"

class APMCameraComponent : public ConfigOnlyComponent
{
    Q_OBJECT

public:
    APMCameraComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent = nullptr);
};
