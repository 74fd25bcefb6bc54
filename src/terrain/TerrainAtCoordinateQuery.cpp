/*
 * Passes a coordinate list to the batch manager and hands the answer on as a signal; the static
 * lookup goes past both and asks the tile manager directly. The batch manager keeps a pointer to
 * the query and calls signalTerrainData once its batch is answered, which is after requestHeights
 * has returned.
 */
#include "TerrainAtCoordinateQuery.h"

#include "TerrainAtCoordinateBatchManager.h"
#include "TerrainTileManager.h"

TerrainAtCoordinateQuery::TerrainAtCoordinateQuery(bool autoDelete, QObject* parent)
    : QObject(parent)
    , _autoDelete(autoDelete)
{
}

TerrainAtCoordinateQuery::~TerrainAtCoordinateQuery() = default;

void TerrainAtCoordinateQuery::requestHeights(const QList<QGeoCoordinate>& coordinates)
{
    if (coordinates.isEmpty()) {
        return;
    }
    if (TerrainAtCoordinateBatchManager* const manager = TerrainAtCoordinateBatchManager::instance()) {
        manager->addQuery(this, coordinates);
    }
}

bool TerrainAtCoordinateQuery::getAltitudesForCoordinates(
    const QList<QGeoCoordinate>& coordinates, QList<double>& altitudes, bool& error)
{
    TerrainTileManager* const manager = TerrainTileManager::instance();
    // Without a tile manager the call reports an error and leaves altitudes untouched.
    if (!manager) {
        error = true;
        return false;
    }
    return manager->getAltitudesForCoordinates(coordinates, altitudes, error);
}

void TerrainAtCoordinateQuery::signalTerrainData(bool success, const QList<double>& heights)
{
    emit terrainDataReceived(success, heights);
    // Deferred, because the batch manager's call into this object is still on the stack.
    if (_autoDelete) {
        deleteLater();
    }
}
