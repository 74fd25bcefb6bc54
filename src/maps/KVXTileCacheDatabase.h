#pragma once

// The tile cache file's SQL: the connection, the five schema statements with the default set, and
// the statements of the single-tile and whole-cache tasks. Text values (tile keys, names) always go
// in as bound parameters; only numbers are formatted into statements.
//
// Threading: used only on the thread that opened it (the cache worker); its connection is opened
// for one thread.

#include "KVXSqliteConnection.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>

class KVXCacheTile;
class KVXSqliteStatement;
class KVXTileBufferPool;

class KVXTileCacheDatabase
{
public:
    struct Totals {
        quint32 totalCount = 0;
        quint64 totalSize = 0;
        quint32 defaultCount = 0;
        quint64 defaultSize = 0;
    };

    static constexpr const char* defaultSetName = "Default Tile Set";
    static constexpr int maxPruneTiles = 128;

    KVXTileCacheDatabase();
    ~KVXTileCacheDatabase();

    // Opens the cache file in write-ahead logging.
    bool open(const QString& path);
    // Another file (export or import), in its own journal mode.
    bool openFile(const QString& path, bool readOnly = false);
    // Finalizes the statements and closes the connection.
    void close();
    QString lastError() const;
    // The connection, for the tile-set statements that share it; statements on it fail while it
    // is closed.
    KVXSqliteConnection& connection() { return _connection; }

    // The five statements, then (with the default set) the "Default Tile Set" row, then the extra
    // indexes. False when a statement failed; the reason is logged.
    bool createSchema(bool withDefaultSet);

    // The default set's setID, looked up once and remembered; 1 when the lookup fails.
    quint64 defaultSetId();
    void forgetDefaultSetId() { _defaultSetId = 0; }

    enum SaveResult {
        TileAdded, // a new row, linked to its set
        TileLinked, // stored already, and now linked to the requested set as well
        TileUnchanged, // stored already and linked to that set, or the save failed
    };
    struct SavedTile {
        SaveResult result = TileUnchanged;
        // +1 when the stored tile now belongs to the default set alone and did not before, -1 when
        // it did and no longer does; size: its stored byte length then.
        int defaultChange = 0;
        quint64 size = 0;
    };
    SavedTile saveTile(const KVXCacheTile& tile);
    // Null when the tile is not stored. With buffers, the tile's bytes go into one of theirs that
    // fits.
    std::unique_ptr<KVXCacheTile> fetchTile(const QString& hash, KVXTileBufferPool* buffers = nullptr);
    // False when the selection failed (no pruned signal then). removed: count and bytes deleted.
    bool prune(quint64 amount, Totals* removed = nullptr);
    // Drops the tables and makes them again; the result of the new schema.
    bool reset();
    // False when either query failed; totals keeps what the other gave.
    bool computeTotals(Totals& totals);
    // Deletes tiles byte-equal to the placeholder a tile server sends for tiles it lacks.
    void deleteTilesEqualTo(const QByteArray& placeholder);

    // One transaction around several saves, so that they share one commit.
    bool beginTransaction();
    bool commitTransaction();

private:
    bool _exec(const char* statement, const char* what);
    bool _insertDefaultSet();
    bool _linkTile(qint64 tileId, quint64 setId);
    // The statements every save and fetch runs, prepared once per connection.
    KVXSqliteStatement& _prepared(std::unique_ptr<KVXSqliteStatement>& query, const char* statement);
    void _dropPrepared();

    KVXSqliteConnection _connection;
    std::unique_ptr<KVXSqliteStatement> _insertTileQuery;
    std::unique_ptr<KVXSqliteStatement> _linkTileQuery;
    std::unique_ptr<KVXSqliteStatement> _fetchTileQuery;
    std::unique_ptr<KVXSqliteStatement> _findTileQuery;
    std::unique_ptr<KVXSqliteStatement> _tileSetsQuery;
    std::unique_ptr<KVXSqliteStatement> _unprepared; // the last statement that did not prepare
    quint64 _defaultSetId = 0; // 0: not looked up (SQLite row ids start at 1)
};
