#pragma once

// The setup plug-in of an ArduPilot vehicle. A placeholder: the ArduPilot setup components come
// with the vehicle setup issue.
//
// Threading: GUI thread only.

#include "AutoPilotPlugin.h"

class APMAutoPilotPlugin : public AutoPilotPlugin
{
    Q_OBJECT

public:
    APMAutoPilotPlugin(Vehicle* vehicle, QObject* parent);

    const QVariantList& vehicleComponents() override;
    QString prerequisiteSetup(VehicleComponent* component) const override;
};
