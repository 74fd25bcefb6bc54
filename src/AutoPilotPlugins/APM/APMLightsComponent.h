#pragma once

// The submarine's light output channels.
//
// Threading: GUI thread only.

#include "ConfigOnlyComponent.h"

class APMLightsComponent : public ConfigOnlyComponent
{
    Q_OBJECT

public:
    APMLightsComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent = nullptr);
};
