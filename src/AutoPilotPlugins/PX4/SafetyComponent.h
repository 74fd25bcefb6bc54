/*
 * Declares a component that reports itself as needing no setup and adds no state of its own to
 * VehicleComponent.
 */
#pragma once

// The PX4 safety setup component: failsafe settings only, always complete.
//
// Threading: GUI thread only.

#include "VehicleComponent.h"

class SafetyComponent : public VehicleComponent
{
    Q_OBJECT

public:
    SafetyComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent = nullptr);

    QString name() const override;
    QString description() const override;
    QString iconResource() const override;
    bool requiresSetup() const override;
    bool setupComplete() const override;
    QUrl setupSource() const override;
    QUrl summaryQmlSource() const override;
    QStringList setupCompleteTriggerParameters() const override;

    // Both return true without asking the vehicle, so neither arming nor flight makes this
    // component refuse setup.
    bool allowSetupWhileArmed() const override { return true; }
    bool allowSetupWhileFlying() const override { return true; }
};
