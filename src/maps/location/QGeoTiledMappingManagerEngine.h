#pragma once

// A tiled mapping engine: the map types it offers, its camera capabilities, and the tile fetcher
// and tile cache it owns. Maps ask it for tiles; a tile is answered from the cache when there, else
// fetched, stored in the cache and announced with tileReady. Several maps share one engine (the
// fly and plan views' maps): a fetch is cancelled only when no map wants the tile any more.
//
// Threading: GUI thread.

#include "QGeoCameraCapabilities.h"
#include "QGeoMapType.h"
#include "QGeoTileAddress.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QSize>

namespace KVXLocation {

class QGeoFileTileCache;
class QGeoTileFetcher;
class QGeoTiledMap;

class QGeoTiledMappingManagerEngine : public QObject
{
    Q_OBJECT

public:
    enum CacheArea {
        DiskCache = 0x01,
        MemoryCache = 0x02,
        AllCaches = 0xFF,
    };

    explicit QGeoTiledMappingManagerEngine(QObject* parent = nullptr);
    ~QGeoTiledMappingManagerEngine() override;

    virtual QGeoTiledMap* createMap() = 0;

    const QList<QGeoMapType>& supportedMapTypes() const { return _mapTypes; }
    const QGeoCameraCapabilities& cameraCapabilities() const { return _cameraCapabilities; }
    QGeoTileFetcher* tileFetcher() const { return _fetcher; }
    QGeoFileTileCache* tileCache() const { return _cache; }
    int cacheHint() const { return _cacheHint; }
    QSize tileSize() const { return _tileSize; }
    int tileVersion() const { return _tileVersion; }
    const QLocale& locale() const { return _locale; }

    // The map asks for the tiles it now shows and no longer shows; each map asks for a tile once
    // and gives it up once (or not, once it was ready or failed).
    void updateTileRequests(const QSet<QGeoTileAddress>& wanted, const QSet<QGeoTileAddress>& unwanted);

signals:
    void tileReady(const KVXLocation::QGeoTileAddress& spec, const QByteArray& bytes, const QString& format);
    void tileFailed(const KVXLocation::QGeoTileAddress& spec, const QString& errorString);

protected:
    void setSupportedMapTypes(const QList<QGeoMapType>& mapTypes) { _mapTypes = mapTypes; }
    void setCameraCapabilities(const QGeoCameraCapabilities& capabilities) { _cameraCapabilities = capabilities; }
    // Takes the fetcher and the cache as children.
    void setTileFetcher(QGeoTileFetcher* fetcher);
    void setTileCache(QGeoFileTileCache* cache);
    void setCacheHint(int hint) { _cacheHint = hint; }
    void setTileSize(const QSize& size) { _tileSize = size; }
    void setTileVersion(int version) { _tileVersion = version; }
    void setLocale(const QLocale& locale) { _locale = locale; }

private:
    void _tileFinished(const QGeoTileAddress& spec, const QByteArray& bytes, const QString& format);
    void _tileError(const QGeoTileAddress& spec, const QString& errorString);

    QList<QGeoMapType> _mapTypes;
    QGeoCameraCapabilities _cameraCapabilities;
    QGeoTileFetcher* _fetcher = nullptr; // child
    QGeoFileTileCache* _cache = nullptr; // child
    int _cacheHint = AllCaches;
    QSize _tileSize { 256, 256 };
    int _tileVersion = -1;
    QLocale _locale;
    // How many maps wait for each tile being fetched.
    QHash<QGeoTileAddress, int> _waiting;
};

} // namespace KVXLocation
