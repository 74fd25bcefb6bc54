/*
 * Keeps one tile set's record and runs its download. createDownloadTask asks the engine for a list
 * of tiles, _tileListFetched queues them, and _prepareDownload turns the queue into requests. A
 * reply ends in _tileSaved or _tileFailed, which record the tile's state and call _prepareDownload
 * again, so the replies themselves drive the run. The flags _batchRequested, _noMoreTiles,
 * _cancelPending and _stopped decide whether another list is asked for. A reply has to leave
 * _replies before _prepareDownload runs, because that hash gives both the number in flight and the
 * test for the end.
 */
#include "KVXCachedTileSet.h"

#include "KVXAppServices.h"
#include "KVXDeviceInfo.h"
#include "KVXLoggingCategory.h"
#include "KVXMapEngine.h"
#include "KVXMapEngineManager.h"
#include "KVXTileSetTask.h"
#include "MapProvider.h"
#include "QGeoFileTileCacheKVX.h"
#include "QGeoTileFetcherKVX.h"
#include "QGeoTiledMapReplyKVX.h"
#include "UrlFactory.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkProxy>

KVX_LOGGING_CATEGORY(KVXCachedTileSetLog, "kvx.qtlocation.kvxcachedtileset")

namespace {

// Signals after the member holds the new value, so a slot that reads the getter sees it; an equal
// value stays silent. T is deduced from both member and value, so the two types must match
// exactly, hence quint32(0) for the error count.
template <typename T, typename Signal> void assign(KVXCachedTileSet* set, T& member, T value, Signal changed)
{
    if (member != value) {
        member = value;
        emit(set->*changed)();
    }
}

} // namespace

KVXCachedTileSet::KVXCachedTileSet(const QString& name, QObject* parent)
    : QObject(parent)
{
    _record.name = name;
}

KVXCachedTileSet::~KVXCachedTileSet()
{
    // No tasks from here: at exit the engine may be gone. Rows left running are made pending again
    // when the cache is next opened.
    for (QNetworkReply* reply : std::as_const(_replies)) {
        // abort() emits the reply's signals at once, and the slots would add tasks to the engine,
        // so the connections go first. The replies are children and are deleted with the set.
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
    }
}

QString KVXCachedTileSet::totalTileCountStr() const
{
    return KVXAppServices::localizedNumber(_record.totalTileCount);
}

QString KVXCachedTileSet::totalTilesSizeStr() const
{
    return KVXAppServices::localizedByteSize(_record.totalTilesSize);
}

QString KVXCachedTileSet::uniqueTileCountStr() const
{
    return KVXAppServices::localizedNumber(_record.uniqueTileCount);
}

QString KVXCachedTileSet::uniqueTileSizeStr() const
{
    return KVXAppServices::localizedByteSize(_record.uniqueTileSize);
}

QString KVXCachedTileSet::savedTileCountStr() const
{
    return KVXAppServices::localizedNumber(_record.savedTileCount);
}

QString KVXCachedTileSet::savedTileSizeStr() const
{
    return KVXAppServices::localizedByteSize(_record.savedTileSize);
}

QString KVXCachedTileSet::errorCountStr() const
{
    return KVXAppServices::localizedNumber(_errorCount);
}

QString KVXCachedTileSet::downloadStatus() const
{
    // The default set shows its total alone. Another set with 40 of 100 tiles shows "saved /
    // total", and with all 100 just the saved size.
    if (_record.defaultSet) {
        return totalTilesSizeStr();
    }
    if (_record.savedTileCount < _record.totalTileCount) {
        return savedTileSizeStr() + QStringLiteral(" / ") + totalTilesSizeStr();
    }
    return savedTileSizeStr();
}

void KVXCachedTileSet::applyRecord(const KVXTileSetRecord& record)
{
    // Fields with a change signal go through their setters so that QML follows; the others are
    // CONSTANT properties or have no property and are written directly.
    setName(record.name);
    _record.mapTypeStr = record.mapTypeStr;
    _record.type = record.type;
    _record.id = record.id;
    setArea(record.topleftLat, record.topleftLon, record.bottomRightLat, record.bottomRightLon);
    setZoomRange(record.minZoom, record.maxZoom);
    _record.defaultSet = record.defaultSet;
    _record.creationDate = record.creationDate;
    setTotalTileCount(record.totalTileCount);
    setTotalTilesSize(record.totalTilesSize);
    setUniqueTileCount(record.uniqueTileCount);
    setUniqueTileSize(record.uniqueTileSize);
    setSavedTileCount(record.savedTileCount);
    setSavedTileSize(record.savedTileSize);
}

