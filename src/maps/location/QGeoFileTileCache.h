#pragma once

// The tiles a map has loaded, kept in memory and evicted least recently used first once their bytes
// exceed the memory limit. There is no disk side: tiles persist in the SQLite tile cache.
//
// Threading: GUI thread.

#include "QGeoTileAddress.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <list>
#include <optional>

namespace KVXLocation {

class QGeoFileTileCache : public QObject
{
    Q_OBJECT

public:
    enum CostStrategy {
        Unitary,
        ByteSize,
    };

    struct Tile {
        QByteArray bytes;
        QString format;
    };

    explicit QGeoFileTileCache(const QString& directory = QString(), QObject* parent = nullptr);
    ~QGeoFileTileCache() override;

    void insert(const QGeoTileAddress& spec, const QByteArray& bytes, const QString& format);
    // Marks the tile as recently used.
    std::optional<Tile> get(const QGeoTileAddress& spec);
    bool contains(const QGeoTileAddress& spec) const { return _index.contains(spec); }
    void clear();

    int maxMemoryUsage() const { return _maxMemoryUsage; }
    void setMaxMemoryUsage(int bytes);
    int memoryUsage() const { return int(_memoryUsage); }
    int maxDiskUsage() const { return _maxDiskUsage; }
    void setMaxDiskUsage(int bytes) { _maxDiskUsage = bytes; }
    int minTextureUsage() const { return _minTextureUsage; }
    void setMinTextureUsage(int bytes) { _minTextureUsage = bytes; }
    int extraTextureUsage() const { return _extraTextureUsage; }
    void setExtraTextureUsage(int bytes) { _extraTextureUsage = bytes; }
    CostStrategy costStrategyMemory() const { return _costMemory; }
    void setCostStrategyMemory(CostStrategy strategy) { _costMemory = strategy; }
    CostStrategy costStrategyDisk() const { return _costDisk; }
    void setCostStrategyDisk(CostStrategy strategy) { _costDisk = strategy; }
    CostStrategy costStrategyTexture() const { return _costTexture; }
    void setCostStrategyTexture(CostStrategy strategy) { _costTexture = strategy; }
    const QString& directory() const { return _directory; }

protected:
    void setDirectory(const QString& directory) { _directory = directory; }

private:
    struct Entry {
        QGeoTileAddress spec;
        Tile tile;
    };
    void _evict();

    std::list<Entry> _entries; // most recently used first
    QHash<QGeoTileAddress, std::list<Entry>::iterator> _index;
    qint64 _memoryUsage = 0;
    int _maxMemoryUsage = 3 * 1024 * 1024;
    int _maxDiskUsage = 0;
    int _minTextureUsage = 0;
    int _extraTextureUsage = 0;
    CostStrategy _costMemory = ByteSize;
    CostStrategy _costDisk = ByteSize;
    CostStrategy _costTexture = ByteSize;
    QString _directory;
};

} // namespace KVXLocation
