/*
 * Forwards coordinate and path requests to the process-wide terrain tile manager, passing itself
 * along as the one that asks.
 */
#include "TerrainOfflineQuery.h"

#include "TerrainTileManager.h"

TerrainOfflineQuery::TerrainOfflineQuery(QObject* parent)
    : TerrainQueryInterface(parent)
{
}

TerrainOfflineQuery::~TerrainOfflineQuery() = default;

void TerrainOfflineQuery::requestCoordinateHeights(const QList<QGeoCoordinate>& coordinates)
{
    if (coordinates.isEmpty()) {
        return;
    }
    // Set before the hand-over, because the tile manager may answer within the call.
    _queryMode = QueryModeCoordinates;
    if (TerrainTileManager* const manager = TerrainTileManager::instance()) {
        manager->addCoordinateQuery(this, coordinates);
    }
}

void TerrainOfflineQuery::requestPathHeights(const QGeoCoordinate& fromCoord, const QGeoCoordinate& toCoord)
{
    _queryMode = QueryModePath;
    if (TerrainTileManager* const manager = TerrainTileManager::instance()) {
        manager->addPathQuery(this, fromCoord, toCoord);
    }
}
