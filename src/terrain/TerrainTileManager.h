#pragma once

// The process-wide memory cache of elevation tiles and the dispatcher of the height requests
// waiting for them. A missing tile comes through a tile reply of the map plug-in (the tile cache
// database first, then the elevation provider named by the "elevationMapProvider" setting), one
// tile at a time for the whole process; valid tiles stay for the rest of the process.
//
// A tile that failed twice in a row is not fetched again until its back-off has passed (1 s, doubling
// to 30 s, over once the tile arrives): a vehicle asks several times a second, and without a network
// each ask would otherwise be one more failed fetch and one more warning. Requests that need a tile
// in its back-off fail; the fetch warnings are one line per 10 s, with the count of those left out.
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

#include <functional>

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

    static constexpr int firstBackOffMs = 1000;
    static constexpr int maxBackOffMs = 30000;
    static constexpr int warningIntervalMs = 10000;

    // Milliseconds of a monotonic clock; tests step their own.
    void setClock(std::function<qint64()> nowMs) { _nowMs = std::move(nowMs); }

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
    // Fails the waiting requests that no running download can answer (their tiles are backed off).
    void _failBackedOff();
    void _scheduleFailBackedOff();
    bool _backedOff(const QString& key) const;
    void _noteFailure(const QString& key);
    void _warnFetchFailure(const QString& text);
    void _requestTile(const MapProvider& provider, int x, int y);
    void _tileReplyFinished(QGeoTiledMapReplyKVX* reply);

    QList<QueuedRequestInfo_t> _requestQueue;
    State _state = Idle;
    QMutex _tilesMutex;
    QHash<QString, TerrainTile*> _tiles; // owned, deleted with the manager
    QNetworkAccessManager* const _networkManager; // child

    struct BackOff {
        int failures = 0;
        qint64 retryAtMs = 0;
    };
    QHash<QString, BackOff> _backOff; // by tile key, until the tile arrives
    std::function<qint64()> _nowMs;
    qint64 _lastWarningMs = 0;
    bool _warned = false;
    int _suppressedWarnings = 0;
    bool _failBackedOffQueued = false;
};
