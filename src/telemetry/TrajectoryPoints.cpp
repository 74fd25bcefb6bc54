/*
 * Thins a stream of positions into a trail, judging each one against the newest point and the
 * bearing of the current segment. Starting wipes the old trail, while stopping leaves it in place.
 */
#include "TrajectoryPoints.h"

#include "VehicleFactGroup.h"

#include <cmath>

TrajectoryPoints::TrajectoryPoints(VehicleFactGroup* vehicle, QObject* parent)
    : QObject(parent)
    , _vehicle(vehicle)
    , _lastAzimuth(std::nan(""))
{
}

void TrajectoryPoints::start()
{
    clear();
    _recording = true;
}

void TrajectoryPoints::stop()
{
    _recording = false;
}

void TrajectoryPoints::clear()
{
    _points.clear();
    _lastPoint = QGeoCoordinate();
    _lastAzimuth = std::nan("");
    emit pointsCleared();
}

void TrajectoryPoints::_vehicleCoordinateChanged(const QGeoCoordinate& coordinate)
{
    if (!_recording || !coordinate.isValid()) {
        return;
    }
    if (!_lastPoint.isValid()) {
        _lastPoint = coordinate;
        _points.append(QVariant::fromValue(coordinate));
        emit pointAdded(coordinate);
        return;
    }
    const double distance = _lastPoint.distanceTo(coordinate);
    // Written as a negation so that a NaN distance is refused too.
    if (!(distance > minimumStepMetres)) {
        return;
    }
    // Runs before the split below, so a step that merely moves the newest point still counts as
    // distance.
    _vehicle->addDistanceTravelled(distance);
    const double azimuth = _lastPoint.azimuthTo(coordinate);
    // Not folded across north: 359.5° and 0.5° count as a turn.
    if (!std::isnan(_lastAzimuth) && std::fabs(azimuth - _lastAzimuth) <= straightSegmentDegrees) {
        // _lastAzimuth keeps the segment's first bearing, so a slow curve still breaks: after 10°,
        // a step at 11.4° extends the segment and one at 11.6° starts another.
        _lastPoint = coordinate;
        _points.last() = QVariant::fromValue(coordinate);
        emit updateLastPoint(coordinate);
        return;
    }
    _lastAzimuth = azimuth;
    _lastPoint = coordinate;
    _points.append(QVariant::fromValue(coordinate));
    emit pointAdded(coordinate);
}
