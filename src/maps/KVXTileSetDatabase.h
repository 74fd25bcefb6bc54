#pragma once

// The statements of the offline tile sets on the tile cache's connection: list the sets with their
// counts, create a set with its download list, hand out and record tiles to download, link an
// arrived tile to every set that covers it, delete and rename. Text values go in as bound
// parameters; only numbers are formatted into statements.
//
// Threading: the cache worker's thread, on the connection it opened.

#include "KVXTile.h"
#include "KVXTileCacheDatabase.h"
#include "KVXTileSetRecord.h"

#include <QtCore/QList>
#include <QtCore/QQueue>

class KVXSqliteConnection;

class KVXTileSetDatabase
{
public:
    enum CreateResult { Created, SetNotAdded, ListNotAdded };

    explicit KVXTileSetDatabase(KVXTileCacheDatabase& cache);

    // Default set first, then by name; false when the query failed. Counts of the default set come
    // from the cache totals given.
    bool fetchSets(QList<KVXTileSetRecord>& sets, const KVXTileCacheDatabase::Totals& totals);
    // Stores the set (its id and counts are filled in) and lists its tiles that are not cached.
    CreateResult createSet(KVXTileSetRecord& record, const KVXTileCacheDatabase::Totals& totals);
    // Up to count pending tiles of the set, each marked running.
    QQueue<KVXTile> downloadList(quint64 setId, int count);
    // The hash "*" puts every failed tile of the set back to pending.
    void updateDownloadState(quint64 setId, int state, const QString& hash);
    // Tiles still marked running when the cache is opened were in flight in an earlier run.
    void resetRunningDownloads();
    // One transaction: the tiles of this set alone, its download list (handed over first to the
    // sets that cover those tiles), its row and its links. False (nothing changed) on failure.
    bool deleteSet(quint64 setId);
    bool renameSet(quint64 setId, const QString& newName);
    // Links a stored tile to every other set whose area and zoom range hold it; the number linked.
    int linkWaitingSets(const QString& hash, quint64 savedForSet);

    void computeSetTotals(KVXTileSetRecord& record, const KVXTileCacheDatabase::Totals& totals);

    // The tiles of set %1 that no other set holds.
    static QString uniqueTilesOf(quint64 setId);

private:
    bool _deleteSetStatements(quint64 setId);
    void _handOverDownloads(quint64 setId);

    KVXTileCacheDatabase& _cache;
    KVXSqliteConnection& _db;
};
