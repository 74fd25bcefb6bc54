#include "KVXTileCacheDatabase.h"

#include "KVXCacheTile.h"
#include "KVXLoggingCategory.h"

#include <QtCore/QDateTime>
#include <QtCore/QVariant>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>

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

bool KVXTileCacheDatabase::openFile(const QString& path, const char* connection, bool readOnly)
{
    close();
    _connectionName = QLatin1String(connection);
    _database = std::make_unique<QSqlDatabase>(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _connectionName));
    _database->setDatabaseName(path);
    _database->setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_ENABLE_SHARED_CACHE")
                                          : QStringLiteral("QSQLITE_ENABLE_SHARED_CACHE"));
    return _database->open();
}

bool KVXTileCacheDatabase::open(const QString& path)
{
    if (!openFile(path, connectionName)) {
        return false;
    }
    // Write-ahead logging with normal syncing keeps the file whole across a crash while each
    // tile's commit costs no sync of its own.
    QSqlQuery pragma(*_database);
    pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    return true;
}

void KVXTileCacheDatabase::close()
{
    if (!_database) {
        return;
    }
    _dropPrepared();
    _database->close();
    _database.reset();
    QSqlDatabase::removeDatabase(_connectionName);
}

QString KVXTileCacheDatabase::lastError() const
{
    return _database ? _database->lastError().text() : QString();
}

bool KVXTileCacheDatabase::_exec(const char* statement, const char* what)
{
    QSqlQuery query(*_database);
    if (query.exec(QLatin1String(statement))) {
        return true;
    }
    if (what) {
        qWarning().noquote() << QStringLiteral("Map Cache SQL error (%1):").arg(QLatin1String(what))
                             << query.lastError().text();
    }
    return false;
}