void KVXCachedTileSet::setName(const QString& name)
{
    assign(this, _record.name, name, &KVXCachedTileSet::nameChanged);
}

void KVXCachedTileSet::setArea(double topleftLat, double topleftLon, double bottomRightLat, double bottomRightLon)
{
    _record.topleftLat = topleftLat;
    _record.topleftLon = topleftLon;
    _record.bottomRightLat = bottomRightLat;
    _record.bottomRightLon = bottomRightLon;
}

void KVXCachedTileSet::setZoomRange(int minZoom, int maxZoom)
{
    _record.minZoom = minZoom;
    _record.maxZoom = maxZoom;
}

void KVXCachedTileSet::setTotalTileCount(quint32 count)
{
    assign(this, _record.totalTileCount, count, &KVXCachedTileSet::totalTileCountChanged);
}

void KVXCachedTileSet::setTotalTilesSize(quint64 size)
{
    assign(this, _record.totalTilesSize, size, &KVXCachedTileSet::totalTilesSizeChanged);
}

void KVXCachedTileSet::setUniqueTileCount(quint32 count)
{
    assign(this, _record.uniqueTileCount, count, &KVXCachedTileSet::uniqueTileCountChanged);
}

void KVXCachedTileSet::setUniqueTileSize(quint64 size)
{
    assign(this, _record.uniqueTileSize, size, &KVXCachedTileSet::uniqueTileSizeChanged);
}

void KVXCachedTileSet::setSavedTileCount(quint32 count)
{
    assign(this, _record.savedTileCount, count, &KVXCachedTileSet::savedTileCountChanged);
}

void KVXCachedTileSet::setSavedTileSize(quint64 size)
{
    assign(this, _record.savedTileSize, size, &KVXCachedTileSet::savedTileSizeChanged);
}

void KVXCachedTileSet::setDeleting(bool deleting)
{
    assign(this, _deleting, deleting, &KVXCachedTileSet::deletingChanged);
}

void KVXCachedTileSet::setSelected(bool selected)
{
    if (_selected == selected) {
        return;
    }
    _selected = selected;
    emit selectedChanged();
    // The manager's count depends on this flag, so its signal is raised here too, and after the
    // flag has changed.
    if (_manager) {
        emit _manager->selectedCountChanged();
    }
}

void KVXCachedTileSet::_setDownloading(bool downloading)
{
    assign(this, _downloading, downloading, &KVXCachedTileSet::downloadingChanged);
}

void KVXCachedTileSet::createDownloadTask()
{
    // _stopped is never cleared, so a set that was stopped cannot download again.
    if (_stopped) {
        return;
    }
    // A cancel takes effect here, when the next list would be asked for; tiles already queued or
    // in flight still go through. The flag stays set until resumeDownloadTask clears it.
    if (_cancelPending) {
        _setDownloading(false);
        return;
    }
    // True at the start of a run. Refills in the middle of one skip this block, so the errors
    // counted so far are kept.
    if (!_downloading) {
        _errorReason.clear();
        assign(this, _errorCount, quint32(0), &KVXCachedTileSet::errorCountChanged);
        _setDownloading(true);
        // _tileListFetched can set this flag but not clear it. Left over from an earlier run, it
        // would keep this one from asking for a second list.
        _noMoreTiles = false;
    }
    auto* const task = new KVXGetTileDownloadListTask(_record.id, listSize);
    connect(task, &KVXGetTileDownloadListTask::tileListFetched, this, &KVXCachedTileSet::_tileListFetched);
    if (_manager) {
        connect(task, &KVXMapTask::error, _manager, &KVXMapEngineManager::taskError);
    }
    KVXMapEngine::instance()->addTask(task);
    emit totalTileCountChanged();
    emit totalTilesSizeChanged();
    // Holds back further requests until _tileListFetched clears it; otherwise each tile sent from
    // a short queue would ask for another list.
    _batchRequested = true;
}

void KVXCachedTileSet::resumeDownloadTask()
{
    if (_stopped) {
        return;
    }
    _cancelPending = false;
    // Added before the list task, so that the tiles put back to pending can be part of the list.
    _updateState(QStringLiteral("*"), KVXTile::DownloadPending);
    createDownloadTask();
}

