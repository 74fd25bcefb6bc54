/*
 * Picks the PID tuning page from the vehicle's MAV_TYPE and answers the other component queries
 * with constants. setupSource tries fixed wing, then the copter types, then the VTOL range, and
 * falls back to an empty URL. copterType offers the same copter test to callers outside, so both
 * answers come from isCopterType and cannot drift apart.
 */
#include "PX4TuningComponent.h"

#include "Vehicle.h"

namespace {

// MAV_TYPE values.
bool isCopterType(int type)
{
    // Quadrotor, coaxial, helicopter, hexarotor, octorotor, tricopter.
    return type == 2 || type == 3 || type == 4 || type == 13 || type == 14 || type == 15;
}

} // namespace

PX4TuningComponent::PX4TuningComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::UnknownVehicleComponent, parent)
{
}

QString PX4TuningComponent::name() const
{
    return tr("PID Tuning");
}

QString PX4TuningComponent::description() const
{
    return tr("Tuning Setup is used to tune the flight controllers.");
}

QString PX4TuningComponent::iconResource() const
{
    return QStringLiteral("/qmlimages/TuningComponentIcon.png");
}

bool PX4TuningComponent::requiresSetup() const
{
    return false;
}

bool PX4TuningComponent::setupComplete() const
{
    return true;
}

QUrl PX4TuningComponent::setupSource() const
{
    // Without a vehicle the type is 0, which matches no branch and gives the empty URL.
    const int type = _vehicle ? _vehicle->vehicleType() : 0;
    if (type == 1) {
        return QUrl(QStringLiteral("qrc:/qml/PX4TuningComponentPlane.qml"));
    }
    if (isCopterType(type)) {
        return QUrl(QStringLiteral("qrc:/qml/PX4TuningComponentCopter.qml"));
    }
    // Both ends count: 19 and 25 get the VTOL page, 26 gets none.
    if (type >= 19 && type <= 25) {
        return QUrl(QStringLiteral("qrc:/qml/PX4TuningComponentVTOL.qml"));
    }
    return QUrl();
}

QUrl PX4TuningComponent::summaryQmlSource() const
{
    return QUrl();
}

QStringList PX4TuningComponent::setupCompleteTriggerParameters() const
{
    return {};
}

bool PX4TuningComponent::copterType(int mavType)
{
    return isCopterType(mavType);
}
