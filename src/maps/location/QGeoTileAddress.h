#pragma once

// The address of one map tile: plug-in, map id, zoom, column, row and tile version. Hashable, so the
// fetcher and the caches key their tables by it.

#include <QtCore/QHashFunctions>
#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <tuple>

namespace KVXLocation {

class QGeoTileAddress
{
public:
    QGeoTileAddress() = default;
    QGeoTileAddress(const QString& plugin, int mapId, int zoom, int x, int y, int version = -1)
        : _plugin(plugin)
        , _mapId(mapId)
        , _zoom(zoom)
        , _x(x)
        , _y(y)
        , _version(version)
    {
    }

    const QString& plugin() const { return _plugin; }
    int mapId() const { return _mapId; }
    int zoom() const { return _zoom; }
    int x() const { return _x; }
    int y() const { return _y; }
    int version() const { return _version; }

    bool operator==(const QGeoTileAddress& other) const { return _key() == other._key(); }
    bool operator!=(const QGeoTileAddress& other) const { return !(*this == other); }
    bool operator<(const QGeoTileAddress& other) const { return _key() < other._key(); }

private:
    std::tuple<const QString&, int, int, int, int, int> _key() const
    {
        return std::tie(_plugin, _mapId, _zoom, _x, _y, _version);
    }

    QString _plugin;
    int _mapId = 0;
    int _zoom = -1;
    int _x = -1;
    int _y = -1;
    int _version = -1;
};

inline size_t qHash(const QGeoTileAddress& spec, size_t seed = 0)
{
    return qHashMulti(seed, spec.plugin(), spec.mapId(), spec.zoom(), spec.x(), spec.y(), spec.version());
}

} // namespace KVXLocation

Q_DECLARE_METATYPE(KVXLocation::QGeoTileAddress)
