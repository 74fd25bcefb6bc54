#include "KVXTileCacheDatabase.h"

#include "KVXCacheTile.h"
#include "KVXLoggingCategory.h"

#include "KVXSqliteStatement.h"
#include "KVXTileBufferPool.h"

#include <QtCore/QDateTime>

KVX_DECLARE_LOGGING_CATEGORY(KVXTileCacheWorkerLog)

namespace {

constexpr const char* createTiles
    = "CREATE TABLE IF NOT EXISTS Tiles (tileID INTEGER PRIMARY KEY NOT NULL, hash TEXT NOT NULL UNIQUE, format TEXT "
      "NOT NULL, tile BLOB NULL, size INTEGER, type INTEGER, date INTEGER DEFAULT 0)";
constexpr const char* createHashIndex = "CREATE INDEX IF NOT EXISTS hash ON Tiles ( hash, size, type ) ";
constexpr const char* createTileSets
    = "CREATE TABLE IF NOT EXISTS TileSets (setID INTEGER PRIMARY KEY NOT NULL, name TEXT NOT NULL UNIQUE, typeStr "
      "TEXT, topleftLat REAL DEFAULT 0.0, topleftLon REAL DEFAULT 0.0, bottomRightLat REAL DEFAULT 0.0, bottomRightLon "
      "REAL DEFAULT 0.0, minZoom INTEGER DEFAULT 3, maxZoom INTEGER DEFAULT 3, type INTEGER DEFAULT -1, numTiles "
      "INTEGER DEFAULT 0, defaultSet INTEGER DEFAULT 0, date INTEGER DEFAULT 0)";
constexpr const char* createSetTiles = "CREATE TABLE IF NOT EXISTS SetTiles (setID INTEGER, tileID INTEGER)";
constexpr const char* createTilesDownload
    = "CREATE TABLE IF NOT EXISTS TilesDownload (setID INTEGER, hash TEXT NOT NULL UNIQUE, type INTEGER, x INTEGER, y "
      "INTEGER, z INTEGER, state INTEGER DEFAULT 0)";

// The membership lookups of pruning and totals walk SetTiles by set and by tile, and pruning takes
// the oldest first; files made before these indexes get them on their next open.
constexpr const char* extraIndexes[] = {
    "CREATE INDEX IF NOT EXISTS SetTilesSetID ON SetTiles ( setID )",
    "CREATE INDEX IF NOT EXISTS SetTilesTileID ON SetTiles ( tileID )",
    "CREATE INDEX IF NOT EXISTS TilesDate ON Tiles ( date )",
};

QString uniqueToSet(quint64 setId)
{
    return QStringLiteral("SELECT A.tileID FROM SetTiles A join SetTiles B on A.tileID = B.tileID WHERE B.setID = %1 "
                          "GROUP by A.tileID HAVING COUNT(A.tileID) = 1")
        .arg(setId);
}

qint64 nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

} // namespace

KVXTileCacheDatabase::KVXTileCacheDatabase() = default;

KVXTileCacheDatabase::~KVXTileCacheDatabase()
{
    close();
}

bool KVXTileCacheDatabase::openFile(const QString& path, bool readOnly)
{
    close();
    return _connection.open(path, readOnly ? KVXSqliteConnection::ReadOnly : KVXSqliteConnection::ReadWrite);
}

bool KVXTileCacheDatabase::open(const QString& path)
{
    if (!openFile(path)) {
        return false;
    }
    // Write-ahead logging with normal syncing keeps the file whole across a crash while each
    // tile's commit costs no sync of its own. A file that takes neither (read-only, or no database
    // at all) still opens: the schema statements that follow say what is wrong with it.
    for (const char* pragma : { "PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL" }) {
        if (!_connection.exec(pragma)) {
            qCDebug(KVXTileCacheWorkerLog) << pragma << "failed:" << _connection.lastError();
        }
    }
    return true;
}

void KVXTileCacheDatabase::close()
{
    // The statements first: a connection with statements left does not close.
    _dropPrepared();
    _connection.close();
}

QString KVXTileCacheDatabase::lastError() const
{
    return _connection.lastError();
}

