/*
 * Loads one tile in steps driven by signals. The constructor queues a cache lookup; a hit finishes
 * the reply in _cacheReply(), while an error from the lookup leads _cacheError() to start the
 * download. _networkReplyFinished() then runs checkTile() on the body, stores a good tile and
 * finishes. Failures found along the way go through _fail(), which hides credentials, and the
 * errorOccurred signal brings them to _errorOccurred(), which fills in the placeholder. Handlers
 * test isFinished() because several signals can follow one another for the same tile.
 */
#include "QGeoTiledMapReplyKVX.h"

#include "ElevationMapProvider.h"
#include "KVXCacheTile.h"
#include "KVXDeviceInfo.h"
#include "KVXLoggingCategory.h"
#include "KVXMapEngine.h"
#include "KVXMapTask.h"
#include "KVXTileNetworkStatus.h"
#include "MapProvider.h"
#include "QGeoFileTileCacheKVX.h"
#include "UrlFactory.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtNetwork/QNetworkAccessManager>

KVX_LOGGING_CATEGORY(QGeoTiledMapReplyKVXLog, "kvx.qtlocationplugin.qgeomapreplykvx")

namespace {

// The caller passes its own static buffer, so each file is kept apart. An empty buffer means "not
// loaded yet", and it is also what the caller gets when the read fails.
QByteArray& loadedResource(QByteArray& bytes, const char* path)
{
    // Read once; a failed read is tried again by the next reply.
    if (bytes.isEmpty()) {
        QFile file { QLatin1String(path) };
        if (file.open(QIODevice::ReadOnly)) {
            bytes = file.readAll();
        }
    }
    return bytes;
}

} // namespace

QByteArray QGeoTiledMapReplyKVX::noTileImage()
{
    static QByteArray bytes;
    return loadedResource(bytes, ":/res/notile.png");
}

QByteArray QGeoTiledMapReplyKVX::bingNoTileBytes()
{
    static QByteArray bytes;
    return loadedResource(bytes, ":/res/BingNoTileBytes.dat");
}

QString QGeoTiledMapReplyKVX::redactCredentials(const QString& text)
{
    // The match ends at "&", white space or a quote, so the rest of the text stays readable:
    // "access_token=abc&x=1" becomes "access_token=<redacted>&x=1". The second pattern covers a
    // key that is a path segment and ends at the next slash.
    static const QRegularExpression query(QStringLiteral("((?:access_token|api)=)[^&\\s\"']*"));
    static const QRegularExpression vworldPath(QStringLiteral("(/req/wmts/1\\.0\\.0/)[^/\\s\"']*"));
    QString redacted = text;
    redacted.replace(query, QStringLiteral("\\1<redacted>"));
    redacted.replace(vworldPath, QStringLiteral("\\1<redacted>"));
    return redacted;
}

void QGeoTiledMapReplyKVX::capBody(QNetworkReply* reply, QObject* context, const std::function<void()>& onTooLarge)
{
    connect(reply, &QNetworkReply::downloadProgress, context, [reply, onTooLarge](qint64 received, qint64 total) {
        // Qt gives a total of -1 when the server announces no length, so the received count is
        // tested as well. With the limit at 8388608 bytes, an announced 8388609 stops the transfer
        // at the first progress signal. The property lives on the reply and keeps later signals
        // from running the callback again.
        if ((received > maxTileBodyBytes || total > maxTileBodyBytes) && !reply->property("kvxTooLarge").toBool()) {
            reply->setProperty("kvxTooLarge", true);
            // The callback has to run before abort(), which raises OperationCanceledError at once;
            // _networkReplyError() would otherwise report the oversized tile as a timeout.
            onTooLarge();
            reply->abort();
        }
    });
}

