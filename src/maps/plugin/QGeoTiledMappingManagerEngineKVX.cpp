/*
 * Sets up the mapping engine in its constructor: camera limits, one map type per listed provider,
 * the memory tile cache, the tile database and finally the fetcher. The map id given to each map
 * type is the number by which the fetcher and its replies find the provider again. The database is
 * initialised before the fetcher exists, because each reply begins with a lookup through
 * KVXMapEngine.
 */
#include "QGeoTiledMappingManagerEngineKVX.h"

#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "KVXMapEngine.h"
#include "MapProvider.h"
#include "QGeoFileTileCacheKVX.h"
#include "QGeoTileFetcherKVX.h"
#include "QGeoTiledMapKVX.h"
#include "UrlFactory.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkDiskCache>
#include <QtNetwork/QNetworkProxy>

#include <mutex>

KVX_LOGGING_CATEGORY(QGeoTiledMappingManagerEngineKVXLog, "kvx.qtlocationplugin.qgeotiledmappingmanagerengine")
KVX_LOGGING_CATEGORY(QGeoTiledMapKVXLog, "kvx.qtlocationplugin.qgeotiledmapkvx")

namespace {

// With 256-pixel tiles the world is 1024 pixels wide at zoom 2 and 2147483648 at zoom 23. Equal
// minimum and maximum values pin the tilt to 0 and the field of view to 45 degrees.
KVXLocation::QGeoCameraCapabilities pluginCameraCapabilities()
{
    KVXLocation::QGeoCameraCapabilities capabilities;
    capabilities.setTileSize(256);
    capabilities.setMinimumZoomLevel(2);
    capabilities.setMaximumZoomLevel(23);
    capabilities.setSupportsBearing(true);
    capabilities.setSupportsRolling(false);
    capabilities.setSupportsTilting(false);
    capabilities.setMinimumTilt(0);
    capabilities.setMaximumTilt(0);
    capabilities.setMinimumFieldOfView(45);
    capabilities.setMaximumFieldOfView(45);
    capabilities.setOverzoomEnabled(true);
    return capabilities;
}

} // namespace

QGeoTiledMappingManagerEngineKVX::QGeoTiledMappingManagerEngineKVX(const QVariantMap& parameters,
    KVXLocation::QGeoServiceProvider::Error* error, QString* errorString, QNetworkAccessManager* networkManager,
    QObject* parent)
    : QGeoTiledMappingManagerEngine(parent)
    , _networkManager(networkManager)
{
    // The language chosen in the General settings (the application's, not the system's), so map labels
    // follow it.
    setLocale(KVXAppServices::locale());
    const KVXLocation::QGeoCameraCapabilities capabilities = pluginCameraCapabilities();
    setCameraCapabilities(capabilities);
    setTileVersion(1);
    setTileSize(QSize(256, 256));

    QList<KVXLocation::QGeoMapType> mapTypes;
    // Each provider gets the same capabilities, so the zoom range offered here is the plug-in's
    // and not the provider's own.
    for (const UrlFactory::SharedMapProvider& provider : UrlFactory::providers()) {
        mapTypes.append(KVXLocation::QGeoMapType(provider->mapStyle(), provider->providerType(),
            provider->providerType(), false, false, provider->mapId(), QLatin1String(pluginName), capabilities));
    }
    setSupportedMapTypes(mapTypes);
    setCacheHint(AllCaches);
    setTileCache(new QGeoFileTileCacheKVX(parameters));

    initCacheDatabase();

    // A manager that was handed in may serve other users and is left as it is; proxy, timeout and
    // disk cache are set only on one created here. The fetcher puts the same timeout on each
    // request, so tiles have it in both cases.
    if (!_networkManager) {
        _networkManager = new QNetworkAccessManager(this);
        QNetworkProxy proxy = _networkManager->proxy();
        proxy.setType(QNetworkProxy::DefaultProxy);
        _networkManager->setProxy(proxy);
        _networkManager->setTransferTimeout(QGeoTileFetcherKVX::transferTimeoutMs);
        // Without a cache root there is no disk cache: "/Downloads" would be at the file system's top.
        if (!QGeoFileTileCacheKVX::cachePath().isEmpty()) {
            auto* const diskCache = new QNetworkDiskCache(this);
            diskCache->setCacheDirectory(QGeoFileTileCacheKVX::cachePath() + QStringLiteral("/Downloads"));
            // 50 MiB, or 52428800 bytes. This cache holds HTTP responses and is separate from the
            // tile database.
            diskCache->setMaximumCacheSize(50 * 1024 * 1024);
            _networkManager->setCache(diskCache);
        }
    }
    // Comes after the block above because the fetcher keeps the pointer as a constant and asserts
    // that it is not null.
    setTileFetcher(new QGeoTileFetcherKVX(_networkManager, parameters, this));

    if (error) {
        *error = KVXLocation::QGeoServiceProvider::NoError;
    }
    if (errorString) {
        errorString->clear();
    }
}

QGeoTiledMappingManagerEngineKVX::~QGeoTiledMappingManagerEngineKVX() = default;

KVXLocation::QGeoTiledMap* QGeoTiledMappingManagerEngineKVX::createMap()
{
    // The engine is also the map's QObject parent, so a map that still exists is destroyed with
    // it.
    auto* const map = new QGeoTiledMapKVX(this, this);
    map->setPrefetchStyle(_prefetchStyle);
    return map;
}

void QGeoTiledMappingManagerEngineKVX::initCacheDatabase()
{
    // The flag is shared by all engines in the process: the first one built opens the database,
    // and later ones skip the step.
    static std::once_flag databaseOnce;
    std::call_once(
        databaseOnce, [] { KVXMapEngine::instance()->initDatabase(QGeoFileTileCacheKVX::databaseFilePath()); });
}
