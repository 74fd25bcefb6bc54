#pragma once

// The setup plug-in of a vehicle whose firmware no plugin knows: no setup components.
//
// Threading: GUI thread only.

#include "AutoPilotPlugin.h"

class GenericAutoPilotPlugin : public AutoPilotPlugin
{
    Q_OBJECT

public:
    GenericAutoPilotPlugin(Vehicle* vehicle, QObject* parent);
};
