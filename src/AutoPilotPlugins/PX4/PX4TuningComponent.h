#pragma once

// The PX4 PID tuning component; its page depends on the vehicle type, and types without one hide it.
//
// Threading: GUI thread only.

#include "VehicleComponent.h"

class PX4TuningComponent : public VehicleComponent
{
    Q_OBJECT

public:
    PX4TuningComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent = nullptr);

    QString name() const override;
    QString description() const override;
    QString iconResource() const override;
    bool requiresSetup() const override;
    bool setupComplete() const override;
    QUrl setupSource() const override;
    QUrl summaryQmlSource() const override;
    QStringList setupCompleteTriggerParameters() const override;

    bool allowSetupWhileArmed() const override { return true; }
    bool allowSetupWhileFlying() const override { return true; }

    // The multirotor MAV_TYPEs that share the copter tuning and flight behaviour pages.
    static bool copterType(int mavType);
};
