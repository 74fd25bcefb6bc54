/*
 * Converts each OBSTACLE_DISTANCE into points on a unit circle for drawing, and switches collision
 * prevention through a vehicle parameter. The constructor registers update as the message handler;
 * update rebuilds all lists and then signals once. The vehicle is held by reference and must
 * outlive this object.
 */
#include "VehicleObjectAvoidance.h"

#include "msgs/obstacle_distance.h"

#include <QtCore/QtMath>

#include <cmath>

namespace {

const QString collisionPreventionParameter = QStringLiteral("CP_DIST");

} // namespace

VehicleObjectAvoidance::VehicleObjectAvoidance(TelemetryServiceVehicle& vehicle, QObject* parent)
    : QObject(parent)
    , _vehicle(vehicle)
{
    _vehicle.addMessageHandler(
        MAVLINK_MSG_ID_OBSTACLE_DISTANCE, this, [this](const mavlink_message_t& message) { update(message); });
}

bool VehicleObjectAvoidance::enabled() const
{
    // An unknown parameter reads as disabled; 0 counts as enabled, a negative value does not.
    const std::optional<QVariant> value = _vehicle.parameter(collisionPreventionParameter);
    return value && value->toDouble() >= 0;
}

void VehicleObjectAvoidance::update(const mavlink_message_t& message)
{
    // Decoding zero-fills what a short payload lacks.
    mavlink_obstacle_distance_t obstacles {};
    mavlink_decode_obstacle_distance(&message, &obstacles);
    // The float increment wins if usable; with increment_f 0 and increment 5 the sectors are 5
    // degrees wide.
    _increment = (std::isfinite(obstacles.increment_f) && obstacles.increment_f > 0) ? qreal(obstacles.increment_f)
                                                                                     : qreal(obstacles.increment);
    _minDistance = obstacles.min_distance;
    _maxDistance = obstacles.max_distance;
    _angleOffset = std::isfinite(obstacles.angle_offset) ? qreal(obstacles.angle_offset) : 0.0;
    _distances.resize(std::size(obstacles.distances));
    for (int i = 0; i < _distances.count(); i++) {
        _distances[i] = obstacles.distances[i];
    }

    _grid.clear();
    _relativeDistances.clear();
    const double yawSetpoint = _vehicle.yawSetpoint();
    // A NaN yaw would otherwise spread into every point.
    const double yaw = std::isfinite(yawSetpoint) ? yawSetpoint : 0.0;
    for (int i = 0; i < _distances.count(); i++) {
        const int sectorDistance = _distances.at(i);
        // Also protects the division below: with a maximum of 0 every sector is skipped.
        if (sectorDistance >= _maxDistance || sectorDistance == noObstacle) {
            continue;
        }
        // With sector 2, increment 5, yaw 90 and offset 0 this is -80, wrapped to 280; a distance
        // of 300 out of 1200 then gives r = 0.25.
        double degrees = i * _increment - (yaw + _angleOffset);
        if (degrees < 0) {
            degrees += 360;
        }
        const double angle = qDegreesToRadians(degrees);
        const double r = double(sectorDistance) / _maxDistance;
        _grid.append(QPointF(std::cos(angle) * r, std::sin(angle) * r));
        // Appended in step with _grid, so one index names the same obstacle in both; skipped
        // sectors make it differ from the sector number.
        _relativeDistances.append(r);
    }
    emit objectAvoidanceChanged();
}

void VehicleObjectAvoidance::start(int minDistance)
{
    if (!_vehicle.parameter(collisionPreventionParameter)) {
        return;
    }
    _vehicle.setParameter(collisionPreventionParameter, minDistance);
    emit objectAvoidanceChanged();
}

void VehicleObjectAvoidance::stop()
{
    // -1 is below the threshold in enabled().
    start(-1);
}

QPointF VehicleObjectAvoidance::grid(int i) const
{
    return (i >= 0 && i < _grid.count()) ? _grid.at(i) : QPointF();
}

qreal VehicleObjectAvoidance::distance(int i) const
{
    return (i >= 0 && i < _relativeDistances.count()) ? _relativeDistances.at(i) : 0.0;
}
