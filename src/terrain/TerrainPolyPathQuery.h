#pragma once

// Terrain heights along a polyline: one path request per segment, strictly one after the other,
// answered once with one PathHeightInfo_t per segment in polyline order, or at the first failed
// segment with false and an empty list.
//
// Threading: GUI thread.

#include "TerrainPathQuery.h"

class TerrainPolyPathQuery : public QObject
{
    Q_OBJECT

public:
    explicit TerrainPolyPathQuery(bool autoDelete, QObject* parent = nullptr);
    ~TerrainPolyPathQuery() override;

    // At least two coordinates; fewer answer false with an empty list.
    void requestHeights(const QList<QGeoCoordinate>& polyPath);

signals:
    void terrainDataReceived(bool success, QList<TerrainPathQuery::PathHeightInfo_t> rgPathHeightInfo);

private slots:
    void _terrainDataReceived(bool success, TerrainPathQuery::PathHeightInfo_t pathHeightInfo);

private:
    void _finish(bool success);

    const bool _autoDelete;
    int _curIndex = 0;
    QList<QGeoCoordinate> _rgCoords;
    QList<TerrainPathQuery::PathHeightInfo_t> _rgPathHeightInfo;
    TerrainPathQuery* const _pathQuery; // child, reused for every segment
};
