#include "QGeoTiledMappingManagerEngine.h"

#include "QGeoFileTileCache.h"
#include "QGeoTileFetcher.h"

namespace KVXLocation {

QGeoTiledMappingManagerEngine::QGeoTiledMappingManagerEngine(QObject* parent)
    : QObject(parent)
{
}

QGeoTiledMappingManagerEngine::~QGeoTiledMappingManagerEngine() = default;

void QGeoTiledMappingManagerEngine::setTileFetcher(QGeoTileFetcher* fetcher)
{
    delete _fetcher;
    _fetcher = fetcher;
    if (!_fetcher) {
        return;
    }
    _fetcher->setParent(this);
    connect(_fetcher, &QGeoTileFetcher::tileFinished, this, &QGeoTiledMappingManagerEngine::_tileFinished);
    connect(_fetcher, &QGeoTileFetcher::tileError, this, &QGeoTiledMappingManagerEngine::tileFailed);
}

void QGeoTiledMappingManagerEngine::setTileCache(QGeoFileTileCache* cache)
{
    delete _cache;
    _cache = cache;
    if (_cache) {
        _cache->setParent(this);
    }
}

void QGeoTiledMappingManagerEngine::updateTileRequests(
    const QSet<QGeoTileAddress>& wanted, const QSet<QGeoTileAddress>& unwanted)
{
    QSet<QGeoTileAddress> toFetch;
    for (const QGeoTileAddress& spec : wanted) {
        if (_cache && _cache->contains(spec)) {
            continue;
        }
        toFetch.insert(spec);
    }
    if (_fetcher) {
        _fetcher->updateTileRequests(toFetch, unwanted);
    }
}

void QGeoTiledMappingManagerEngine::_tileFinished(
    const QGeoTileAddress& spec, const QByteArray& bytes, const QString& format)
{
    if (_cache) {
        _cache->insert(spec, bytes, format);
    }
    emit tileReady(spec, bytes, format);
}

} // namespace KVXLocation
