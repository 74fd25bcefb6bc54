#pragma once

// The process-wide memory cache of elevation tiles and the dispatcher of the height requests
// waiting for them. A missing tile comes through a tile reply of the map plug-in (the tile cache
// database first, then the elevation provider named by the "elevationMapProvider" setting), one
// tile at a time for the whole process; valid tiles stay for the rest of the process.
//
// A request whose tiles are all in memory is answered before the call returns, so back ends are
// connected before they ask. Waiting requests hold their back end through a QPointer: one deleted
// while it waits is skipped.
//
// Threading: GUI thread, except that _tiles is guarded by _tilesMutex.

#include "TerrainQueryInterface.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtPositioning/QGeoCoordinate>

class QNetworkAccessManager;
class TerrainTile;
class MapProvider;
class QGeoTiledMapReplyKVX;

class TerrainTileManager : public QObject
{
    Q_OBJECT

public:
    // Through instance(); tests build their own.
    TerrainTileManager();
    ~TerrainTileManager() override;

    // Null once the process-wide manager has gone at exit.
    static TerrainTileManager* instance();

    void addCoordinateQuery(TerrainQueryInterface* terrainQueryInterface, const QList<QGeoCoordinate>& coordinates);
    void addPathQuery(
        TerrainQueryInterface* terrainQueryInterface, const QGeoCoordinate& startPoint, const QGeoCoordinate& endPoint);
    // True when every coordinate's tile is in memory: one height per coordinate (NaN where the tile
    // has none, which sets error). False when a tile is missing; its download has then started
    // unless another one was running.
    bool getAltitudesForCoordinates(const QList<QGeoCoordinate>& coordinates, QList<double>& altitudes, bool& error);

    // The provider type the tiles come from: the setting's, or "Copernicus" when the setting names
    // no elevation provider.
    static QString elevationProviderType();

private slots:
    void _terrainDone();

private:
    enum State {
        Idle,
        Downloading,
    };

    struct QueuedRequestInfo_t {
        QPointer<TerrainQueryInterface> terrainQueryInterface;
        TerrainQueryInterface::QueryMode queryMode = TerrainQueryInterface::QueryModeNone;
        double distanceBetween = 0;
        double finalDistanceBetween = 0;
        QList<QGeoCoordinate> coordinates;
    };

    // The straight-line samples of a path, at most 30 m apart, both ends included.
    static void _pathQueryToCoords(const QGeoCoordinate& fromCoord, const QGeoCoordinate& toCoord,
        QList<QGeoCoordinate>& coordinates, double& distanceBetween, double& finalDistanceBetween);
    // Answers the request from memory; false when a tile is still missing.
    bool _answerFromTiles(const QueuedRequestInfo_t& request);
    static void _answer(const QueuedRequestInfo_t& request, bool success, const QList<double>& heights);
    void _tileFailed();
    void _requestTile(const MapProvider& provider, int x, int y);
    void _tileReplyFinished(QGeoTiledMapReplyKVX* reply);

    QList<QueuedRequestInfo_t> _requestQueue;
    State _state = Idle;
    QMutex _tilesMutex;
    QHash<QString, TerrainTile*> _tiles; // owned, deleted with the manager
    QNetworkAccessManager* const _networkManager; // child
};
