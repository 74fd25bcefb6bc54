#pragma once

// The Syslink radio setup component of PX4 Crazyflies, offered when the vehicle has SLNK_RADIO_CHAN.
// It needs no setup; its page is driven by SyslinkComponentController.
//
// Threading: GUI thread only.

#include "VehicleComponent.h"

class SyslinkComponent : public VehicleComponent
{
    Q_OBJECT

public:
    SyslinkComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent = nullptr);

    QString name() const override { return _name; }
    QString description() const override;
    QString iconResource() const override;
    bool requiresSetup() const override { return false; }
    bool setupComplete() const override { return true; }
    QUrl setupSource() const override;
    QUrl summaryQmlSource() const override { return QUrl(); }
    QStringList setupCompleteTriggerParameters() const override { return {}; }

private:
    const QString _name;
};
