#pragma once

// The Syslink radio setup component of PX4 Crazyflies, offered when the vehicle has SLNK_RADIO_CHAN.
// It needs no setup; its page is driven by SyslinkComponentController.
//
// Threading: GUI thread only.

#include "ConfigOnlyComponent.h"

class SyslinkComponent : public ConfigOnlyComponent
{
    Q_OBJECT

public:
    SyslinkComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent = nullptr);
};
