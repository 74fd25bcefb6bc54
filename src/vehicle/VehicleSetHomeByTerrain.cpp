/*
 * Turns a chosen coordinate into a home command in two steps: doSetHome keeps the coordinate and
 * opens the terrain query, and the slot takes both back once the answer arrives and sends the
 * command.
 */
#include "VehicleSetHomeByTerrain.h"

#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "TerrainAtCoordinateQuery.h"
#include "Vehicle.h"

#include "mavlink_enums.h"

#include <limits>

KVX_DECLARE_LOGGING_CATEGORY(VehicleLog)

VehicleSetHomeByTerrain::VehicleSetHomeByTerrain(Vehicle& vehicle)
    : QObject(&vehicle)
    , _vehicle(vehicle)
    , _queryFactory(&VehicleTerrainAltitude::terrainServiceQuery)
{
}

void VehicleSetHomeByTerrain::doSetHome(const QGeoCoordinate& coordinate)
{
    if (!coordinate.isValid()) {
        return;
    }
    // The old query is cut off rather than deleted, so its late answer cannot be taken for the
    // height at the new coordinate.
    if (_pendingQuery) {
        disconnect(_pendingQuery, nullptr, this, nullptr);
    }
    _homeCoordinate = coordinate;
    _pendingQuery = _queryFactory(coordinate);
    if (_pendingQuery) {
        connect(_pendingQuery, &TerrainAtCoordinateQuery::terrainDataReceived, this,
            &VehicleSetHomeByTerrain::_doSetHomeTerrainReceived);
    }
}

void VehicleSetHomeByTerrain::_doSetHomeTerrainReceived(bool success, const QList<double>& heights)
{
    // Copied and cleared before any check, so every way out of this slot leaves no question open.
    const QGeoCoordinate coordinate = _homeCoordinate;
    _homeCoordinate = QGeoCoordinate();
    _pendingQuery.clear();
    if (!success || heights.isEmpty()) {
        KVXAppServices::showAppMessage(tr("Set Home failed, terrain data not available for selected coordinate"));
        return;
    }
    const double height = heights.first();
    // Written so that NaN falls outside too.
    if (!coordinate.isValid() || !(height >= minimumHomeHeightMetres && height <= maximumHomeHeightMetres)) {
        qCDebug(VehicleLog) << "Set home: terrain height not used" << coordinate << height;
        return;
    }
    // The first parameter, 0, selects the given location instead of the vehicle's current one; NaN
    // in the fourth leaves the yaw unspecified.
    _vehicle.sendCommandLong(_vehicle.defaultComponentId(), MAV_CMD_DO_SET_HOME, true /* showError */, 0.0f, 0.0f,
        0.0f, std::numeric_limits<float>::quiet_NaN(), float(coordinate.latitude()), float(coordinate.longitude()),
        float(height));
}
