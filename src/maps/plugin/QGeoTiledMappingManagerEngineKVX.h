#pragma once

// The "Korvane" plug-in's mapping engine: one map type per tile provider, the camera capabilities,
// the memory tile cache and the fetcher; the first engine of the process opens the tile database.
//
// Threading: GUI thread.

#include "QGeoServiceProvider.h"
#include "QGeoTiledMap.h"
#include "QGeoTiledMappingManagerEngine.h"

#include <QtCore/QVariantMap>

class QNetworkAccessManager;

class QGeoTiledMappingManagerEngineKVX : public KVXLocation::QGeoTiledMappingManagerEngine
{
    Q_OBJECT

public:
    // Opens the tile cache file once per process (the first map engine, or the offline map manager).
    static void initCacheDatabase();

    static constexpr const char* pluginName = "Korvane";

    // networkManager: the QML engine's, used as it is; null makes one of the engine's own.
    QGeoTiledMappingManagerEngineKVX(const QVariantMap& parameters, KVXLocation::QGeoServiceProvider::Error* error,
        QString* errorString, QNetworkAccessManager* networkManager = nullptr, QObject* parent = nullptr);
    ~QGeoTiledMappingManagerEngineKVX() override;

    KVXLocation::QGeoTiledMap* createMap() override;
    QNetworkAccessManager* networkManager() const { return _networkManager; }

private:
    QNetworkAccessManager* _networkManager = nullptr; // the QML engine's, or a child
    KVXLocation::QGeoTiledMap::PrefetchStyle _prefetchStyle = KVXLocation::QGeoTiledMap::PrefetchTwoNeighbourLayers;
};
