#pragma once

// Export of tile sets into a file of their own with the cache's tables, and import of such a file:
// merged into the cache set by set, or checked and then put in place of the cache file. A file to
// import comes from elsewhere, so it is opened with trusted_schema off and must be a sound SQLite
// file with the cache's tables, without triggers or views, whose terrain tiles read.
//
// Threading: the cache worker's thread; the second connection (the file exported to or imported)
// lives only within one call.

#include "KVXTileCacheDatabase.h"
#include "KVXTileSetRecord.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>

class KVXSqliteConnection;
class KVXSqliteStatement;

class KVXTileSetExchange
{
public:
    using Progress = std::function<void(int percentage)>;

    KVXTileSetExchange(KVXTileCacheDatabase& cache, const QString& cachePath);

    // Each returns the error text, empty on success.
    QString exportSets(const QList<KVXTileSetRecord>& sets, const QString& path, const Progress& progress);
    QString mergeImport(const QString& path, const Progress& progress);
    // The checked copy of the file that is to replace the cache, with the default set added; the
    // caller puts it in place. Empty error: copyPath holds it.
    QString prepareReplacement(const QString& path, const QString& copyPath);

    // True when the path names the cache file itself.
    bool isCachePath(const QString& path) const;
    // The reason an opened import file is refused; empty when it is sound.
    static QString checkImportFile(KVXSqliteConnection& db);

private:
    bool _exportSet(KVXSqliteConnection& target, const KVXTileSetRecord& set, quint32 tileCount, quint32& currentCount,
        const Progress& progress, QString& error);
    quint64 _findSetId(const QString& name);
    QString _freeName(const QString& name);
    bool _mergeSet(KVXSqliteConnection& source, const KVXSqliteStatement& row, quint32& tileCount,
        quint32& currentCount, int& lastProgress, const Progress& progress, QString& error);

    KVXTileCacheDatabase& _cache;
    KVXSqliteConnection& _db;
    const QString _cachePath;
};
