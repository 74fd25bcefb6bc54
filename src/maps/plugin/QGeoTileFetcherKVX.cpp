/*
 * Forms the HTTP request for a tile from its provider and wraps it in a reply object that does the
 * loading. getTileImage() calls the static tileNetworkRequest() and passes the result to a new
 * QGeoTiledMapReplyKVX, whose constructor starts the work, so no separate start call exists. An
 * unlisted map id and a provider without an address for the tile both end as a null reply.
 */
#include "QGeoTileFetcherKVX.h"

#include "KVXLoggingCategory.h"
#include "MapProvider.h"
#include "QGeoTiledMapReplyKVX.h"
#include "UrlFactory.h"

KVX_LOGGING_CATEGORY(QGeoTileFetcherKVXLog, "kvx.qtlocationplugin.qgeotilefetcherkvx")

QGeoTileFetcherKVX::QGeoTileFetcherKVX(QNetworkAccessManager* networkManager, const QVariantMap&, QObject* parent)
    : QGeoTileFetcher(parent)
    , _networkManager(networkManager)
{
    Q_ASSERT(_networkManager);
}

QGeoTileFetcherKVX::~QGeoTileFetcherKVX() = default;

bool QGeoTileFetcherKVX::initialized() const
{
    // The pointer is const and set in the constructor, so this answer, and fetchingEnabled() with
    // it, stays the same for the object's life.
    return _networkManager;
}

bool QGeoTileFetcherKVX::fetchingEnabled() const
{
    return initialized();
}

void QGeoTileFetcherKVX::timerEvent(QTimerEvent* event)
{
    QGeoTileFetcher::timerEvent(event);
}

QNetworkRequest QGeoTileFetcherKVX::tileNetworkRequest(int mapId, int x, int y, int zoom)
{
    const UrlFactory::SharedMapProvider provider = UrlFactory::getMapProviderFromQtMapId(mapId);
    QNetworkRequest request;
    if (!provider) {
        // A default-built request has an empty URL, the same sign of "no tile" that getTileImage()
        // tests for.
        return request;
    }
    request.setUrl(provider->tileUrl(x, y, zoom));
    request.setRawHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("*/*"));
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(userAgent));
    const QByteArray referrer = provider->referrer().toUtf8();
    if (!referrer.isEmpty()) {
        // The servers expect this spelling, not the standard "Referer".
        request.setRawHeader(QByteArrayLiteral("Referrer"), referrer);
    }
    const QByteArray token = provider->userToken();
    if (!token.isEmpty()) {
        request.setRawHeader(QByteArrayLiteral("User-Token"), token);
    }
    // PreferCache accepts a stale copy from the manager's disk cache and goes to the network only
    // when there is none.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::BackgroundRequestAttribute, true);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, true);
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, false);
    request.setPriority(QNetworkRequest::NormalPriority);
    // When no bytes move for 10 seconds, Qt aborts the transfer, and the reply sees
    // OperationCanceledError.
    request.setTransferTimeout(transferTimeoutMs);
    return request;
}

KVXLocation::QGeoTiledMapReply* QGeoTileFetcherKVX::getTileImage(const KVXLocation::QGeoTileAddress& spec)
{
    if (!UrlFactory::getMapProviderFromQtMapId(spec.mapId())) {
        return nullptr;
    }
    const QNetworkRequest request = tileNetworkRequest(spec.mapId(), spec.x(), spec.y(), spec.zoom());
    if (request.url().isEmpty()) {
        return nullptr;
    }
    return new QGeoTiledMapReplyKVX(_networkManager, request, spec);
}

void QGeoTileFetcherKVX::handleReply(KVXLocation::QGeoTiledMapReply* reply, const KVXLocation::QGeoTileAddress& spec)
{
    QGeoTileFetcher::handleReply(reply, spec);
}