void KVXCachedTileSet::cancelDownloadTask()
{
    _cancelPending = true;
}

void KVXCachedTileSet::stopDownload()
{
    _stopped = true;
    _cancelPending = true;
    // _replies is emptied before the loop, and each reply is disconnected before its abort, so no
    // slot runs and starts new requests halfway through. With the finished slot cut off,
    // deleteLater has to be called here.
    const QHash<QString, QNetworkReply*> replies = std::exchange(_replies, {});
    for (auto it = replies.cbegin(); it != replies.cend(); ++it) {
        disconnect(it.value(), nullptr, this, nullptr);
        it.value()->abort();
        it.value()->deleteLater();
        _updateState(it.key(), KVXTile::DownloadPending);
    }
    // Queued tiles were handed out by the worker but not yet requested, so they need the same way
    // back to pending as those in flight.
    for (const KVXTile& tile : std::as_const(_tilesToDownload)) {
        _updateState(tile.hash, KVXTile::DownloadPending);
    }
    _tilesToDownload.clear();
    _setDownloading(false);
}

void KVXCachedTileSet::_updateState(const QString& hash, KVXTile::DownloadState state)
{
    auto* const task = new KVXUpdateTileDownloadStateTask(_record.id, state, hash);
    if (_manager) {
        connect(task, &KVXMapTask::error, _manager, &KVXMapEngineManager::taskError);
    }
    KVXMapEngine::instance()->addTask(task);
}

void KVXCachedTileSet::_tileListFetched(const QQueue<KVXTile>& tiles)
{
    if (_stopped) {
        // A list asked for before the stop: its rows were made running and go back to pending.
        for (const KVXTile& tile : tiles) {
            _updateState(tile.hash, KVXTile::DownloadPending);
        }
        return;
    }
    _batchRequested = false;
    // A short list means the worker has run out: 200 tiles end the asking, while a full 256 leaves
    // open whether more follow.
    if (tiles.size() < listSize) {
        _noMoreTiles = true;
    }
    if (tiles.isEmpty()) {
        _doneWithDownload();
        return;
    }
    // Made on first use, so a set that downloads nothing has no network manager. One given through
    // setNetworkManager is kept, with its own proxy.
    if (!_networkManager) {
        _networkManager = new QNetworkAccessManager(this);
        _networkManager->setProxy(QNetworkProxy::applicationProxy());
    }
    _tilesToDownload.append(tiles);
    _prepareDownload();
}

void KVXCachedTileSet::_prepareDownload()
{
    // Fills the free request slots. From a list of 256, six go out at once and 250 wait; when the
    // 197th is sent, 59 are left, which is below refillBelow, and the next list is requested while
    // the rest keep the connections busy.
    while (!_tilesToDownload.isEmpty() && _replies.size() < maxInFlight) {
        _sendRequest(_tilesToDownload.dequeue());
        if (!_batchRequested && !_noMoreTiles && _tilesToDownload.size() < refillBelow) {
            createDownloadTask();
        }
    }
    // What follows is for an empty queue. It comes after the loop because _sendRequest can drop
    // tiles without a request, so the queue may run dry with no reply left to call this method
    // again.
    if (!_tilesToDownload.isEmpty()) {
        return;
    }
    if (!_noMoreTiles) {
        if (!_batchRequested) {
            createDownloadTask();
        }
    } else if (_replies.isEmpty() && _downloading) {
        // The run ends with its last reply, not while others are still in flight.
        _doneWithDownload();
    }
}

void KVXCachedTileSet::_sendRequest(const KVXTile& tile)
{
    QNetworkRequest request = QGeoTileFetcherKVX::tileNetworkRequest(
        UrlFactory::getQtMapIdFromProviderType(tile.type), tile.x, tile.y, tile.z);
    if (request.url().isEmpty()) {
        // A provider without this tile (or none at all): a failed tile, and the run goes on.
        qCWarning(KVXCachedTileSetLog) << "_prepareDownload"
                                       << "No URL for tile" << tile.hash;
        _errorReason = tr("the map type has no address for these tiles");
        // Counted here and not through _tileFailed, which would call _prepareDownload from inside
        // its own loop.
        assign(this, _errorCount, _errorCount + 1, &KVXCachedTileSet::errorCountChanged);
        _updateState(tile.hash, KVXTile::DownloadError);
        return;
    }
    request.setOriginatingObject(this);
    // The hash travels with the request, and _takeReply reads it back to find the tile the reply
    // belongs to.
    request.setAttribute(QNetworkRequest::User, tile.hash);
    QNetworkReply* const reply = _networkManager->get(request);
    reply->setParent(this);
    connect(reply, &QNetworkReply::finished, this, &KVXCachedTileSet::_networkReplyFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &KVXCachedTileSet::_networkReplyError);
    // The callback just logs. The failure is counted in the reply slots, which look at the
    // kvxTooLarge property.
    QGeoTiledMapReplyKVX::capBody(reply, this, [hash = tile.hash] {
        qCWarning(KVXCachedTileSetLog) << "_networkReplyError"
                                       << "Tile too large" << hash;
    });
    _replies.insert(tile.hash, reply);
}

