/*
 * Keeps the offline tile sets on the tile cache's own connection: a set is an area, a zoom range
 * and links to cached tiles. createSet walks the area and either links a tile that is cached or
 * lists it in TilesDownload; downloadList hands listed tiles out, and updateDownloadState records
 * how they ended. A hash is listed for one set at a time, so linkWaitingSets gives an arrived tile
 * to the other sets that cover it, and deleteSet passes the remaining list on before it deletes.
 * Several methods open a transaction themselves and must not be called inside another one.
 */
#include "KVXTileSetDatabase.h"

#include "MapProvider.h"
#include "UrlFactory.h"

#include "KVXSqliteStatement.h"

#include <QtCore/QDateTime>

namespace {

// The area of a stored set, for deciding which sets hold a tile.
struct SetArea {
    quint64 id = 0;
    QString type;
    double topleftLat = 0;
    double topleftLon = 0;
    double bottomRightLat = 0;
    double bottomRightLon = 0;
    int minZoom = 0;
    int maxZoom = 0;

    // The factory takes longitude before latitude, the reverse of the order in which the fields
    // and columns are kept.
    KVXTileSet tilesAt(int zoom) const
    {
        return UrlFactory::tileSetForArea(zoom, topleftLon, topleftLat, bottomRightLon, bottomRightLat, type);
    }
};

// where: conditions on numbers of this program's own.
QList<SetArea> setAreas(KVXSqliteConnection& db, const QString& where)
{
    // The default set is left out by the query: it has no area to test a tile against. A failed
    // query gives an empty list, which callers treat as no set matching.
    QList<SetArea> areas;
    KVXSqliteStatement query(db,
        QStringLiteral("SELECT setID, type, topleftLat, topleftLon, bottomRightLat, bottomRightLon, minZoom, "
                       "maxZoom FROM TileSets WHERE defaultSet = 0 AND %1")
            .arg(where));
    if (!query.exec()) {
        return areas;
    }
    while (query.next()) {
        SetArea area;
        area.id = quint64(query.int64Value(0));
        area.type = UrlFactory::getProviderTypeFromQtMapId(query.value(1).toInt());
        area.topleftLat = query.value(2).toDouble();
        area.topleftLon = query.value(3).toDouble();
        area.bottomRightLat = query.value(4).toDouble();
        area.bottomRightLon = query.value(5).toDouble();
        area.minZoom = query.value(6).toInt();
        area.maxZoom = query.value(7).toInt();
        // A set whose stored map id names no provider is dropped, because tilesAt() needs the type
        // to turn the area into columns and rows.
        if (!area.type.isEmpty()) {
            areas.append(area);
        }
    }
    return areas;
}

// Both ends count as inside: a range of 3 to 5 holds 3, 4 and 5.
bool holds(const KVXTileSet& tiles, int x, int y)
{
    return x >= tiles.tileX0 && x <= tiles.tileX1 && y >= tiles.tileY0 && y <= tiles.tileY1;
}

} // namespace

// _db is the cache's connection, not a second one, so the cache object must outlive this one.
KVXTileSetDatabase::KVXTileSetDatabase(KVXTileCacheDatabase& cache)
    : _cache(cache)
    , _db(cache.connection())
{
}

// B narrows the join to the set's tiles and A brings in all links of those tiles, so the count is
// the number of sets holding a tile. For set 5, a tile linked to sets 2 and 5 counts 2 and is left
// out, while one linked to 5 alone counts 1 and stays. A doubled link to the same set would raise
// the count as well, so links must not be repeated.
QString KVXTileSetDatabase::uniqueTilesOf(quint64 setId)
{
    return QStringLiteral("SELECT A.tileID FROM SetTiles A JOIN SetTiles B ON A.tileID = B.tileID WHERE B.setID = %1 "
                          "GROUP BY A.tileID HAVING COUNT(A.tileID) = 1")
        .arg(setId);
}

