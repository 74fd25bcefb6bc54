/*
 * Keeps tiles in a list ordered by use and finds them through a hash of list iterators. The list,
 * the hash and the byte count must change together: insert, clear and eviction update all three,
 * while a lookup just reorders the list.
 */
#include "QGeoFileTileCache.h"

namespace KVXLocation {

QGeoFileTileCache::QGeoFileTileCache(const QString& directory, QObject* parent)
    : QObject(parent)
    , _directory(directory)
{
}

QGeoFileTileCache::~QGeoFileTileCache() = default;

void QGeoFileTileCache::insert(const QGeoTileAddress& spec, const QByteArray& bytes, const QString& format)
{
    // A tile already present is taken out first, so its old bytes are not counted twice: replacing
    // 40 bytes with 50 raises the usage by 10.
    const auto existing = _index.find(spec);
    if (existing != _index.end()) {
        _memoryUsage -= existing.value()->tile.bytes.size();
        _entries.erase(existing.value());
        _index.erase(existing);
    }
    _entries.push_front({ spec, { bytes, format } });
    _index.insert(spec, _entries.begin());
    _memoryUsage += bytes.size();
    _evict();
}

std::optional<QGeoFileTileCache::Tile> QGeoFileTileCache::get(const QGeoTileAddress& spec)
{
    const auto it = _index.find(spec);
    if (it == _index.end()) {
        return std::nullopt;
    }
    // Splicing moves the node without invalidating its iterator, so _index needs no update.
    _entries.splice(_entries.begin(), _entries, it.value());
    return _entries.front().tile;
}

void QGeoFileTileCache::clear()
{
    _entries.clear();
    _index.clear();
    _memoryUsage = 0;
}

void QGeoFileTileCache::setMaxMemoryUsage(int bytes)
{
    _maxMemoryUsage = bytes;
    _evict();
}

void QGeoFileTileCache::_evict()
{
    // The newest tile always stays, even when it alone is over the limit.
    while (_memoryUsage > _maxMemoryUsage && _entries.size() > 1) {
        // This is a reference into the list, so its size and address must be used before pop_back
        // destroys the entry. With a limit of 100 and tiles of 60 (oldest) and 50, usage 110 drops
        // to 50.
        const Entry& oldest = _entries.back();
        _memoryUsage -= oldest.tile.bytes.size();
        _index.remove(oldest.spec);
        _entries.pop_back();
    }
}

} // namespace KVXLocation