bool KVXTileCacheDatabase::_exec(const char* statement, const char* what)
{
    if (_connection.exec(statement)) {
        return true;
    }
    if (what) {
        qWarning().noquote() << QStringLiteral("Map Cache SQL error (%1):").arg(QLatin1String(what))
                             << _connection.lastError();
    }
    return false;
}

bool KVXTileCacheDatabase::createSchema(bool withDefaultSet)
{
    if (!_connection.isOpen()) {
        return false;
    }
    if (!_exec(createTiles, "create Tiles db")) {
        return false;
    }
    _exec(createHashIndex, nullptr);
    if (!_exec(createTileSets, "create TileSets db") || !_exec(createSetTiles, "create SetTiles db")
        || !_exec(createTilesDownload, "create TilesDownload db")) {
        return false;
    }
    for (const char* index : extraIndexes) {
        _exec(index, nullptr);
    }
    return !withDefaultSet || _insertDefaultSet();
}

bool KVXTileCacheDatabase::_insertDefaultSet()
{
    const QString name = QLatin1String(defaultSetName);
    KVXSqliteStatement find(_connection, "SELECT name FROM TileSets WHERE name = ?");
    find.bind(0, name);
    if (!find.exec()) {
        qWarning() << "Map Cache SQL error (Looking for default tile set):" << find.lastError();
        return true;
    }
    if (find.next()) {
        return true;
    }
    find.finish();
    KVXSqliteStatement insert(_connection, "INSERT INTO TileSets(name, defaultSet, date) VALUES(?, ?, ?)");
    insert.bind(0, name);
    insert.bind(1, 1);
    insert.bind(2, nowSeconds());
    if (!insert.exec()) {
        qWarning() << "Map Cache SQL error (Creating default tile set):" << insert.lastError();
        return false;
    }
    return true;
}

quint64 KVXTileCacheDatabase::defaultSetId()
{
    if (_defaultSetId) {
        return _defaultSetId;
    }
    KVXSqliteStatement query(_connection, "SELECT setID FROM TileSets WHERE defaultSet = 1");
    if (query.exec() && query.next()) {
        _defaultSetId = quint64(query.int64Value(0));
        return _defaultSetId;
    }
    return 1;
}

KVXSqliteStatement& KVXTileCacheDatabase::_prepared(std::unique_ptr<KVXSqliteStatement>& query, const char* statement)
{
    if (query) {
        return *query;
    }
    auto made = std::make_unique<KVXSqliteStatement>(_connection, statement);
    if (!made->isValid()) {
        // Kept for this one call only: the next call prepares again (the tables may come later).
        _unprepared = std::move(made);
        return *_unprepared;
    }
    query = std::move(made);
    return *query;
}

void KVXTileCacheDatabase::_dropPrepared()
{
    _insertTileQuery.reset();
    _linkTileQuery.reset();
    _fetchTileQuery.reset();
    _findTileQuery.reset();
    _tileSetsQuery.reset();
    _unprepared.reset();
}

bool KVXTileCacheDatabase::_linkTile(qint64 tileId, quint64 setId)
{
    KVXSqliteStatement& query = _prepared(_linkTileQuery, "INSERT INTO SetTiles(tileID, setID) VALUES(?, ?)");
    query.bind(0, tileId);
    query.bind(1, setId);
    const bool ok = query.exec();
    if (!ok) {
        qWarning() << "Map Cache SQL error (add tile into SetTiles):" << query.lastError();
    }
    query.finish();
    return ok;
}

