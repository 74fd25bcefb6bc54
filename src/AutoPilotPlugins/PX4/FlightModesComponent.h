#pragma once

// The PX4 flight-mode setup component: with RC input from the transmitter (COM_RC_IN_MODE not 1)
// it is complete once RC_MAP_FLTMODE names the mode switch.
//
// Threading: GUI thread only.

#include "VehicleComponent.h"

class FlightModesComponent : public VehicleComponent
{
    Q_OBJECT

public:
    FlightModesComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent = nullptr);

    QString name() const override;
    QString description() const override;
    QString iconResource() const override;
    bool requiresSetup() const override;
    bool setupComplete() const override;
    QUrl setupSource() const override;
    QUrl summaryQmlSource() const override;
    QStringList setupCompleteTriggerParameters() const override;
};
