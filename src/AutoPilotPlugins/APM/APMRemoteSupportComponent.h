#pragma once

// The page that forwards the vehicle's MAVLink traffic to an ArduPilot support engineer's server.
//
// Threading: GUI thread only.

#include "ConfigOnlyComponent.h"

class APMRemoteSupportComponent : public ConfigOnlyComponent
{
    Q_OBJECT

public:
    APMRemoteSupportComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent = nullptr);
};
