/*
 * Answers height requests from elevation tiles held in memory and fetches missing tiles one at a
 * time. A request becomes a list of coordinates and is tried against _tiles at once; if a tile is
 * missing it joins _requestQueue, and that same try may have started the download. A finished
 * reply ends in _tileReplyFinished(), which either stores the tile and retries the queue or fails
 * everything in it. _state limits the downloads to one, and _backOff holds back tiles that keep
 * failing.
 */
#include "TerrainTileManager.h"

#include "FlightMapSettings.h"
#include "KVXLoggingCategory.h"
#include "KVXProcessWide.h"
#include "MapProvider.h"
#include "QGeoTileFetcherKVX.h"
#include "QGeoTiledMapReplyKVX.h"
#include "SettingsManager.h"
#include "TerrainTile.h"
#include "UrlFactory.h"

#include <QtCore/QElapsedTimer>
#include <QtNetwork/QNetworkAccessManager>

#include <cmath>

KVX_LOGGING_CATEGORY(TerrainTileManagerLog, "kvx.terrain.terraintilemanager")

namespace {

// Elevation tiles are addressed at zoom 1; the provider's cells do not depend on the zoom.
constexpr int elevationZoom = 1;
constexpr double maxSampleSpacingMetres = 30.0;
const QString defaultElevationProvider = QStringLiteral("Copernicus");

// The second lookup covers a configured type for which the factory returns no provider. The result
// can still be null, which getAltitudesForCoordinates() reports as an error.
UrlFactory::SharedMapProvider elevationProvider()
{
    UrlFactory::SharedMapProvider provider
        = UrlFactory::getMapProviderFromProviderType(TerrainTileManager::elevationProviderType());
    return provider ? provider : UrlFactory::getMapProviderFromProviderType(defaultElevationProvider);
}

} // namespace

TerrainTileManager::TerrainTileManager()
    : _networkManager(new QNetworkAccessManager(this))
{
    // std::function needs a copyable callable, so the lambda shares ownership of the timer, which
    // lives as long as _nowMs holds it.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    _nowMs = [clock] { return clock->elapsed(); };
}

TerrainTileManager::~TerrainTileManager()
{
    // The hash holds bare pointers; its own destruction would free none of the tiles.
    qDeleteAll(_tiles);
}

TerrainTileManager* TerrainTileManager::instance()
{
    return KVXProcessWide<TerrainTileManager>::instance();
}

QString TerrainTileManager::elevationProviderType()
{
    SettingsManager* const settings = SettingsManager::instance();
    FlightMapSettings* const flightMap = settings ? settings->flightMapSettings() : nullptr;
    if (!flightMap) {
        return defaultElevationProvider;
    }
    const QString type = flightMap->elevationMapProvider()->rawValue().toString();
    if (UrlFactory::elevationProviderTypes().contains(type)) {
        return type;
    }
    // Warned once per unknown name: every lookup passes here.
    static QString warnedType;
    if (warnedType != type) {
        warnedType = type;
        qCWarning(TerrainTileManagerLog) << "Unknown elevation provider" << type << "- using"
                                         << defaultElevationProvider;
    }
    return defaultElevationProvider;
}

// Stops at the first coordinate whose tile is missing, so one call starts at most one download and
// altitudes may already hold the heights before that point. A request that lacks three tiles, with
// no others waiting, is completed in three rounds: each arriving tile triggers a retry that asks
// for the next.
bool TerrainTileManager::getAltitudesForCoordinates(
    const QList<QGeoCoordinate>& coordinates, QList<double>& altitudes, bool& error)
{
    error = false;
    const UrlFactory::SharedMapProvider provider = elevationProvider();
    if (!provider) {
        // Without a provider no tile can arrive: true together with error makes the caller fail
        // the request instead of queueing it.
        error = true;
        return true;
    }
    for (const QGeoCoordinate& coordinate : coordinates) {
        const int x = provider->lonToTileX(coordinate.longitude(), elevationZoom);
        const int y = provider->latToTileY(coordinate.latitude(), elevationZoom);
        const QString key = UrlFactory::tileHash(provider->providerType(), x, y, elevationZoom);
        const TerrainTile* tile = nullptr;
        {
            // The lock covers just the lookup. The pointer stays valid after it, because a stored
            // tile is neither replaced nor removed before the destructor runs.
            const QMutexLocker locker(&_tilesMutex);
            tile = _tiles.value(key, nullptr);
        }
        if (!tile || !tile->isValid()) {
            // During another download or a back-off nothing is requested, yet the result is still
            // false and the request has to wait.
            if (_state != Downloading && !_backedOff(key)) {
                _requestTile(*provider, x, y);
            }
            return false;
        }
        const double elevation = tile->elevation(coordinate);
        // A NaN does not end the loop: if a later coordinate lacks its tile, the call still
        // returns false and the request is tried again from the start.
        if (std::isnan(elevation)) {
            error = true;
            qCWarning(TerrainTileManagerLog) << Q_FUNC_INFO << "Internal Error: missing elevation in tile cache";
        }
        altitudes.append(elevation);
    }
    return true;
}

