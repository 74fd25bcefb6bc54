#pragma once

// Fixtures of the map plug-in and map view tests: the process-wide map engine on a cache file of
// the test's own, the providers' servers pointed at a local HTTP responder, a network that is up
// or down on demand, and tiles as the responder serves them.

#include "KVXDeviceInfo.h"
#include "MapProviderServers.h"
#include "TestHttpServer.h"
#include "TileCacheTestFixture.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>

#include <optional>

namespace MapsTest {

struct MapViewProcess {
    QTemporaryDir cacheDir;
    bool online = true;
    // When set, what the system reports instead of online (Online) or not (Disconnected).
    std::optional<QNetworkInformation::Reachability> reachability;
};

inline MapViewProcess& mapViewProcess()
{
    static MapViewProcess process;
    return process;
}

// Once per process, after initProcess: the engine opens a cache file of the test's own, and the
// network's reachability is the test's to decide.
inline bool initMapEngine()
{
    MapViewProcess& process = mapViewProcess();
    KVXDeviceInfo::setReachabilityProvider([&process] {
        if (process.reachability) {
            return *process.reachability;
        }
        return process.online ? QNetworkInformation::Reachability::Online
                              : QNetworkInformation::Reachability::Disconnected;
    });
    QSettings().setValue(QLatin1String(KVXCacheWorker::bingNoTileDoneKey), true);
    return initDatabase(*KVXMapEngine::instance(), process.cacheDir.filePath(QStringLiteral("kvxMapCache.db")));
}

inline void pointServersAt(const TestHttpServer& server)
{
    for (int family = 0; family < MapProviderServers::ServerCount; family++) {
        MapProviderServers::setBaseUrl(MapProviderServers::Server(family), server.url(QString()));
    }
}

inline void restoreServers()
{
    for (int family = 0; family < MapProviderServers::ServerCount; family++) {
        MapProviderServers::setBaseUrl(MapProviderServers::Server(family), QString());
    }
}

inline QByteArray solidPng(const QColor& color, int size = 256)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace MapsTest
