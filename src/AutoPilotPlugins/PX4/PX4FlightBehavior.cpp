/*
 * Describes an optional setup page that counts as complete from the start and is never required.
 * Which page opens depends on the vehicle type, and only copter types have one.
 */
#include "PX4FlightBehavior.h"

#include "PX4TuningComponent.h"
#include "Vehicle.h"

PX4FlightBehavior::PX4FlightBehavior(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::UnknownVehicleComponent, parent)
{
}

QString PX4FlightBehavior::name() const
{
    return tr("Flight Behavior");
}

QString PX4FlightBehavior::description() const
{
    return tr("Flight Behavior is used to configure flight characteristics.");
}

QString PX4FlightBehavior::iconResource() const
{
    return QStringLiteral("/qmlimages/TuningComponentIcon.png");
}

bool PX4FlightBehavior::requiresSetup() const
{
    return false;
}

bool PX4FlightBehavior::setupComplete() const
{
    return true;
}

QUrl PX4FlightBehavior::setupSource() const
{
    // Evaluated on every call. Without a vehicle, or for a type that is not a copter, the URL is
    // empty.
    if (_vehicle && PX4TuningComponent::copterType(_vehicle->vehicleType())) {
        return QUrl(QStringLiteral("qrc:/qml/PX4FlightBehaviorCopter.qml"));
    }
    return QUrl();
}

QUrl PX4FlightBehavior::summaryQmlSource() const
{
    return QUrl();
}

QStringList PX4FlightBehavior::setupCompleteTriggerParameters() const
{
    // setupComplete is constant, so no parameter change could alter it.
    return {};
}
