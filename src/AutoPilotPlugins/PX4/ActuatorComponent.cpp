/*
 * Ties the actuator page's completion to the vehicle's Actuators object, which the constructor
 * looks up once and then watches. Constructing a component also tries to register the image
 * provider, at most once per process.
 */
#include "ActuatorComponent.h"

#include "Actuators.h"
#include "KVXAppServices.h"
#include "Vehicle.h"
#include "VehicleGeometryImageProvider.h"

#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>

ActuatorComponent::ActuatorComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::UnknownVehicleComponent, parent)
    , _actuators(vehicle ? qobject_cast<Actuators*>(vehicle->actuators()) : nullptr)
{
    _registerImageProvider();
    if (_actuators) {
        // The signal is forwarded directly, so listeners ask setupComplete() again when the unset
        // functions change.
        connect(_actuators, &Actuators::hasUnsetRequiredFunctionsChanged, this,
            &ActuatorComponent::setupCompleteChanged);
    }
}

QString ActuatorComponent::name() const
{
    return tr("Actuators");
}

QString ActuatorComponent::iconResource() const
{
    return QStringLiteral("/qmlimages/MotorComponentIcon.svg");
}

bool ActuatorComponent::setupComplete() const
{
    // Without an Actuators object the component counts as complete. That covers a null vehicle, a
    // failed cast and an object destroyed later, since QPointer then turns null.
    return !_actuators || !_actuators->hasUnsetRequiredFunctions();
}

QUrl ActuatorComponent::setupSource() const
{
    return QUrl(QStringLiteral("qrc:/qml/ActuatorComponent.qml"));
}

void ActuatorComponent::_registerImageProvider()
{
    static bool registered = false;
    if (registered) {
        return;
    }
    QQuickWindow* const window = KVXAppServices::rootQuickWindow();
    QQmlEngine* const engine = window ? qmlEngine(window) : nullptr;
    if (!engine) {
        // No window yet (tests without the application): the next component tries again.
        return;
    }
    GeometryImage::VehicleGeometryImageProvider::registerWith(*engine);
    registered = true;
}
