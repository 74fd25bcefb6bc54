/*
 * Turns position changes of a vehicle into terrain height questions, and usable answers into a
 * height above ground. Each coordinateChanged runs through the filters of _updateAltAboveTerrain;
 * a position that passes becomes the new reference point and goes to the query factory, whose
 * query reports back through terrainDataReceived. The service switch is shared by the whole
 * process and read when a question is asked, not when the object is made.
 */
#include "VehicleTerrainAltitude.h"

#include "Fact.h"
#include "TerrainAtCoordinateQuery.h"
#include "Vehicle.h"

#include <cmath>

namespace {

bool terrainServiceEnabled = true;

} // namespace

void VehicleTerrainAltitude::setTerrainServiceEnabled(bool enabled)
{
    terrainServiceEnabled = enabled;
}

TerrainAtCoordinateQuery* VehicleTerrainAltitude::terrainServiceQuery(const QGeoCoordinate& coordinate)
{
    if (!terrainServiceEnabled) {
        return nullptr;
    }
    auto* const query = new TerrainAtCoordinateQuery(true /* autoDelete */);
    query->requestHeights({ coordinate });
    return query;
}

VehicleTerrainAltitude::VehicleTerrainAltitude(Vehicle& vehicle)
    : QObject(&vehicle)
    , _vehicle(vehicle)
    , _queryFactory(&VehicleTerrainAltitude::terrainServiceQuery)
    , _queryAltitude(std::nan(""))
{
    connect(&vehicle, &Vehicle::coordinateChanged, this, &VehicleTerrainAltitude::_updateAltAboveTerrain);
}

void VehicleTerrainAltitude::_updateAltAboveTerrain()
{
    const QGeoCoordinate coordinate = _vehicle.coordinate();
    if (!coordinate.isValid()) {
        return;
    }
    // A timer that was never started is invalid, so the first valid position passes at once.
    if (_sinceLastQuery.isValid() && _sinceLastQuery.elapsed() < _minimumQueryIntervalMs) {
        return;
    }
    const double altitude = _vehicle.altitudeRelative()->rawValue().toDouble();
    // Both limits must be undercut to skip: 1 m sideways with a climb of 0.6 m still asks. A NaN
    // altitude fails the comparison and so asks too.
    if (_queryCoordinate.isValid() && !std::isnan(_queryAltitude)
        && _queryCoordinate.distanceTo(coordinate) < minimumMoveMetres
        && std::fabs(altitude - _queryAltitude) < minimumAltitudeChangeMetres) {
        return;
    }
    // The reference moves on even if the factory returns null or the query fails later, so a
    // stationary vehicle does not repeat the question.
    _sinceLastQuery.start();
    _queryCoordinate = coordinate;
    _queryAltitude = altitude;
    // Without this, a late answer for the old position would set the altitude and clear the
    // pointer to the newer query.
    if (_pendingQuery) {
        disconnect(_pendingQuery, nullptr, this, nullptr);
    }
    _pendingQuery = _queryFactory(coordinate);
    if (_pendingQuery) {
        connect(_pendingQuery, &TerrainAtCoordinateQuery::terrainDataReceived, this,
            &VehicleTerrainAltitude::_altitudeAboveTerrainReceived);
    }
}

void VehicleTerrainAltitude::_altitudeAboveTerrainReceived(bool success, const QList<double>& heights)
{
    _pendingQuery.clear();
    if (success && !heights.isEmpty()) {
        // The AMSL altitude is read when the answer arrives, while the terrain height belongs to
        // the position asked about.
        _vehicle.altitudeAboveTerr()->setRawValue(_vehicle.altitudeAMSL()->rawValue().toDouble() - heights.first());
    }
}