// Does not check _state itself, so the caller must. Downloading lasts until _tileReplyFinished()
// runs, even for a reply that has already ended, and requests made in between queue up behind it.
void TerrainTileManager::_requestTile(const MapProvider& provider, int x, int y)
{
    const KVXLocation::QGeoTileAddress spec(QStringLiteral("Korvane"), provider.mapId(), elevationZoom, x, y, 1);
    const QNetworkRequest request = QGeoTileFetcherKVX::tileNetworkRequest(provider.mapId(), x, y, elevationZoom);
    _state = Downloading;
    qCDebug(TerrainTileManagerLog) << "Fetching elevation tile" << x << y;
    auto* const reply = new QGeoTiledMapReplyKVX(_networkManager, request, spec, this);
    if (reply->isFinished()) {
        // Ended inside its constructor (the tile cache not open yet and no network): its finished
        // signal has gone before anyone could hear it. It ends the request from the event loop, as a
        // late reply does, once the caller has queued the request that waits for this tile.
        const QPointer<QGeoTiledMapReplyKVX> finished(reply);
        QMetaObject::invokeMethod(
            this,
            [this, finished] {
                if (finished) {
                    _tileReplyFinished(finished);
                }
            },
            Qt::QueuedConnection);
        return;
    }
    // A reply gets either this connection or the queued call above, so it is not processed twice.
    connect(reply, &KVXLocation::QGeoTiledMapReply::finished, this, &TerrainTileManager::_terrainDone);
}

void TerrainTileManager::addCoordinateQuery(
    TerrainQueryInterface* terrainQueryInterface, const QList<QGeoCoordinate>& coordinates)
{
    // An empty list is neither queued nor answered with a signal.
    if (coordinates.isEmpty()) {
        return;
    }
    QueuedRequestInfo_t request;
    request.terrainQueryInterface = terrainQueryInterface;
    request.queryMode = TerrainQueryInterface::QueryModeCoordinates;
    request.coordinates = coordinates;
    if (!_answerFromTiles(request)) {
        qCDebug(TerrainTileManagerLog) << Q_FUNC_INFO << "queued" << coordinates.count() << "coordinates";
        _requestQueue.append(request);
        // Has no effect while a download runs, since its end goes through the queue anyway.
        _scheduleFailBackedOff();
    }
}

void TerrainTileManager::addPathQuery(
    TerrainQueryInterface* terrainQueryInterface, const QGeoCoordinate& startPoint, const QGeoCoordinate& endPoint)
{
    QueuedRequestInfo_t request;
    request.terrainQueryInterface = terrainQueryInterface;
    request.queryMode = TerrainQueryInterface::QueryModePath;
    // The distances are stored in the request because _answer() sends them with the heights, and
    // on failure too.
    _pathQueryToCoords(
        startPoint, endPoint, request.coordinates, request.distanceBetween, request.finalDistanceBetween);
    if (!_answerFromTiles(request)) {
        qCDebug(TerrainTileManagerLog) << Q_FUNC_INFO << "queued" << request.coordinates.count() << "samples";
        _requestQueue.append(request);
        _scheduleFailBackedOff();
    }
}

// A path of 100 m gives ceil(100 / 30) = 4 steps, hence 5 samples about 25 m apart. The caller
// gets one height per sample and needs both distances to place them.
void TerrainTileManager::_pathQueryToCoords(const QGeoCoordinate& fromCoord, const QGeoCoordinate& toCoord,
    QList<QGeoCoordinate>& coordinates, double& distanceBetween, double& finalDistanceBetween)
{
    const double distance = fromCoord.distanceTo(toCoord);
    const int steps = int(std::ceil(distance / maxSampleSpacingMetres));
    coordinates.clear();
    // A measured distance of 0 gives 0 steps, which would be a divisor below. Both ends are
    // returned instead, so even this path has two samples.
    if (steps == 0) {
        coordinates = { fromCoord, toCoord };
        distanceBetween = finalDistanceBetween = distance;
        return;
    }
    // Straight in degrees: the samples of a short segment, not a great circle.
    const double latDelta = toCoord.latitude() - fromCoord.latitude();
    const double lonDelta = toCoord.longitude() - fromCoord.longitude();
    coordinates.reserve(steps + 1);
    for (int i = 0; i <= steps; i++) {
        coordinates.append(QGeoCoordinate(
            fromCoord.latitude() + (i * latDelta) / steps, fromCoord.longitude() + (i * lonDelta) / steps));
    }
    // Interpolation can miss the end by a rounding error, so the exact end replaces the last
    // sample.
    coordinates.last() = toCoord;
    // Measured between real samples, as equal steps in degrees need not be equal in metres. With a
    // single step both distances describe the same pair.
    distanceBetween = coordinates.at(0).distanceTo(coordinates.at(1));
    finalDistanceBetween = coordinates.at(steps - 1).distanceTo(coordinates.at(steps));
}