// Frees the reply's slot in _replies and returns its tile hash, which is empty if the request
// carried none. A hash missing from the list is logged and still returned, so the tile's result is
// recorded all the same.
QString KVXCachedTileSet::_takeReply(QNetworkReply* reply)
{
    const QString hash = reply->request().attribute(QNetworkRequest::User).toString();
    if (hash.isEmpty()) {
        qCWarning(KVXCachedTileSetLog) << "_networkReplyFinished"
                                       << "Empty Hash";
        // Never left in the list, or the run would wait for it forever.
        _replies.remove(_replies.key(reply));
        return hash;
    }
    if (!_replies.remove(hash)) {
        qCWarning(KVXCachedTileSetLog) << "_networkReplyFinished"
                                       << "Reply not in list: " << hash;
    }
    return hash;
}

void KVXCachedTileSet::_networkReplyFinished()
{
    auto* const reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply) {
        qCWarning(KVXCachedTileSetLog) << "_networkReplyFinished"
                                       << "NULL Reply";
        return;
    }
    // Scheduled before the checks so that each return below is covered; the reply stays valid
    // until control is back in the event loop.
    reply->deleteLater();
    // errorOccurred came first, and _networkReplyError has already taken and counted this reply.
    // Going on would count the tile twice.
    if (reply->error() != QNetworkReply::NoError) {
        return;
    }
    const QString hash = _takeReply(reply);
    if (reply->property("kvxTooLarge").toBool()) {
        // Flagged after the whole body had already come in, so the abort came too late to fail it.
        _tileFailed(hash, _tooLargeReason());
        return;
    }
    if (!reply->isOpen()) {
        qCWarning(KVXCachedTileSetLog) << "_networkReplyFinished"
                                       << "Empty Reply";
        _tileFailed(hash, tr("the server sent an empty answer"));
        return;
    }
    if (hash.isEmpty()) {
        _tileFailed(hash, QString());
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A missing status attribute reads as 0, so a reply without an HTTP status fails here as well.
    if (status < 200 || status > 299) {
        qCWarning(KVXCachedTileSetLog) << "_networkReplyFinished"
                                       << "Error:"
                                       << "HTTP status" << status;
        _tileFailed(hash, tr("the server answered %1").arg(status));
        return;
    }
    const QString type = UrlFactory::providerTypeFromTileHash(hash);
    const UrlFactory::SharedMapProvider provider = UrlFactory::getMapProviderFromProviderType(type);
    if (!provider) {
        _tileFailed(hash, tr("the map type is no longer known"));
        return;
    }
    const QGeoTiledMapReplyKVX::CheckedTile checked = QGeoTiledMapReplyKVX::checkTile(*provider, reply->readAll());
    if (checked.problem != QGeoTiledMapReplyKVX::TileGood) {
        // Both arrays are indexed by checked.problem, so their entries must stay in the order of
        // that enum's values.
        static const char* const texts[]
            = { "", "Empty Image", "Bing Tile Above Zoom Level", "Failed to Serialize Terrain Tile", "Empty Format" };
        qCWarning(KVXCachedTileSetLog) << "_networkReplyFinished" << texts[checked.problem] << hash;
        const QString reasons[] = { QString(), tr("the server sent an empty tile"),
            tr("the server has no tile at this zoom level"), tr("the server sent elevation data that cannot be read"),
            tr("the server sent something that is not a tile image") };
        _tileFailed(hash, reasons[checked.problem]);
        return;
    }
    _tileSaved(hash, checked.body, checked.format, provider->providerType());
}

