#pragma once

// The setup plug-in of a vehicle whose firmware no plugin knows: no setup components, so the vehicle
// counts as set up once its parameters are ready.
//
// Threading: GUI thread only.

#include "AutoPilotPlugin.h"

class GenericAutoPilotPlugin : public AutoPilotPlugin
{
    Q_OBJECT

public:
    GenericAutoPilotPlugin(Vehicle* vehicle, QObject* parent);

    const QVariantList& vehicleComponents() override;
    QString prerequisiteSetup(VehicleComponent* component) const override;
};