// Appends to sets. When reading breaks off, the rows read so far stay in the list without their
// totals, so the list is of use only after true.
bool KVXTileSetDatabase::fetchSets(QList<KVXTileSetRecord>& sets, const KVXTileCacheDatabase::Totals& totals)
{
    KVXSqliteStatement query(_db,
        "SELECT setID, name, typeStr, topleftLat, topleftLon, bottomRightLat, bottomRightLon, minZoom, maxZoom, type, "
        "numTiles, defaultSet, date FROM TileSets ORDER BY defaultSet DESC, name ASC");
    if (!query.exec()) {
        return false;
    }
    while (query.next()) {
        KVXTileSetRecord record;
        record.id = query.value(0).toULongLong();
        record.name = query.value(1).toString();
        record.mapTypeStr = query.value(2).toString();
        record.topleftLat = query.value(3).toDouble();
        record.topleftLon = query.value(4).toDouble();
        record.bottomRightLat = query.value(5).toDouble();
        record.bottomRightLon = query.value(6).toDouble();
        record.minZoom = query.value(7).toInt();
        record.maxZoom = query.value(8).toInt();
        const QString type = UrlFactory::getProviderTypeFromQtMapId(query.value(9).toInt());
        // Keeps a set of an unknown provider visible in the list; the export recognises this same
        // word.
        record.type = type.isEmpty() ? QStringLiteral("Invalid") : type;
        record.totalTileCount = query.value(10).toUInt();
        record.defaultSet = query.value(11).toInt() != 0;
        record.creationDate = QDateTime::fromSecsSinceEpoch(query.value(12).toUInt());
        sets.append(record);
    }
    // next() returns false at the end and on an error alike; only failed() tells them apart.
    if (query.failed()) {
        return false;
    }
    // The totals run further statements on this connection, so the listing is ended first.
    query.finish();
    for (KVXTileSetRecord& record : sets) {
        computeSetTotals(record, totals);
    }
    return true;
}

