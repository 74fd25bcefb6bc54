#pragma once

// The mapping engine's in-memory tile cache, sized from the parameters or the Maps settings, with no
// disk side (tiles persist in the SQLite tile cache). It also settles, once per process, the cache
// directory and the tile database path (removing the directories of older releases, with one
// message to the operator), and offers the static saves through which replies and offline downloads
// store tiles.
//
// Threading: GUI thread; the one-time set-up is guarded.

#include "QGeoFileTileCache.h"

#include <QtCore/QVariantMap>

class QGeoFileTileCacheKVX : public KVXLocation::QGeoFileTileCache
{
    Q_OBJECT

public:
    explicit QGeoFileTileCacheKVX(const QVariantMap& parameters, QObject* parent = nullptr);
    ~QGeoFileTileCacheKVX() override;

    static void cacheTile(const QString& type, int x, int y, int zoom, const QByteArray& image, const QString& format,
        qint64 set = -1);
    static void cacheTile(
        const QString& type, const QString& hash, const QByteArray& image, const QString& format, qint64 set = -1);

    static quint32 maxDiskCacheSetting();
    // Bytes: the parameter "mapping.cache.memory.size", else the setting; within 1 MiB to 1 GiB.
    static quint32 memoryLimit(const QVariantMap& parameters);

    static QString cachePath();
    static QString databaseFilePath();

    // Removes a directory with everything in it; symbolic links are removed themselves, never
    // followed. A missing directory is left alone (true).
    static bool wipeDirectory(const QString& path);

private:
    static QString _providerDirectory(const QVariantMap& parameters);
};