QGeoTiledMapReplyKVX::CheckedTile QGeoTiledMapReplyKVX::checkTile(const MapProvider& provider, QByteArray body)
{
    CheckedTile checked;
    // This test must come before the Bing comparison: if the placeholder file could not be read,
    // its bytes are empty too, and an empty body would count as a placeholder.
    if (body.isEmpty()) {
        checked.problem = TileEmpty;
        return checked;
    }
    if (provider.isBing() && body == bingNoTileBytes()) {
        checked.problem = TileBingPlaceholder;
        return checked;
    }
    if (provider.isElevation()) {
        // The cast relies on isElevation() being true only for providers derived from
        // ElevationProvider. From here on the converted tile, not the downloaded body, is what
        // gets a format and is returned.
        checked.body = static_cast<const ElevationProvider&>(provider).toTerrainTile(body);
        if (checked.body.isEmpty()) {
            checked.problem = TileTerrainFailed;
            return checked;
        }
        checked.format = provider.detectImageFormat(checked.body);
        return checked;
    }
    checked.format = MapProvider::imageFormatFromSignature(body);
    if (checked.format.isEmpty()) {
        checked.problem = TileUnknownFormat;
        return checked;
    }
    checked.body = body;
    return checked;
}

QGeoTiledMapReplyKVX::QGeoTiledMapReplyKVX(QNetworkAccessManager* networkManager, const QNetworkRequest& request,
    const KVXLocation::QGeoTileAddress& spec, QObject* parent)
    : QGeoTiledMapReply(spec, parent)
    , _networkManager(networkManager)
    , _request(request)
{
    bingNoTileBytes();
    noTileImage();
    // Connected before the lookup is queued, so that even the earliest failure gets the
    // placeholder image.
    connect(this, &QGeoTiledMapReply::errorOccurred, this, &QGeoTiledMapReplyKVX::_errorOccurred);

    const QString type = UrlFactory::getProviderTypeFromQtMapId(spec.mapId());
    auto* const task = new KVXFetchTileTask(UrlFactory::tileHash(type, spec.x(), spec.y(), spec.zoom()));
    connect(task, &KVXFetchTileTask::tileFetched, this, &QGeoTiledMapReplyKVX::_cacheReply);
    connect(task, &KVXMapTask::error, this,
        [this](KVXMapTask::TaskType taskType, const QString& text) { _cacheError(int(taskType), text); });
    // The task is added only after its signals are connected, so its answer cannot be missed. With
    // this object as the receiver, the connections end when the reply is destroyed.
    KVXMapEngine::instance()->addTask(task);
}

QGeoTiledMapReplyKVX::~QGeoTiledMapReplyKVX() = default;

void QGeoTiledMapReplyKVX::abort()
{
    // The flag must be set before the base class acts: the aborted signal is wired to
    // QNetworkReply::abort(), and its cancel error would otherwise be taken for a timeout.
    _abortRequested = true;
    QGeoTiledMapReply::abort();
}

void QGeoTiledMapReplyKVX::_fail(Error error, const QString& errorString)
{
    // A finished reply keeps its outcome, so a late network error cannot replace a tile that was
    // already delivered.
    if (isFinished()) {
        return;
    }
    setError(error, redactCredentials(errorString));
}

void QGeoTiledMapReplyKVX::_errorOccurred(Error error, const QString& errorString)
{
    // One warning per outage: without a network every tile of the screen fails the same way.
    if (!_networkUnavailable || KVXTileNetworkStatus::instance()->reportUnavailable()) {
        qCWarning(QGeoTiledMapReplyKVXLog) << error << errorString;
    }
    setMapImageData(noTileImage());
    setMapImageFormat(QStringLiteral("png"));
    setCached(false);
}

void QGeoTiledMapReplyKVX::_cacheReply(const KVXCacheTile& tile)
{
    if (isFinished()) {
        return;
    }
    setMapImageData(tile.image);
    setMapImageFormat(tile.format);
    setCached(true);
    setFinished(true);
}

