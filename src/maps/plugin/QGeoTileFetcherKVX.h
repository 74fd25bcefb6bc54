#pragma once

// Turns a tile request into a reply of the system's own (cache first, then the provider's server),
// and forms every tile's HTTP request (also for offline downloads and terrain tiles).
//
// Threading: GUI thread.

#include "QGeoTileFetcher.h"

#include <QtCore/QVariantMap>
#include <QtNetwork/QNetworkRequest>

class QNetworkAccessManager;

class QGeoTileFetcherKVX : public KVXLocation::QGeoTileFetcher
{
    Q_OBJECT

public:
    static constexpr int transferTimeoutMs = 10000;
    static constexpr const char* userAgent
        = "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:100.0) Gecko/20100101 Firefox/112.0";

    // The network manager must not be null; the engine is the parent.
    QGeoTileFetcherKVX(QNetworkAccessManager* networkManager, const QVariantMap& parameters, QObject* parent);
    ~QGeoTileFetcherKVX() override;

    // The request for a tile of a listed provider; its URL is empty where the provider has no tile.
    static QNetworkRequest tileNetworkRequest(int mapId, int x, int y, int zoom);

protected:
    bool initialized() const override;
    bool fetchingEnabled() const override;
    KVXLocation::QGeoTiledMapReply* getTileImage(const KVXLocation::QGeoTileAddress& spec) override;
    void handleReply(KVXLocation::QGeoTiledMapReply* reply, const KVXLocation::QGeoTileAddress& spec) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QNetworkAccessManager* const _networkManager; // not owned
};
