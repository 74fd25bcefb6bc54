#pragma once

// The PX4 radio setup component. It needs setup only while the vehicle takes its RC input from the
// transmitter (COM_RC_IN_MODE not 1), and is complete once the four stick functions have channels.
//
// Threading: GUI thread only.

#include "VehicleComponent.h"

class PX4RadioComponent : public VehicleComponent
{
    Q_OBJECT

public:
    PX4RadioComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent = nullptr);

    QString name() const override;
    QString description() const override;
    QString iconResource() const override;
    bool requiresSetup() const override;
    bool setupComplete() const override;
    QUrl setupSource() const override;
    QUrl summaryQmlSource() const override;
    QStringList setupCompleteTriggerParameters() const override;
};
