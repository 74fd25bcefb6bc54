#pragma once

// The PX4 actuator setup component: offered instead of the motor component when the vehicle's
// actuator configuration asks for its page; complete while no required output function is unset.
// The first one made registers the vehicle geometry image provider ("actuators") with the
// application's QML engine.
//
// Threading: GUI thread only.

#include "VehicleComponent.h"

#include <QtCore/QPointer>

class Actuators;

class ActuatorComponent : public VehicleComponent
{
    Q_OBJECT

public:
    ActuatorComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent = nullptr);

    QString name() const override;
    QString description() const override { return QString(); }
    QString iconResource() const override;
    bool requiresSetup() const override { return true; }
    bool setupComplete() const override;
    QUrl setupSource() const override;
    QUrl summaryQmlSource() const override { return QUrl(); }
    QStringList setupCompleteTriggerParameters() const override { return {}; }

private:
    static void _registerImageProvider();

    QPointer<Actuators> _actuators;
};
