#pragma once

// The answer to one tile request: the SQLite tile cache first (a fetch task on the cache worker),
// the provider's server on a miss. The body is checked (status, empty, the Bing placeholder),
// elevation data becomes the binary terrain tile, the format comes from the bytes, and the tile is
// stored back. Every failure carries the no-tile image, format "png", cached false.
//
// Texts kept or logged never carry a URL's credentials: error texts are redacted first.
//
// Threading: GUI thread; the cache answers arrive queued from the worker.

#include "QGeoTiledMapReply.h"

#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QSslError>

#include <functional>

class KVXCacheTile;
class KVXMapTask;
class MapProvider;
class QNetworkAccessManager;

class QGeoTiledMapReplyKVX : public KVXLocation::QGeoTiledMapReply
{
    Q_OBJECT

public:
    QGeoTiledMapReplyKVX(QNetworkAccessManager* networkManager, const QNetworkRequest& request,
        const KVXLocation::QGeoTileAddress& spec, QObject* parent = nullptr);
    ~QGeoTiledMapReplyKVX() override;

    void abort() override;

    // The most a tile server's body may hold, a terrain carpet included; a larger one is cut off and
    // the tile fails. Real tiles are tens of kilobytes.
    static constexpr qint64 maxTileBodyBytes = qint64(8) * 1024 * 1024;
    // Aborts the reply once its announced or received size passes maxTileBodyBytes; onTooLarge
    // runs first, once.
    static void capBody(QNetworkReply* reply, QObject* context, const std::function<void()>& onTooLarge);

    // The placeholder PNG every failed tile carries.
    static QByteArray noTileImage();
    static QByteArray bingNoTileBytes();
    // The text with the access tokens of tile URLs ("access_token=", "api=", VWorld's path key)
    // replaced by "<redacted>".
    static QString redactCredentials(const QString& text);

    // The checks every downloaded tile passes before it is shown or stored (the map view's and the
    // offline sets'): a body, not the Bing placeholder, a terrain tile for elevation providers, and
    // image bytes whose signature is PNG, JPEG or GIF (a portal's HTML page is no tile).
    enum TileProblem { TileGood, TileEmpty, TileBingPlaceholder, TileTerrainFailed, TileUnknownFormat };
    struct CheckedTile {
        TileProblem problem = TileGood;
        QByteArray body; // the terrain tile for elevation providers
        QString format;
    };
    static CheckedTile checkTile(const MapProvider& provider, QByteArray body);

private slots:
    void _networkReplyFinished();
    void _networkReplyError(QNetworkReply::NetworkError error);
    void _networkReplySslErrors(const QList<QSslError>& errors);
    void _cacheReply(const KVXCacheTile& tile);
    void _cacheError(int type, const QString& errorString);

private:
    void _fail(Error error, const QString& errorString);
    void _errorOccurred(Error error, const QString& errorString);

    QNetworkAccessManager* const _networkManager; // not owned
    QNetworkRequest _request;
    bool _abortRequested = false;
    bool _networkUnavailable = false; // failed without trying: no network
};
