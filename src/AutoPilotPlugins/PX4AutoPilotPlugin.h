#pragma once

// The setup plug-in of a PX4 vehicle. A placeholder: the PX4 setup components (airframe, sensors,
// radio, flight modes, power, safety, tuning) come with the vehicle setup issue.
//
// Threading: GUI thread only.

#include "AutoPilotPlugin.h"

class PX4AutoPilotPlugin : public AutoPilotPlugin
{
    Q_OBJECT

public:
    PX4AutoPilotPlugin(Vehicle* vehicle, QObject* parent);

    const QVariantList& vehicleComponents() override;
    QString prerequisiteSetup(VehicleComponent* component) const override;
};