// Both arguments are ignored: a plain miss and a real cache failure lead to the same next step,
// the download.
void QGeoTiledMapReplyKVX::_cacheError(int, const QString&)
{
    if (isFinished()) {
        return;
    }
    // Only a network the system reports as down stops the request: without a reachability backend,
    // or on a network that reaches only the LAN (where the tile server may well be), Qt never says
    // "online", and the server can still answer.
    if (KVXDeviceInfo::isNetworkDisconnected()) {
        _networkUnavailable = true;
        _fail(CommunicationError, tr("Network Not Available"));
        return;
    }
    KVXTileNetworkStatus::instance()->reportAvailable();
    _request.setOriginatingObject(this);
    QNetworkReply* const reply = _networkManager->get(_request);
    // As a child, the network reply is destroyed with this object if the tile is dropped before
    // the transfer ends.
    reply->setParent(this);
    connect(reply, &QNetworkReply::finished, this, &QGeoTiledMapReplyKVX::_networkReplyFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &QGeoTiledMapReplyKVX::_networkReplyError);
    connect(reply, &QNetworkReply::sslErrors, this, &QGeoTiledMapReplyKVX::_networkReplySslErrors);
    connect(this, &QGeoTiledMapReply::aborted, reply, &QNetworkReply::abort);
    capBody(reply, this, [this] { _fail(CommunicationError, tr("Tile Too Large")); });
}

void QGeoTiledMapReplyKVX::_networkReplyError(QNetworkReply::NetworkError error)
{
    if (error == QNetworkReply::OperationCanceledError) {
        // Our own abort ends quietly; Qt reports the transfer timeout with the same code, and that
        // is a failed tile, not an empty one.
        if (!_abortRequested) {
            _fail(CommunicationError, tr("Timeout"));
        }
        return;
    }
    auto* const reply = qobject_cast<QNetworkReply*>(sender());
    _fail(CommunicationError, reply ? reply->errorString() : tr("Invalid Reply"));
}

void QGeoTiledMapReplyKVX::_networkReplySslErrors(const QList<QSslError>& errors)
{
    // ignoreSslErrors() is not called, so Qt goes on to fail the transfer. This handler runs
    // before that general error and can therefore record the specific certificate texts.
    QStringList texts;
    for (const QSslError& error : errors) {
        texts << error.errorString();
    }
    const QString text = texts.join(QLatin1Char('\n'));
    if (!text.isEmpty()) {
        _fail(CommunicationError, text);
    }
}

void QGeoTiledMapReplyKVX::_networkReplyFinished()
{
    auto* const reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply) {
        _fail(UnknownError, tr("Unexpected Error"));
        return;
    }
    // Deletion is deferred because this slot runs inside the reply's own signal. It is requested
    // before the checks, so each early return below releases the reply too.
    reply->deleteLater();
    // Transfer errors were already handled by _networkReplyError(), since Qt emits errorOccurred
    // before finished.
    if (reply->error() != QNetworkReply::NoError || isFinished()) {
        return;
    }
    if (!reply->isOpen()) {
        _fail(ParseError, tr("Empty Reply"));
        return;
    }
    // A missing status attribute converts to 0 and so fails the range test. A 204 passes it, but
    // its empty body is then turned down by checkTile().
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299) {
        _fail(CommunicationError, reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
        return;
    }
    const UrlFactory::SharedMapProvider provider = UrlFactory::getMapProviderFromQtMapId(tileSpec().mapId());
    if (!provider) {
        _fail(UnknownError, tr("Unexpected Error"));
        return;
    }
    const CheckedTile checked = checkTile(*provider, reply->readAll());
    switch (checked.problem) {
    case TileGood:
        break;
    case TileEmpty:
        _fail(ParseError, tr("Image is Empty"));
        return;
    case TileBingPlaceholder:
        _fail(CommunicationError, tr("Bing Tile Above Zoom Level"));
        return;
    case TileTerrainFailed:
        _fail(ParseError, tr("Failed to Serialize Terrain Tile"));
        return;
    case TileUnknownFormat:
        _fail(ParseError, tr("Unknown Format"));
        return;
    }
    const QByteArray& body = checked.body;
    const QString& format = checked.format;
    // Image and format are set before setFinished(), so whoever reacts to the finished reply finds
    // them in place. Only this download path stores a tile; one that came from the cache is not
    // written back.
    setMapImageData(body);
    setMapImageFormat(format);
    QGeoFileTileCacheKVX::cacheTile(
        provider->providerType(), tileSpec().x(), tileSpec().y(), tileSpec().zoom(), body, format);
    setFinished(true);
}