KVXTileSetDatabase::CreateResult KVXTileSetDatabase::createSet(
    KVXTileSetRecord& record, const KVXTileCacheDatabase::Totals& totals)
{
    const int mapId = UrlFactory::getQtMapIdFromProviderType(record.type);
    KVXSqliteStatement insert(_db,
        "INSERT INTO TileSets(name, typeStr, topleftLat, topleftLon, bottomRightLat, bottomRightLon, minZoom, maxZoom, "
        "type, numTiles, date) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // The values follow the column list of the statement; a new column needs its place in both.
    int column = 0;
    for (const QVariant& value : { QVariant(record.name), QVariant(record.mapTypeStr), QVariant(record.topleftLat),
             QVariant(record.topleftLon), QVariant(record.bottomRightLat), QVariant(record.bottomRightLon),
             QVariant(record.minZoom), QVariant(record.maxZoom), QVariant(mapId), QVariant(record.totalTileCount),
             QVariant(QDateTime::currentSecsSinceEpoch()) }) {
        insert.bind(column++, value);
    }
    if (!insert.exec()) {
        qWarning() << "Map Cache SQL error (add tileSet into TileSets):" << insert.lastError();
        return SetNotAdded;
    }
    // Read before the inserts below, which change the connection's last row id.
    record.id = quint64(_db.lastInsertId());

    _db.transaction();
    // Prepared once and bound again for each tile, since an area can run to a great many tiles.
    KVXSqliteStatement find(_db, "SELECT tileID FROM Tiles WHERE hash = ?");
    KVXSqliteStatement link(_db, "INSERT OR IGNORE INTO SetTiles(tileID, setID) VALUES(?, ?)");
    KVXSqliteStatement pending(
        _db, "INSERT OR IGNORE INTO TilesDownload(setID, hash, type, x, y, z, state) VALUES(?, ?, ?, ?, ? ,? ,?)");
    for (int z = record.minZoom; z <= record.maxZoom; z++) {
        const KVXTileSet tiles = UrlFactory::tileSetForArea(
            z, record.topleftLon, record.topleftLat, record.bottomRightLon, record.bottomRightLat, record.type);
        // Columns and rows are inclusive: x 4 to 5 and y 6 to 7 make four tiles at this level.
        for (int x = tiles.tileX0; x <= tiles.tileX1; x++) {
            for (int y = tiles.tileY0; y <= tiles.tileY1; y++) {
                const QString hash = UrlFactory::tileHash(record.type, x, y, z);
                find.bind(0, hash);
                // 0 stands for not cached, which no stored tile can have as its id because SQLite
                // row ids start at 1.
                const qint64 tileId = find.exec() && find.next() ? find.int64Value(0) : 0;
                find.finish();
                if (tileId) {
                    link.bind(0, tileId);
                    link.bind(1, record.id);
                    if (!link.exec()) {
                        qWarning() << "Map Cache SQL error (add tile into SetTiles):" << link.lastError();
                    }
                    continue;
                }
                // A hash that another set has listed already is ignored without an error. That set
                // fetches the tile, and linkWaitingSets links it to this one when it arrives.
                pending.bind(0, record.id);
                pending.bind(1, hash);
                pending.bind(2, mapId);
                pending.bind(3, x);
                pending.bind(4, y);
                pending.bind(5, z);
                // downloadList selects this state as a literal 0, and _handOverDownloads writes it
                // so; the three must agree.
                pending.bind(6, int(KVXTile::DownloadPending));
                if (!pending.exec()) {
                    qWarning() << "Map Cache SQL error (add tile into TilesDownload):" << pending.lastError();
                    _db.rollback();
                    return ListNotAdded;
                }
            }
        }
    }
    _db.commit();
    computeSetTotals(record, totals);
    return Created;
}

// Reads the tiles first and marks them running afterwards, so that the next call passes over them.
// A failed query gives an empty queue, the same as a set with nothing pending.
QQueue<KVXTile> KVXTileSetDatabase::downloadList(quint64 setId, int count)
{
    QQueue<KVXTile> tiles;
    KVXSqliteStatement query(
        _db, "SELECT hash, type, x, y, z FROM TilesDownload WHERE setID = ? AND state = 0 LIMIT ?");
    query.bind(0, setId);
    query.bind(1, count);
    if (!query.exec()) {
        return tiles;
    }
    while (query.next()) {
        KVXTile tile;
        tile.hash = query.stringValue(0);
        tile.type = UrlFactory::getProviderTypeFromQtMapId(query.value(1).toInt());
        tile.x = query.value(2).toInt();
        tile.y = query.value(3).toInt();
        tile.z = query.value(4).toInt();
        tiles.enqueue(tile);
    }
    // The select is ended before its own table is updated.
    query.finish();
    _db.transaction();
    KVXSqliteStatement running(_db, "UPDATE TilesDownload SET state = ? WHERE setID = ? AND hash = ?");
    for (const KVXTile& tile : std::as_const(tiles)) {
        running.bind(0, int(KVXTile::DownloadRunning));
        running.bind(1, setId);
        running.bind(2, tile.hash);
        if (!running.exec()) {
            qWarning() << "Map Cache SQL error (set TilesDownload state):" << running.lastError();
        }
    }
    _db.commit();
    return tiles;
}

void KVXTileSetDatabase::updateDownloadState(quint64 setId, int state, const QString& hash)
{
    KVXSqliteStatement query;
    // A finished tile leaves the list altogether, so what remains is still to be fetched. This
    // test comes first, so "*" has its special meaning only with other states.
    if (state == KVXTile::DownloadComplete) {
        query = KVXSqliteStatement(_db, "DELETE FROM TilesDownload WHERE setID = ? AND hash = ?");
        query.bind(0, setId);
        query.bind(1, hash);
    } else if (hash == QLatin1String("*")) {
        // Only failed tiles: those still running are in flight and would be fetched twice.
        query = KVXSqliteStatement(_db, "UPDATE TilesDownload SET state = ? WHERE setID = ? AND state = ?");
        query.bind(0, state);
        query.bind(1, setId);
        query.bind(2, int(KVXTile::DownloadError));
    } else {
        query = KVXSqliteStatement(_db, "UPDATE TilesDownload SET state = ? WHERE setID = ? AND hash = ?");
        query.bind(0, state);
        query.bind(1, setId);
        query.bind(2, hash);
    }
    if (!query.exec()) {
        qWarning() << "KVXCacheWorker::_updateTileDownloadState() Error:" << query.lastError();
    }
}

// Covers all sets at once. It has to run before downloadList hands out tiles of this run, or those
// would become pending again while in flight; without it, tiles left running would never be
// selected.
void KVXTileSetDatabase::resetRunningDownloads()
{
    KVXSqliteStatement query(_db, "UPDATE TilesDownload SET state = ? WHERE state = ?");
    query.bind(0, int(KVXTile::DownloadPending));
    query.bind(1, int(KVXTile::DownloadRunning));
    query.exec();
}

void KVXTileSetDatabase::_handOverDownloads(quint64 setId)
{
    // Tiles this set was to fetch that other sets cover too: those sets got no rows of their own
    // (the hash is unique over the list), so they take these over.
    const QList<SetArea> own = setAreas(_db, QStringLiteral("setID = %1").arg(setId));
    // Also the case for the default set and for a set of an unknown provider: nothing is handed
    // over, and the list entries go with the set.
    if (own.isEmpty()) {
        return;
    }
    const SetArea& deleted = own.first();
    const QList<SetArea> others = setAreas(_db,
        QStringLiteral("setID != %1 AND type = %2")
            .arg(setId)
            .arg(UrlFactory::getQtMapIdFromProviderType(deleted.type)));
    // The state returns to pending whatever it was, so the new owner fetches the tile itself; a
    // late report under the old set id matches no row. A moved row no longer carries the old set
    // id, so the first covering set keeps it and later ones pass it by.
    KVXSqliteStatement move(_db,
        "UPDATE TilesDownload SET setID = ?, state = 0 WHERE setID = ? AND z = ? AND x BETWEEN ? AND ? AND y BETWEEN "
        "? AND ?");
    for (const SetArea& other : others) {
        // Within the levels any provider serves: a range stored by an older import may be anything.
        const int lowest = qMax(UrlFactory::minZoom, qMax(deleted.minZoom, other.minZoom));
        // Only levels both sets have: 3 to 10 against 8 to 14 gives 8 to 10. With 3 to 5 against 8
        // to 10 the lowest exceeds the highest and the loop does not run.
        const int highest = qMin(UrlFactory::maxZoom, qMin(deleted.maxZoom, other.maxZoom));
        for (int z = lowest; z <= highest; z++) {
            const KVXTileSet tiles = other.tilesAt(z);
            int column = 0;
            for (const qint64 value : { qint64(other.id), qint64(setId), qint64(z), qint64(tiles.tileX0),
                     qint64(tiles.tileX1), qint64(tiles.tileY0), qint64(tiles.tileY1) }) {
                move.bind(column++, value);
            }
            move.exec();
        }
    }
}

// The order matters: the first statement finds the set's own tiles through SetTiles, so the links
// go last. It stops at the first failure and leaves the rollback to deleteSet.
bool KVXTileSetDatabase::_deleteSetStatements(quint64 setId)
{
    const QString statements[] = {
        QStringLiteral("DELETE FROM Tiles WHERE tileID IN (%1)").arg(uniqueTilesOf(setId)),
        QStringLiteral("DELETE FROM TilesDownload WHERE setID = %1").arg(setId),
        QStringLiteral("DELETE FROM TileSets WHERE setID = %1").arg(setId),
        QStringLiteral("DELETE FROM SetTiles WHERE setID = %1").arg(setId),
    };
    for (const QString& statement : statements) {
        KVXSqliteStatement query(_db, statement);
        if (!query.exec()) {
            qWarning() << "Map Cache SQL error (delete tile set):" << query.lastError();
            return false;
        }
    }
    return true;
}

bool KVXTileSetDatabase::deleteSet(quint64 setId)
{
    if (!_db.transaction()) {
        return false;
    }
    // Must come before the deletion, as it reads the set's row for its area and moves entries that
    // would otherwise be deleted.
    _handOverDownloads(setId);
    if (!_deleteSetStatements(setId)) {
        _db.rollback();
        return false;
    }
    // SQLite can leave the transaction open when a commit fails, for instance on a busy file, so
    // it is rolled back here.
    if (!_db.commit()) {
        _db.rollback();
        return false;
    }
    return true;
}

// True means that the statement ran; an id that matches no set also gives true.
bool KVXTileSetDatabase::renameSet(quint64 setId, const QString& newName)
{
    KVXSqliteStatement query(_db, "UPDATE TileSets SET name = ? WHERE setID = ?");
    query.bind(0, newName);
    query.bind(1, setId);
    return query.exec();
}

int KVXTileSetDatabase::linkWaitingSets(const QString& hash, quint64 savedForSet)
{
    // Keys of other forms (tests, tiles of no listed provider) belong to no set's area.
    if (hash.size() <= UrlFactory::tileHashSuffixLength) {
        return 0;
    }
    bool ok = false;
    const int providerHash = QStringView(hash).chopped(UrlFactory::tileHashSuffixLength).toInt(&ok);
    QString type;
    // A hash does not lead back to its type, so the providers are hashed in turn until one gives
    // the number at the front of the key.
    for (const UrlFactory::SharedMapProvider& provider : UrlFactory::providers()) {
        if (ok && UrlFactory::providerHash(provider->providerType()) == providerHash) {
            type = provider->providerType();
            break;
        }
    }
    const QStringView position = QStringView(hash).right(UrlFactory::tileHashSuffixLength);
    bool okX = false, okY = false, okZ = false;
    // The tail is fixed-width decimal: eight digits of column, eight of row, three of zoom.
    // 0000012300000456012 gives x 123, y 456 and zoom 12.
    const int x = position.mid(0, 8).toInt(&okX);
    const int y = position.mid(8, 8).toInt(&okY);
    const int z = position.mid(16, 3).toInt(&okZ);
    if (type.isEmpty() || !okX || !okY || !okZ) {
        return 0;
    }
    // The query narrows by type and zoom only, %3 being filled in at both places; the area is
    // tested in the loop. The set the tile was saved for is left out.
    const QList<SetArea> sets = setAreas(_db,
        QStringLiteral("setID != %1 AND type = %2 AND minZoom <= %3 AND maxZoom >= %3")
            .arg(savedForSet)
            .arg(UrlFactory::getQtMapIdFromProviderType(type))
            .arg(z));
    if (sets.isEmpty()) {
        return 0;
    }
    KVXSqliteStatement tile(_db, "SELECT tileID FROM Tiles WHERE hash = ?");
    tile.bind(0, hash);
    if (!tile.exec() || !tile.next()) {
        return 0;
    }
    const qint64 tileId = tile.int64Value(0);
    tile.finish();
    int linked = 0;
    KVXSqliteStatement present(_db, "SELECT 1 FROM SetTiles WHERE setID = ? AND tileID = ?");
    KVXSqliteStatement link(_db, "INSERT INTO SetTiles(tileID, setID) VALUES(?, ?)");
    for (const SetArea& set : sets) {
        // The table stores corners in degrees, so they are turned into columns and rows at this
        // zoom before the comparison.
        if (!holds(set.tilesAt(z), x, y)) {
            continue;
        }
        present.bind(0, set.id);
        present.bind(1, tileId);
        // Not linked when the look-up fails: a second link would count the tile twice.
        if (!present.exec() || present.next() || present.failed()) {
            continue;
        }
        present.finish();
        link.bind(0, tileId);
        link.bind(1, set.id);
        if (link.exec()) {
            linked++;
        }
    }
    return linked;
}

// Fills in the counts from the links and estimates the size of what is not stored yet. record.id,
// type, totalTileCount and defaultSet must be set beforehand.
void KVXTileSetDatabase::computeSetTotals(KVXTileSetRecord& record, const KVXTileCacheDatabase::Totals& totals)
{
    if (record.defaultSet) {
        // For the default set, saved means the whole cache, while the total is the tiles that
        // belong to the default set alone.
        record.savedTileCount = totals.totalCount;
        record.savedTileSize = totals.totalSize;
        record.totalTileCount = totals.defaultCount;
        record.totalTilesSize = totals.defaultSize;
        return;
    }
    KVXSqliteStatement saved(_db,
        "SELECT COUNT(size), SUM(size) FROM Tiles A INNER JOIN SetTiles B on A.tileID = B.tileID WHERE B.setID = ?");
    saved.bind(0, record.id);
    if (saved.exec() && saved.next()) {
        record.savedTileCount = quint32(saved.int64Value(0));
        record.savedTileSize = quint64(saved.int64Value(1));
    }
    saved.finish();
    quint64 average = quint64(UrlFactory::averageSizeForType(record.type));
    if (record.savedTileCount < record.totalTileCount) {
        // The measured mean replaces the provider's average once more than 10 tiles are stored.
        // With 20 of 100 tiles weighing 400000 bytes the mean is 20000 and the estimate 2000000.
        if (record.savedTileCount > 10 && record.savedTileSize != 0) {
            average = record.savedTileSize / record.savedTileCount;
        }
        record.totalTilesSize = quint64(record.totalTileCount) * average;
    } else {
        record.totalTilesSize = record.savedTileSize;
    }
    quint32 uniqueCount = 0;
    quint64 uniqueSize = 0;
    KVXSqliteStatement unique(_db,
        QStringLiteral("SELECT COUNT(size), SUM(size) FROM Tiles WHERE tileID IN (%1)").arg(uniqueTilesOf(record.id)));
    if (unique.exec() && unique.next()) {
        uniqueCount = quint32(unique.int64Value(0));
        uniqueSize = quint64(unique.int64Value(1));
    }
    // With no tile of its own stored, the set reports the tiles still missing: 40 of 100 saved
    // gives 60. The qMin keeps the unsigned subtraction from wrapping when more are saved than the
    // total says, so 120 of 100 gives 0.
    if (uniqueCount == 0) {
        record.uniqueTileCount = record.totalTileCount - qMin(record.totalTileCount, record.savedTileCount);
        record.uniqueTileSize = average * record.uniqueTileCount;
    } else {
        record.uniqueTileCount = uniqueCount;
        record.uniqueTileSize = uniqueSize;
    }
}