void KVXCachedTileSet::_tileSaved(
    const QString& hash, const QByteArray& body, const QString& format, const QString& type)
{
    QGeoFileTileCacheKVX::cacheTile(type, hash, body, format, qint64(_record.id));
    _updateState(hash, KVXTile::DownloadComplete);
    setSavedTileSize(_record.savedTileSize + quint64(body.size()));
    setSavedTileCount(_record.savedTileCount + 1);
    // Re-estimates the sizes after every tenth saved tile. With 10 tiles and 200,000 bytes the
    // average is 20,000, so a set of 1,000 tiles is put at 20,000,000 bytes. The count was just
    // raised, so it is not zero here.
    if (_record.savedTileCount % estimateEvery == 0) {
        const quint64 average = _record.savedTileSize / _record.savedTileCount;
        setTotalTilesSize(average * quint64(_record.totalTileCount));
        setUniqueTileSize(average * quint64(_record.uniqueTileCount));
    }
    _prepareDownload();
}

// Shared by both reply slots, since the size limit can be noticed before or after the body is
// complete.
QString KVXCachedTileSet::_tooLargeReason()
{
    return tr("the server sent a tile larger than %1")
        .arg(KVXAppServices::localizedByteSize(quint64(QGeoTiledMapReplyKVX::maxTileBodyBytes)));
}

void KVXCachedTileSet::_tileFailed(const QString& hash, const QString& reason)
{
    // An empty reason keeps the previous text. The reason is set before the count because
    // errorReason has no signal of its own and is announced by errorCountChanged.
    if (!reason.isEmpty()) {
        _errorReason = reason;
    }
    assign(this, _errorCount, _errorCount + 1, &KVXCachedTileSet::errorCountChanged);
    if (!hash.isEmpty()) {
        _updateState(hash, KVXTile::DownloadError);
    }
    _prepareDownload();
}

void KVXCachedTileSet::_networkReplyError(QNetworkReply::NetworkError error)
{
    auto* const reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply) {
        return;
    }
    // Taken here because the finished slot returns early on an error; that slot still deletes the
    // reply.
    const QString hash = _takeReply(reply);
    if (error != QNetworkReply::OperationCanceledError) {
        qCWarning(KVXCachedTileSetLog) << "_networkReplyError"
                                       << "Error:" << QGeoTiledMapReplyKVX::redactCredentials(reply->errorString());
    }
    QString reason;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Tested first, as a reply aborted for its size would otherwise be explained by its status or
    // pass for a cancelled one.
    if (reply->property("kvxTooLarge").toBool()) {
        reason = _tooLargeReason();
    } else if (status.isValid()) {
        const QString phrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
        // A 404 with the phrase "Not Found" reads "the server answered 404 Not Found". The phrase
        // is put in last, so a percent sign in it is not taken for a placeholder.
        reason = phrase.isEmpty() ? tr("the server answered %1").arg(status.toInt())
                                  : tr("the server answered %1 %2").arg(status.toInt()).arg(phrase);
    } else if (error == QNetworkReply::OperationCanceledError) {
        // Cancelled or stopped by the operator: no failure to explain.
    } else if (KVXDeviceInfo::isNetworkDisconnected()) {
        reason = tr("no network");
    } else {
        // Qt's error text can contain the request URL and this reason reaches QML, so it goes
        // through redactCredentials.
        reason = tr("the server could not be reached: %1")
                     .arg(QGeoTiledMapReplyKVX::redactCredentials(reply->errorString()));
    }
    _tileFailed(hash, reason);
}

void KVXCachedTileSet::_doneWithDownload()
{
    // Without errors the counters become exact, unless tiles are still missing: those are waiting in
    // another set's download list and join this set when they arrive.
    if (_errorCount == 0 && _record.savedTileCount >= _record.totalTileCount) {
        setTotalTileCount(_record.savedTileCount);
        setTotalTilesSize(_record.savedTileSize);
        quint64 average = 0;
        if (_record.savedTileSize == 0) {
            qCWarning(KVXCachedTileSetLog) << "_doneWithDownload"
                                           << "_savedTileSize=0";
        } else {
            // Rounds down: 1,999,950 bytes in 100 tiles average 19,999, which puts 40 unique tiles
            // at 799,960 bytes.
            average = _record.savedTileSize / _record.savedTileCount;
        }
        setUniqueTileSize(average * quint64(_record.uniqueTileCount));
    }
    _setDownloading(false);
    // complete() is computed from the record and has no setter to signal for it.
    emit completeChanged();
}