// True means the request is finished, with heights or with a failure. An internal error counts as
// finished because waiting for another tile would not cure it.
bool TerrainTileManager::_answerFromTiles(const QueuedRequestInfo_t& request)
{
    QList<double> altitudes;
    bool error = false;
    if (!getAltitudesForCoordinates(request.coordinates, altitudes, error)) {
        return false;
    }
    if (error) {
        qCWarning(TerrainTileManagerLog) << Q_FUNC_INFO << "signalling failure due to internal error";
        _answer(request, false, {});
    } else {
        _answer(request, altitudes.count() == request.coordinates.count(), altitudes);
    }
    return true;
}

void TerrainTileManager::_answer(const QueuedRequestInfo_t& request, bool success, const QList<double>& heights)
{
    TerrainQueryInterface* const backEnd = request.terrainQueryInterface;
    if (!backEnd) {
        return;
    }
    const QList<double> answer = success ? heights : QList<double>();
    if (request.queryMode == TerrainQueryInterface::QueryModePath) {
        emit backEnd->pathHeightsReceived(success, request.distanceBetween, request.finalDistanceBetween, answer);
    } else {
        // The two add methods queue no mode other than path and coordinates, so this branch means
        // coordinates.
        emit backEnd->coordinateHeightsReceived(success, answer);
    }
}

// Fails the whole queue, not just the requests that need the failed tile: a request does not
// record which tile it waits for.
void TerrainTileManager::_tileFailed()
{
    // Taken first: a receiver may queue a new request from its slot.
    const QList<QueuedRequestInfo_t> failed = std::exchange(_requestQueue, {});
    for (const QueuedRequestInfo_t& request : failed) {
        _answer(request, false, {});
    }
}

void TerrainTileManager::_scheduleFailBackedOff()
{
    // Nothing is on its way that could answer the request: it waits for a backed-off tile. Failed from
    // the event loop, so that no answer reaches the asker inside its own request call.
    if (_state == Downloading || _failBackedOffQueued) {
        return;
    }
    _failBackedOffQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the work, so that a request queued from a receiver's slot can
            // schedule a further round.
            _failBackedOffQueued = false;
            _failBackedOff();
        },
        Qt::QueuedConnection);
}

void TerrainTileManager::_failBackedOff()
{
    // Asked again first: a back-off may have ended meanwhile, and then the download starts.
    const QList<QueuedRequestInfo_t> waiting = std::exchange(_requestQueue, {});
    QList<QueuedRequestInfo_t> stillWaiting;
    QList<QueuedRequestInfo_t> failed;
    // Visited newest first; prepending restores the order. A queue A, B, C is tried as C, B, A and
    // put back as A, B, C.
    for (auto it = waiting.crbegin(); it != waiting.crend(); ++it) {
        if (!it->terrainQueryInterface || _answerFromTiles(*it)) {
            continue;
        }
        // The retry itself may have started a download. This request and the older ones then wait
        // for it, while newer ones already in failed stay there.
        if (_state == Downloading) {
            stillWaiting.prepend(*it);
        } else {
            failed.prepend(*it);
        }
    }
    // Whatever receivers queued during the loop goes behind the older requests. The failures are
    // sent after this, when the queue is complete again.
    _requestQueue = stillWaiting + _requestQueue;
    for (const QueuedRequestInfo_t& request : std::as_const(failed)) {
        _answer(request, false, {});
    }
}

// After a single failure retryAtMs is still 0, which the clock has reached, so the tile counts as
// free to fetch.
bool TerrainTileManager::_backedOff(const QString& key) const
{
    const auto it = _backOff.constFind(key);
    return it != _backOff.cend() && it->retryAtMs > _nowMs();
}