KVXTileCacheDatabase::SavedTile KVXTileCacheDatabase::saveTile(const KVXCacheTile& tile)
{
    const quint64 defaultId = defaultSetId();
    const quint64 setId = tile.set == KVXCacheTile::defaultSet ? defaultId : tile.set;
    KVXSqliteStatement& query = _prepared(
        _insertTileQuery, "INSERT INTO Tiles(hash, format, tile, size, type, date) VALUES(?, ?, ?, ?, ?, ?)");
    query.bind(0, tile.hash);
    query.bind(1, tile.format);
    query.bind(2, tile.image);
    query.bind(3, qint64(tile.image.size()));
    query.bind(4, tile.type);
    query.bind(5, nowSeconds());
    const bool inserted = query.exec();
    const qint64 newTileId = inserted ? _connection.lastInsertId() : 0;
    query.finish();
    SavedTile saved;
    if (inserted) {
        _linkTile(newTileId, setId);
        saved.result = TileAdded;
        saved.defaultChange = setId == defaultId ? 1 : 0;
        saved.size = quint64(tile.image.size());
        return saved;
    }

    // Stored already (the key is unique): the tile still joins the requested set, or an offline set
    // would lack a tile the map view cached and pruning could take it.
    KVXSqliteStatement& existing = _prepared(_findTileQuery, "SELECT tileID, size FROM Tiles WHERE hash = ?");
    existing.bind(0, tile.hash);
    const bool found = existing.exec() && existing.next();
    const qint64 tileId = found ? existing.int64Value(0) : 0;
    saved.size = found ? quint64(existing.int64Value(1)) : 0;
    existing.finish();
    if (!found) {
        return saved;
    }
    QList<quint64> sets;
    KVXSqliteStatement& links = _prepared(_tileSetsQuery, "SELECT setID FROM SetTiles WHERE tileID = ?");
    links.bind(0, tileId);
    if (!links.exec()) {
        return saved;
    }
    while (links.next()) {
        sets.append(quint64(links.int64Value(0)));
    }
    const bool listed = !links.failed();
    links.finish();
    // A list cut short by a failed read might lack the set and link the tile to it twice.
    if (!listed || sets.contains(setId) || !_linkTile(tileId, setId)) {
        return saved;
    }
    saved.result = TileLinked;
    const bool wasDefaultOnly = sets == QList<quint64> { defaultId };
    const bool isDefaultOnly = sets.isEmpty() && setId == defaultId;
    saved.defaultChange = int(isDefaultOnly) - int(wasDefaultOnly);
    return saved;
}

std::unique_ptr<KVXCacheTile> KVXTileCacheDatabase::fetchTile(const QString& hash, KVXTileBufferPool* buffers)
{
    KVXSqliteStatement& query = _prepared(_fetchTileQuery, "SELECT tile, format, type FROM Tiles WHERE hash = ?");
    query.bind(0, hash);
    std::unique_ptr<KVXCacheTile> tile;
    if (query.exec() && query.next()) {
        tile = std::make_unique<KVXCacheTile>(hash, QByteArray(), query.stringValue(1), query.stringValue(2));
        if (buffers) {
            tile->image = buffers->take(query.bytesLength(0));
        }
        query.bytesValue(0, tile->image);
    }
    // Left open, the statement would hold its read snapshot and keep the journal from being folded back.
    query.finish();
    return tile;
}

bool KVXTileCacheDatabase::prune(quint64 amount, Totals* removed)
{
    KVXSqliteStatement query(_connection,
        QStringLiteral("SELECT tileID, size, hash FROM Tiles WHERE tileID IN (%1) ORDER BY DATE ASC LIMIT %2")
            .arg(uniqueToSet(defaultSetId()))
            .arg(maxPruneTiles));
    if (!query.exec()) {
        return false;
    }
    QList<QPair<qint64, qint64>> tiles; // id, size
    qint64 remaining = qint64(amount);
    while (remaining >= 0 && query.next()) {
        tiles.append({ query.int64Value(0), query.int64Value(1) });
        remaining -= query.int64Value(1);
    }
    const bool selected = !query.failed();
    query.finish();
    if (!selected) {
        return false;
    }

    // The membership rows go with their tiles, in one transaction.
    Totals gone;
    if (!tiles.isEmpty() && _connection.transaction()) {
        KVXSqliteStatement removeTile(_connection, "DELETE FROM Tiles WHERE tileID = ?");
        KVXSqliteStatement removeLinks(_connection, "DELETE FROM SetTiles WHERE tileID = ?");
        for (const auto& [tileId, size] : std::as_const(tiles)) {
            removeTile.bind(0, tileId);
            removeLinks.bind(0, tileId);
            if (!removeTile.exec() || !removeLinks.exec()) {
                break;
            }
            gone.totalCount++;
            gone.totalSize += quint64(size);
        }
        if (!_connection.commit()) {
            gone = Totals();
            _connection.rollback();
        }
    }
    if (removed) {
        *removed = gone;
    }
    return true;
}

