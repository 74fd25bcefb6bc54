/*
 * Stands between the maps and the fetcher, counting in _waiting how many maps want each tile. The
 * first request for an uncached tile starts a fetch and the last withdrawal cancels it. A result
 * clears the count and goes out to the maps by signal.
 */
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
    // Deleting the old fetcher also drops its connections to this engine.
    delete _fetcher;
    _fetcher = fetcher;
    if (!_fetcher) {
        return;
    }
    _fetcher->setParent(this);
    connect(_fetcher, &QGeoTileFetcher::tileFinished, this, &QGeoTiledMappingManagerEngine::_tileFinished);
    connect(_fetcher, &QGeoTileFetcher::tileError, this, &QGeoTiledMappingManagerEngine::_tileError);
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
    QSet<QGeoTileAddress> toCancel;
    for (const QGeoTileAddress& spec : unwanted) {
        const auto it = _waiting.find(spec);
        // With two maps waiting, the first withdrawal takes the count from 2 to 1 and the fetch
        // goes on; the second reaches 0 and cancels it. find() adds no entry for a tile that was
        // already answered.
        if (it != _waiting.end() && --it.value() == 0) {
            _waiting.erase(it);
            toCancel.insert(spec);
        }
    }
    QSet<QGeoTileAddress> toFetch;
    for (const QGeoTileAddress& spec : wanted) {
        if (_cache && _cache->contains(spec)) {
            continue;
        }
        // A new entry starts at 0, so just the first map to ask triggers the fetch.
        if (_waiting[spec]++ == 0) {
            toFetch.insert(spec);
        }
    }
    if (_fetcher) {
        _fetcher->updateTileRequests(toFetch, toCancel);
    }
}

void QGeoTiledMappingManagerEngine::_tileFinished(
    const QGeoTileAddress& spec, const QByteArray& bytes, const QString& format)
{
    // One result answers every waiting map, so the whole count goes, and before the signal, so
    // that a slot can ask for the tile again.
    _waiting.remove(spec);
    if (_cache) {
        // Stored before tileReady, so a slot can already find it in the cache.
        _cache->insert(spec, bytes, format);
    }
    emit tileReady(spec, bytes, format);
}

void QGeoTiledMappingManagerEngine::_tileError(const QGeoTileAddress& spec, const QString& errorString)
{
    _waiting.remove(spec);
    emit tileFailed(spec, errorString);
}

} // namespace KVXLocation