bool KVXTileCacheDatabase::createSchema(bool withDefaultSet)
{
    if (!_database) {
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
    QSqlQuery query(*_database);
    query.prepare(QStringLiteral("SELECT name FROM TileSets WHERE name = ?"));
    query.addBindValue(QLatin1String(defaultSetName));
    if (!query.exec()) {
        qWarning() << "Map Cache SQL error (Looking for default tile set):" << _database->lastError().text();
        return true;
    }
    if (query.next()) {
        return true;
    }
    query.prepare(QStringLiteral("INSERT INTO TileSets(name, defaultSet, date) VALUES(?, ?, ?)"));
    query.addBindValue(QLatin1String(defaultSetName));
    query.addBindValue(1);
    query.addBindValue(nowSeconds());
    if (!query.exec()) {
        qWarning() << "Map Cache SQL error (Creating default tile set):" << _database->lastError().text();
        return false;
    }
    return true;
}

quint64 KVXTileCacheDatabase::defaultSetId()
{
    if (_defaultSetId) {
        return _defaultSetId;
    }
    QSqlQuery query(*_database);
    if (query.exec(QStringLiteral("SELECT setID FROM TileSets WHERE defaultSet = 1")) && query.next()) {
        _defaultSetId = query.value(0).toULongLong();
        return _defaultSetId;
    }
    return 1;
}

QSqlQuery& KVXTileCacheDatabase::_prepared(std::unique_ptr<QSqlQuery>& query, const char* statement)
{
    if (query) {
        return *query;
    }
    auto made = std::make_unique<QSqlQuery>(*_database);
    // Rows are read once, in order: no copy of each row is kept for going back.
    made->setForwardOnly(true);
    if (!made->prepare(QLatin1String(statement))) {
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
    _unprepared.reset();
}

bool KVXTileCacheDatabase::_linkTile(qint64 tileId, quint64 setId)
{
    QSqlQuery& query = _prepared(_linkTileQuery, "INSERT INTO SetTiles(tileID, setID) VALUES(?, ?)");
    query.bindValue(0, tileId);
    query.bindValue(1, setId);
    const bool ok = query.exec();
    if (!ok) {
        qWarning() << "Map Cache SQL error (add tile into SetTiles):" << query.lastError().text();
    }
    query.finish();
    return ok;
}

KVXTileCacheDatabase::SavedTile KVXTileCacheDatabase::saveTile(const KVXCacheTile& tile)
{
    const quint64 defaultId = defaultSetId();
    const quint64 setId = tile.set == KVXCacheTile::defaultSet ? defaultId : tile.set;
    QSqlQuery& query = _prepared(
        _insertTileQuery, "INSERT INTO Tiles(hash, format, tile, size, type, date) VALUES(?, ?, ?, ?, ?, ?)");
    query.bindValue(0, tile.hash);
    query.bindValue(1, tile.format);
    query.bindValue(2, tile.image);
    query.bindValue(3, tile.image.size());
    query.bindValue(4, tile.type);
    query.bindValue(5, nowSeconds());
    const bool inserted = query.exec();
    const qint64 newTileId = inserted ? query.lastInsertId().toLongLong() : 0;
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
    QSqlQuery& existing = _prepared(_findTileQuery, "SELECT tileID, size FROM Tiles WHERE hash = ?");
    existing.bindValue(0, tile.hash);
    const bool found = existing.exec() && existing.next();
    const qint64 tileId = found ? existing.value(0).toLongLong() : 0;
    saved.size = found ? existing.value(1).toULongLong() : 0;
    existing.finish();
    if (!found) {
        return saved;
    }
    QList<quint64> sets;
    QSqlQuery links(*_database);
    if (!links.exec(QStringLiteral("SELECT setID FROM SetTiles WHERE tileID = %1").arg(tileId))) {
        return saved;
    }
    while (links.next()) {
        sets.append(links.value(0).toULongLong());
    }
    links.finish();
    if (sets.contains(setId) || !_linkTile(tileId, setId)) {
        return saved;
    }
    saved.result = TileLinked;
    const bool wasDefaultOnly = sets == QList<quint64> { defaultId };
    const bool isDefaultOnly = sets.isEmpty() && setId == defaultId;
    saved.defaultChange = int(isDefaultOnly) - int(wasDefaultOnly);
    return saved;
}

std::unique_ptr<KVXCacheTile> KVXTileCacheDatabase::fetchTile(const QString& hash)
{
    QSqlQuery& query = _prepared(_fetchTileQuery, "SELECT tile, format, type FROM Tiles WHERE hash = ?");
    query.bindValue(0, hash);
    std::unique_ptr<KVXCacheTile> tile;
    if (query.exec() && query.next()) {
        tile = std::make_unique<KVXCacheTile>(
            hash, query.value(0).toByteArray(), query.value(1).toString(), query.value(2).toString());
    }
    // Left open, the statement would hold its read snapshot and keep the journal from being folded back.
    query.finish();
    return tile;
}

bool KVXTileCacheDatabase::prune(quint64 amount, Totals* removed)
{
    QSqlQuery query(*_database);
    const QString select = QStringLiteral("SELECT tileID, size, hash FROM Tiles WHERE tileID IN (%1) ORDER BY DATE ASC "
                                          "LIMIT %2")
                               .arg(uniqueToSet(defaultSetId()))
                               .arg(maxPruneTiles);
    if (!query.exec(select)) {
        return false;
    }
    QList<QPair<qint64, qint64>> tiles; // id, size
    qint64 remaining = qint64(amount);
    while (remaining >= 0 && query.next()) {
        tiles.append({ query.value(0).toLongLong(), query.value(1).toLongLong() });
        remaining -= query.value(1).toLongLong();
    }
    query.finish();

    // The membership rows go with their tiles, in one transaction.
    _database->transaction();
    QSqlQuery remove(*_database);
    Totals gone;
    for (const auto& [tileId, size] : std::as_const(tiles)) {
        if (!remove.exec(QStringLiteral("DELETE FROM Tiles WHERE tileID = %1").arg(tileId))
            || !remove.exec(QStringLiteral("DELETE FROM SetTiles WHERE tileID = %1").arg(tileId))) {
            break;
        }
        gone.totalCount++;
        gone.totalSize += quint64(size);
    }
    if (!_database->commit()) {
        gone = Totals();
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
    for (const char* table : { "Tiles", "TileSets", "SetTiles", "TilesDownload" }) {
        QSqlQuery query(*_database);
        query.exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
    }
    forgetDefaultSetId();
    return createSchema(true);
}

bool KVXTileCacheDatabase::computeTotals(Totals& totals)
{
    bool ok = true;
    QSqlQuery query(*_database);
    if (query.exec(QStringLiteral("SELECT COUNT(size), SUM(size) FROM Tiles")) && query.next()) {
        totals.totalCount = query.value(0).toUInt();
        totals.totalSize = query.value(1).toULongLong();
    } else {
        ok = false;
    }
    // The sizes are read from the hash index, which holds them: looked up row by row in the table,
    // each size lies behind its tile's bytes and reading it walks all their overflow pages. A file
    // that lacks the index is counted the slow way.
    const QString unique = uniqueToSet(defaultSetId());
    const bool counted
        = (query.exec(QStringLiteral("SELECT COUNT(size), SUM(size) FROM Tiles INDEXED BY hash WHERE tileID IN (%1)")
                          .arg(unique))
              || query.exec(
                  QStringLiteral("SELECT COUNT(size), SUM(size) FROM Tiles WHERE tileID IN (%1)").arg(unique)))
        && query.next();
    if (counted) {
        totals.defaultCount = query.value(0).toUInt();
        totals.defaultSize = query.value(1).toULongLong();
    } else {
        ok = false;
    }
    return ok;
}

bool KVXTileCacheDatabase::beginTransaction()
{
    return _database && _database->transaction();
}

bool KVXTileCacheDatabase::commitTransaction()
{
    if (!_database) {
        return false;
    }
    if (_database->commit()) {
        return true;
    }
    qWarning() << "Map Cache SQL error (commit saved tiles):" << _database->lastError().text();
    _database->rollback();
    return false;
}

void KVXTileCacheDatabase::deleteTilesEqualTo(const QByteArray& placeholder)
{
    QSqlQuery query(*_database);
    if (!query.exec(
            QStringLiteral("SELECT tileID, tile, hash FROM Tiles WHERE LENGTH(tile) = %1").arg(placeholder.size()))) {
        qCWarning(KVXTileCacheWorkerLog) << "_deleteBingNoTileTiles query failed";
        return;
    }
    QList<qint64> tileIds;
    while (query.next()) {
        if (query.value(1).toByteArray() == placeholder) {
            tileIds.append(query.value(0).toLongLong());
        }
    }
    query.finish();
    for (const qint64 tileId : tileIds) {
        QSqlQuery remove(*_database);
        if (!remove.exec(QStringLiteral("DELETE FROM Tiles WHERE tileID = %1").arg(tileId))) {
            qCWarning(KVXTileCacheWorkerLog) << "Delete failed";
        }
    }
}
