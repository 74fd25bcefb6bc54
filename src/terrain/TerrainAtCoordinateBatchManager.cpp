/*
 * Queues height queries, sends them to the back end as one coordinate list and deals the heights
 * back out by position. addQuery starts a timer, _sendNextBatch moves whole queries from
 * _requestQueue to _sentRequests and asks, and _coordinateHeights walks _sentRequests in the same
 * order to answer. _state keeps a second batch from overwriting _sentRequests while the first is
 * out. The queries are not owned, so their destroyed signal is what takes dead pointers out of
 * play.
 */
#include "TerrainAtCoordinateBatchManager.h"

#include "KVXLoggingCategory.h"
#include "KVXProcessWide.h"
#include "TerrainAtCoordinateQuery.h"
#include "TerrainOfflineQuery.h"

KVX_LOGGING_CATEGORY(TerrainQueryLog, "kvx.terrain.terrainquery")
KVX_LOGGING_CATEGORY(TerrainQueryVerboseLog, "kvx.terrain.terrainquery.verbose")

TerrainAtCoordinateBatchManager::TerrainAtCoordinateBatchManager(TerrainQueryInterface* terrainQuery, QObject* parent)
    : QObject(parent)
    , _batchTimer(this)
    , _terrainQuery(terrainQuery ? terrainQuery : new TerrainOfflineQuery(this))
{
    _terrainQuery->setParent(this);
    _batchTimer.setSingleShot(true);
    _batchTimer.setInterval(batchTimeoutMs);
    connect(&_batchTimer, &QTimer::timeout, this, &TerrainAtCoordinateBatchManager::_sendNextBatch);
    connect(_terrainQuery, &TerrainQueryInterface::coordinateHeightsReceived, this,
        &TerrainAtCoordinateBatchManager::_coordinateHeights);
}

TerrainAtCoordinateBatchManager::~TerrainAtCoordinateBatchManager() = default;

TerrainAtCoordinateBatchManager* TerrainAtCoordinateBatchManager::instance()
{
    return KVXProcessWide<TerrainAtCoordinateBatchManager>::instance();
}

void TerrainAtCoordinateBatchManager::addQuery(
    TerrainAtCoordinateQuery* terrainAtCoordinateQuery, const QList<QGeoCoordinate>& coordinates)
{
    if (coordinates.isEmpty()) {
        return;
    }
    qCDebug(TerrainQueryVerboseLog) << Q_FUNC_INFO << "count" << coordinates.count();
    // A query may be added again while still connected; UniqueConnection keeps that to one
    // connection.
    connect(terrainAtCoordinateQuery, &QObject::destroyed, this,
        &TerrainAtCoordinateBatchManager::_queryObjectDestroyed, Qt::UniqueConnection);
    _requestQueue.append({ terrainAtCoordinateQuery, coordinates });
    // A running timer is left alone, so later queries join the batch without pushing its deadline
    // back.
    if (!_batchTimer.isActive()) {
        _batchTimer.start();
    }
}

void TerrainAtCoordinateBatchManager::_sendNextBatch()
{
    // The timer is single-shot, so it has to be armed again here for the queue to get another try.
    if (_state == Downloading) {
        _batchTimer.start();
        return;
    }
    if (_requestQueue.isEmpty()) {
        return;
    }
    _sentRequests.clear();
    QList<QGeoCoordinate> coordinates;
    qsizetype taken = 0;
    // The size is checked before a query is taken, not after: with three queries of 30
    // coordinates, the second is taken at 30 and makes 60, and the third waits. A single query of
    // 200 still goes out whole.
    while (taken < _requestQueue.count() && coordinates.count() <= batchCoordinateTarget) {
        const QueuedRequestInfo_t& queued = _requestQueue.at(taken++);
        _sentRequests.append({ queued.terrainAtCoordinateQuery, false, queued.coordinates.count() });
        coordinates += queued.coordinates;
    }
    _requestQueue.remove(0, taken);
    qCDebug(TerrainQueryLog) << Q_FUNC_INFO << "requests" << taken << "coordinates" << coordinates.count();
    // Set before the request, since the back end may answer within the call and _coordinateHeights
    // then sets Idle; the other order would leave Downloading standing.
    _state = Downloading;
    _terrainQuery->requestCoordinateHeights(coordinates);
}

void TerrainAtCoordinateBatchManager::_queryObjectDestroyed(QObject* object)
{
    _requestQueue.removeIf(
        [object](const QueuedRequestInfo_t& queued) { return queued.terrainAtCoordinateQuery == object; });
    // Sent entries are marked, not removed: their coordinateCount is still needed to find where
    // the next query's heights start.
    for (SentRequestInfo_t& sent : _sentRequests) {
        if (sent.terrainAtCoordinateQuery == object) {
            sent.queryObjectDestroyed = true;
        }
    }
}

void TerrainAtCoordinateBatchManager::_answer(const SentRequestInfo_t& sent, bool success, const QList<double>& heights)
{
    if (sent.queryObjectDestroyed) {
        return;
    }
    disconnect(sent.terrainAtCoordinateQuery, &QObject::destroyed, this,
        &TerrainAtCoordinateBatchManager::_queryObjectDestroyed);
    sent.terrainAtCoordinateQuery->signalTerrainData(success, heights);
}

void TerrainAtCoordinateBatchManager::_coordinateHeights(bool success, QList<double> heights)
{
    _state = Idle;
    qCDebug(TerrainQueryLog) << Q_FUNC_INFO << "success" << success << "count" << heights.count();
    // Walked in place by index: a receiver may delete a later query of the batch, which marks its
    // entry here. New requests only join _requestQueue, so the list itself does not change.
    qsizetype position = 0;
    for (qsizetype i = 0; i < _sentRequests.count(); i++) {
        const SentRequestInfo_t request = _sentRequests.at(i);
        // A query whose slice the answer does not hold fails rather than receive fewer heights.
        const bool covered = success && position + request.coordinateCount <= heights.count();
        // With counts 3, 2 and 4 the slices start at 0, 3 and 5. If only 6 heights came, the first
        // two queries are answered and the third, which needs 9, fails.
        _answer(request, covered, covered ? heights.mid(position, request.coordinateCount) : QList<double>());
        position += request.coordinateCount;
    }
    _sentRequests.clear();
    if (!_requestQueue.isEmpty()) {
        _batchTimer.start();
    }
}
