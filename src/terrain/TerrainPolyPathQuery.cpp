/*
 * Walks a polyline by asking one path query for each segment in turn and collecting the results.
 * requestHeights resets the state and starts the first segment, _terrainDataReceived stores an
 * answer and asks for the next, and _finish emits the outcome. The state serves one polyline at a
 * time, so wait for the answer before asking again.
 */
#include "TerrainPolyPathQuery.h"

TerrainPolyPathQuery::TerrainPolyPathQuery(bool autoDelete, QObject* parent)
    : QObject(parent)
    , _autoDelete(autoDelete)
    , _pathQuery(new TerrainPathQuery(false, this))
{
    connect(_pathQuery, &TerrainPathQuery::terrainDataReceived, this, &TerrainPolyPathQuery::_terrainDataReceived);
}

TerrainPolyPathQuery::~TerrainPolyPathQuery() = default;

void TerrainPolyPathQuery::requestHeights(const QList<QGeoCoordinate>& polyPath)
{
    _rgCoords = polyPath;
    _rgPathHeightInfo.clear();
    _curIndex = 0;
    if (_rgCoords.count() < 2) {
        _finish(false);
        return;
    }
    _pathQuery->requestHeights(_rgCoords.at(0), _rgCoords.at(1));
}

void TerrainPolyPathQuery::_terrainDataReceived(bool success, TerrainPathQuery::PathHeightInfo_t pathHeightInfo)
{
    if (!success) {
        _finish(false);
        return;
    }
    _rgPathHeightInfo.append(pathHeightInfo);
    // Advanced before the next request, whose answer may arrive within that call. Four points make
    // three segments: after the third answer the index is 3, no longer below 3, and the walk ends.
    _curIndex++;
    if (_curIndex < _rgCoords.count() - 1) {
        _pathQuery->requestHeights(_rgCoords.at(_curIndex), _rgCoords.at(_curIndex + 1));
        return;
    }
    _finish(true);
}

void TerrainPolyPathQuery::_finish(bool success)
{
    if (!success) {
        _rgPathHeightInfo.clear();
    }
    emit terrainDataReceived(success, _rgPathHeightInfo);
    if (_autoDelete) {
        deleteLater();
    }
}
