#pragma once

// Terrain heights along a straight path, sampled at most 30 m apart with both ends included. One
// request per object; the answer may arrive before requestHeights returns, so connect first.
//
// Threading: GUI thread.

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtPositioning/QGeoCoordinate>

class TerrainOfflineQuery;

class TerrainPathQuery : public QObject
{
    Q_OBJECT

public:
    struct PathHeightInfo_t {
        double distanceBetween = 0; // metres between the first two samples
        double finalDistanceBetween = 0; // metres between the last two samples
        QList<double> heights; // from the start of the path to its end
    };

    explicit TerrainPathQuery(bool autoDelete, QObject* parent = nullptr);
    ~TerrainPathQuery() override;

    // Both coordinates valid.
    void requestHeights(const QGeoCoordinate& fromCoord, const QGeoCoordinate& toCoord);

signals:
    void terrainDataReceived(bool success, TerrainPathQuery::PathHeightInfo_t pathHeightInfo);

private slots:
    void _pathHeights(bool success, double distanceBetween, double finalDistanceBetween, QList<double> heights);

private:
    const bool _autoDelete;
    TerrainOfflineQuery* const _terrainQuery; // child
};

Q_DECLARE_METATYPE(TerrainPathQuery::PathHeightInfo_t)
