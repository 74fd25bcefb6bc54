/*
 * Wraps a back-end path request and repacks the separate parts of its answer into one
 * PathHeightInfo_t signal. The constructor connects the private back end to _pathHeights before a
 * request can be made, and _pathHeights emits the result and then, with autoDelete, schedules the
 * deletion.
 */
#include "TerrainPathQuery.h"

#include "TerrainOfflineQuery.h"

TerrainPathQuery::TerrainPathQuery(bool autoDelete, QObject* parent)
    : QObject(parent)
    , _autoDelete(autoDelete)
    , _terrainQuery(new TerrainOfflineQuery(this))
{
    // Registered by name so that queued connections can carry these types.
    qRegisterMetaType<TerrainPathQuery::PathHeightInfo_t>("TerrainPathQuery::PathHeightInfo_t");
    qRegisterMetaType<QList<TerrainPathQuery::PathHeightInfo_t>>("QList<TerrainPathQuery::PathHeightInfo_t>");
    connect(_terrainQuery, &TerrainQueryInterface::pathHeightsReceived, this, &TerrainPathQuery::_pathHeights);
}

TerrainPathQuery::~TerrainPathQuery() = default;

void TerrainPathQuery::requestHeights(const QGeoCoordinate& fromCoord, const QGeoCoordinate& toCoord)
{
    _terrainQuery->requestPathHeights(fromCoord, toCoord);
}

void TerrainPathQuery::_pathHeights(
    bool success, double distanceBetween, double finalDistanceBetween, QList<double> heights)
{
    // Filled on failure too, with whatever the back end sent, so receivers must look at success
    // first.
    PathHeightInfo_t pathHeightInfo;
    pathHeightInfo.distanceBetween = distanceBetween;
    pathHeightInfo.finalDistanceBetween = finalDistanceBetween;
    pathHeightInfo.heights = heights;
    emit terrainDataReceived(success, pathHeightInfo);
    if (_autoDelete) {
        deleteLater();
    }
}