bool KVXTileCacheDatabase::reset()
{
    // Prepared statements on the tables would keep them from being dropped.
    _dropPrepared();
    for (const char* drop :
        { "DROP TABLE Tiles", "DROP TABLE TileSets", "DROP TABLE SetTiles", "DROP TABLE TilesDownload" }) {
        // A table that is missing already is no failure here: the schema made next says what is.
        _connection.exec(drop);
    }
    forgetDefaultSetId();
    return createSchema(true);
}

bool KVXTileCacheDatabase::computeTotals(Totals& totals)
{
    bool ok = true;
    KVXSqliteStatement all(_connection, "SELECT COUNT(size), SUM(size) FROM Tiles");
    if (all.exec() && all.next()) {
        totals.totalCount = quint32(all.int64Value(0));
        totals.totalSize = quint64(all.int64Value(1));
    } else {
        ok = false;
    }
    all.finish();
    // The sizes are read from the hash index, which holds them: looked up row by row in the table,
    // each size lies behind its tile's bytes and reading it walks all their overflow pages. A file
    // that lacks the index is counted the slow way.
    const QString unique = uniqueToSet(defaultSetId());
    KVXSqliteStatement counted(_connection,
        QStringLiteral("SELECT COUNT(size), SUM(size) FROM Tiles INDEXED BY hash WHERE tileID IN (%1)").arg(unique));
    bool ran = counted.exec();
    if (!ran) {
        counted = KVXSqliteStatement(
            _connection, QStringLiteral("SELECT COUNT(size), SUM(size) FROM Tiles WHERE tileID IN (%1)").arg(unique));
        ran = counted.exec();
    }
    if (ran && counted.next()) {
        totals.defaultCount = quint32(counted.int64Value(0));
        totals.defaultSize = quint64(counted.int64Value(1));
    } else {
        ok = false;
    }
    return ok;
}

bool KVXTileCacheDatabase::beginTransaction()
{
    return _connection.isOpen() && _connection.transaction();
}

bool KVXTileCacheDatabase::commitTransaction()
{
    if (!_connection.isOpen()) {
        return false;
    }
    if (_connection.commit()) {
        return true;
    }
    qWarning() << "Map Cache SQL error (commit saved tiles):" << _connection.lastError();
    _connection.rollback();
    return false;
}

void KVXTileCacheDatabase::deleteTilesEqualTo(const QByteArray& placeholder)
{
    KVXSqliteStatement query(_connection, "SELECT tileID, tile FROM Tiles WHERE LENGTH(tile) = ?");
    query.bind(0, qint64(placeholder.size()));
    if (!query.exec()) {
        qCWarning(KVXTileCacheWorkerLog) << "_deleteBingNoTileTiles query failed";
        return;
    }
    QList<qint64> tileIds;
    while (query.next()) {
        if (query.bytesValue(1) == placeholder) {
            tileIds.append(query.int64Value(0));
        }
    }
    query.finish();
    if (tileIds.isEmpty()) {
        return;
    }
    // SetTiles has no cascade: a link left behind would still count in its set's totals, and a later
    // tile given the same id would join that set. Tiles and links go together or not at all.
    if (!_connection.transaction()) {
        qCWarning(KVXTileCacheWorkerLog) << "Delete failed:" << _connection.lastError();
        return;
    }
    KVXSqliteStatement removeTile(_connection, "DELETE FROM Tiles WHERE tileID = ?");
    KVXSqliteStatement removeLinks(_connection, "DELETE FROM SetTiles WHERE tileID = ?");
    for (const qint64 tileId : std::as_const(tileIds)) {
        removeTile.bind(0, tileId);
        removeLinks.bind(0, tileId);
        if (!removeTile.exec() || !removeLinks.exec()) {
            qCWarning(KVXTileCacheWorkerLog) << "Delete failed";
            _connection.rollback();
            return;
        }
    }
    if (!_connection.commit()) {
        qCWarning(KVXTileCacheWorkerLog) << "Delete failed:" << _connection.lastError();
        _connection.rollback();
    }
}
