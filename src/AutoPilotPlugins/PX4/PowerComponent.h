#pragma once

// The PX4 power setup component: complete without battery monitoring (BAT1_SOURCE -1) or once the
// first battery's cell count and charged and empty voltages are set. It may be set up while armed.
//
// Threading: GUI thread only.

#include "VehicleComponent.h"

class PowerComponent : public VehicleComponent
{
    Q_OBJECT

public:
    PowerComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent = nullptr);

    QString name() const override;
    QString description() const override;
    QString iconResource() const override;
    bool requiresSetup() const override;
    bool setupComplete() const override;
    QUrl setupSource() const override;
    QUrl summaryQmlSource() const override;
    QStringList setupCompleteTriggerParameters() const override;

    bool allowSetupWhileArmed() const override { return true; }
};
