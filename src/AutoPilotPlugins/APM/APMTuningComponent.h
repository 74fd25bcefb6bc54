#pragma once

// ArduPilot's flight tuning: a page for multirotors and one for the submarine; other vehicle types
// (fixed wing and rover included) have none, which hides the component. May be changed while armed.
//
// Threading: GUI thread only.

#include "ConfigOnlyComponent.h"

class APMTuningComponent : public ConfigOnlyComponent
{
    Q_OBJECT

public:
    APMTuningComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent = nullptr);

private:
    static QString _page(const Vehicle* vehicle);
};