void TerrainTileManager::_noteFailure(const QString& key)
{
    // One failure may be a passing glitch and is tried again at once; from the second one in a row
    // the tile waits, twice as long each time.
    BackOff& backOff = _backOff[key];
    backOff.failures++;
    if (backOff.failures >= 2) {
        // Failure 2 waits 1000 ms, failure 3 waits 2000, then 4000, 8000 and 16000. From failure 7
        // on the shift stays at 5, and its 32000 ms are cut to 30000; the limit also keeps the
        // shift in range however long the failures go on.
        const int doublings = std::min(backOff.failures - 2, 5);
        backOff.retryAtMs = _nowMs() + std::min(qint64(firstBackOffMs) << doublings, qint64(maxBackOffMs));
    }
}

// The interval is shared by all tiles. Failures at 0, 3, 6 and 12 s log the first, hold back two
// and log the fourth with "2 more".
void TerrainTileManager::_warnFetchFailure(const QString& text)
{
    const qint64 now = _nowMs();
    // _lastWarningMs starts at 0, as the clock does; without _warned a failure in the first 10 s
    // would be held back with nothing logged before it.
    if (_warned && now - _lastWarningMs < warningIntervalMs) {
        _suppressedWarnings++;
        return;
    }
    if (_suppressedWarnings > 0) {
        qCWarning(TerrainTileManagerLog).noquote()
            << text << QStringLiteral("(%1 more since the last report)").arg(_suppressedWarnings);
    } else {
        qCWarning(TerrainTileManagerLog).noquote() << text;
    }
    _warned = true;
    _lastWarningMs = now;
    _suppressedWarnings = 0;
}

// sender() works only in a slot called by a signal, which is why the queued call in _requestTile()
// goes to _tileReplyFinished() directly.
void TerrainTileManager::_terrainDone()
{
    auto* const reply = qobject_cast<QGeoTiledMapReplyKVX*>(sender());
    if (!reply) {
        // Left at Downloading, the state would block every later tile request.
        _state = Idle;
        qCWarning(TerrainTileManagerLog) << "Elevation tile fetched but invalid reply data type.";
        return;
    }
    _tileReplyFinished(reply);
}

void TerrainTileManager::_tileReplyFinished(QGeoTiledMapReplyKVX* reply)
{
    // Set before anything is answered or retried, since both can lead to the next download.
    _state = Idle;
    // The reply may still be emitting the signal that led here, so it is deleted later from the
    // event loop.
    reply->deleteLater();
    const QByteArray data = reply->mapImageData();
    const KVXLocation::QGeoTileAddress spec = reply->tileSpec();
    // Has to equal the key built in getAltitudesForCoordinates(), or the tile would be stored
    // where no lookup finds it.
    const QString key
        = UrlFactory::tileHash(UrlFactory::getProviderTypeFromQtMapId(spec.mapId()), spec.x(), spec.y(), spec.zoom());
    if (reply->error() != KVXLocation::QGeoTiledMapReply::NoError) {
        // Counted before the requests fail, so a receiver that asks again from its slot already
        // meets the back-off.
        _noteFailure(key);
        _warnFetchFailure(QStringLiteral("Elevation tile fetching returned error: \"%1\"").arg(reply->errorString()));
        _tileFailed();
        return;
    }
    if (data.isEmpty()) {
        _noteFailure(key);
        _warnFetchFailure(QStringLiteral("Error in fetching elevation tile. Empty response."));
        _tileFailed();
        return;
    }
    auto* const tile = new TerrainTile(data);
    if (!tile->isValid()) {
        delete tile;
        _noteFailure(key);
        _warnFetchFailure(QStringLiteral("Received invalid tile"));
        _tileFailed();
        return;
    }
    _backOff.remove(key);
    {
        const QMutexLocker locker(&_tilesMutex);
        if (_tiles.contains(key)) {
            // The tile already stored is kept, because a lookup uses its pointer outside the lock.
            delete tile;
        } else {
            _tiles.insert(key, tile);
        }
    }
    // Newest first. The queue is taken before answering: a receiver may queue a new request from its
    // slot, which then joins behind the requests still waiting.
    const QList<QueuedRequestInfo_t> waiting = std::exchange(_requestQueue, {});
    QList<QueuedRequestInfo_t> stillWaiting;
    for (auto it = waiting.crbegin(); it != waiting.crend(); ++it) {
        if (!it->terrainQueryInterface) {
            continue;
        }
        // The first retry that lacks a tile free to fetch starts the next download; the ones after
        // it find _state at Downloading and just wait.
        if (!_answerFromTiles(*it)) {
            stillWaiting.prepend(*it);
        }
    }
    _requestQueue = stillWaiting + _requestQueue;
    if (!_requestQueue.isEmpty()) {
        // Matters when no retry started a download: the requests left then wait for backed-off
        // tiles and would otherwise stay in the queue.
        _scheduleFailBackedOff();
    }
}
