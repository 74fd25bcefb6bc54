#include "KVXTileSetDatabase.h"

#include "MapProvider.h"
#include "UrlFactory.h"

#include <QtCore/QDateTime>
#include <QtCore/QVariant>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>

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

    KVXTileSet tilesAt(int zoom) const
    {
        return UrlFactory::tileSetForArea(zoom, topleftLon, topleftLat, bottomRightLon, bottomRightLat, type);
    }
};

QList<SetArea> setAreas(QSqlDatabase& db, const QString& where)
{
    QList<SetArea> areas;
    QSqlQuery query(db);
    if (!query.exec(
            QStringLiteral("SELECT setID, type, topleftLat, topleftLon, bottomRightLat, bottomRightLon, minZoom, "
                           "maxZoom FROM TileSets WHERE defaultSet = 0 AND %1")
                .arg(where))) {
        return areas;
    }
    while (query.next()) {
        SetArea area;
        area.id = query.value(0).toULongLong();
        area.type = UrlFactory::getProviderTypeFromQtMapId(query.value(1).toInt());
        area.topleftLat = query.value(2).toDouble();
        area.topleftLon = query.value(3).toDouble();
        area.bottomRightLat = query.value(4).toDouble();
        area.bottomRightLon = query.value(5).toDouble();
        area.minZoom = query.value(6).toInt();
        area.maxZoom = query.value(7).toInt();
        if (!area.type.isEmpty()) {
            areas.append(area);
        }
    }
    return areas;
}

bool holds(const KVXTileSet& tiles, int x, int y)
{
    return x >= tiles.tileX0 && x <= tiles.tileX1 && y >= tiles.tileY0 && y <= tiles.tileY1;
}

} // namespace

KVXTileSetDatabase::KVXTileSetDatabase(KVXTileCacheDatabase& cache)
    : _cache(cache)
    , _db(*cache.connection())
{
}

QString KVXTileSetDatabase::uniqueTilesOf(quint64 setId)
{
    return QStringLiteral("SELECT A.tileID FROM SetTiles A JOIN SetTiles B ON A.tileID = B.tileID WHERE B.setID = %1 "
                          "GROUP BY A.tileID HAVING COUNT(A.tileID) = 1")
        .arg(setId);
}

bool KVXTileSetDatabase::fetchSets(QList<KVXTileSetRecord>& sets, const KVXTileCacheDatabase::Totals& totals)
{
    QSqlQuery query(_db);
    if (!query.exec(QStringLiteral("SELECT setID, name, typeStr, topleftLat, topleftLon, bottomRightLat, "
                                   "bottomRightLon, minZoom, maxZoom, type, numTiles, defaultSet, date FROM TileSets "
                                   "ORDER BY defaultSet DESC, name ASC"))) {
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
        record.type = type.isEmpty() ? QStringLiteral("Invalid") : type;
        record.totalTileCount = query.value(10).toUInt();
        record.defaultSet = query.value(11).toInt() != 0;
        record.creationDate = QDateTime::fromSecsSinceEpoch(query.value(12).toUInt());
        sets.append(record);
    }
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
    QSqlQuery insert(_db);
    insert.prepare(QStringLiteral("INSERT INTO TileSets(name, typeStr, topleftLat, topleftLon, bottomRightLat, "
                                  "bottomRightLon, minZoom, maxZoom, type, numTiles, date) VALUES(?, ?, ?, ?, ?, ?, ?, "
                                  "?, ?, ?, ?)"));
    for (const QVariant& value : { QVariant(record.name), QVariant(record.mapTypeStr), QVariant(record.topleftLat),
             QVariant(record.topleftLon), QVariant(record.bottomRightLat), QVariant(record.bottomRightLon),
             QVariant(record.minZoom), QVariant(record.maxZoom), QVariant(mapId), QVariant(record.totalTileCount),
             QVariant(QDateTime::currentSecsSinceEpoch()) }) {
        insert.addBindValue(value);
    }
    if (!insert.exec()) {
        qWarning() << "Map Cache SQL error (add tileSet into TileSets):" << insert.lastError().text();
        return SetNotAdded;
    }
    record.id = insert.lastInsertId().toULongLong();

    _db.transaction();
    QSqlQuery find(_db);
    find.prepare(QStringLiteral("SELECT tileID FROM Tiles WHERE hash = ?"));
    QSqlQuery link(_db);
    link.prepare(QStringLiteral("INSERT OR IGNORE INTO SetTiles(tileID, setID) VALUES(?, ?)"));
    QSqlQuery pending(_db);
    pending.prepare(QStringLiteral("INSERT OR IGNORE INTO TilesDownload(setID, hash, type, x, y, z, state) VALUES(?, "
                                   "?, ?, ?, ? ,? ,?)"));
    for (int z = record.minZoom; z <= record.maxZoom; z++) {
        const KVXTileSet tiles = UrlFactory::tileSetForArea(
            z, record.topleftLon, record.topleftLat, record.bottomRightLon, record.bottomRightLat, record.type);
        for (int x = tiles.tileX0; x <= tiles.tileX1; x++) {
            for (int y = tiles.tileY0; y <= tiles.tileY1; y++) {
                const QString hash = UrlFactory::tileHash(record.type, x, y, z);
                find.bindValue(0, hash);
                const qint64 tileId = find.exec() && find.next() ? find.value(0).toLongLong() : 0;
                find.finish();
                if (tileId) {
                    link.bindValue(0, tileId);
                    link.bindValue(1, record.id);
                    if (!link.exec()) {
                        qWarning() << "Map Cache SQL error (add tile into SetTiles):" << link.lastError().text();
                    }
                    continue;
                }
                int column = 0;
                for (const QVariant& value : { QVariant(record.id), QVariant(hash), QVariant(mapId), QVariant(x),
                         QVariant(y), QVariant(z), QVariant(int(KVXTile::DownloadPending)) }) {
                    pending.bindValue(column++, value);
                }
                if (!pending.exec()) {
                    qWarning() << "Map Cache SQL error (add tile into TilesDownload):" << pending.lastError().text();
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

QQueue<KVXTile> KVXTileSetDatabase::downloadList(quint64 setId, int count)
{
    QQueue<KVXTile> tiles;
    QSqlQuery query(_db);
    if (!query.exec(
            QStringLiteral("SELECT hash, type, x, y, z FROM TilesDownload WHERE setID = %1 AND state = 0 LIMIT %2")
                .arg(setId)
                .arg(count))) {
        return tiles;
    }
    while (query.next()) {
        KVXTile tile;
        tile.hash = query.value(0).toString();
        tile.type = UrlFactory::getProviderTypeFromQtMapId(query.value(1).toInt());
        tile.x = query.value(2).toInt();
        tile.y = query.value(3).toInt();
        tile.z = query.value(4).toInt();
        tiles.enqueue(tile);
    }
    query.finish();
    _db.transaction();
    QSqlQuery running(_db);
    running.prepare(QStringLiteral("UPDATE TilesDownload SET state = %1 WHERE setID = %2 AND hash = ?")
                        .arg(int(KVXTile::DownloadRunning))
                        .arg(setId));
    for (const KVXTile& tile : std::as_const(tiles)) {
        running.bindValue(0, tile.hash);
        if (!running.exec()) {
            qWarning() << "Map Cache SQL error (set TilesDownload state):" << running.lastError().text();
        }
    }
    _db.commit();
    return tiles;
}

void KVXTileSetDatabase::updateDownloadState(quint64 setId, int state, const QString& hash)
{
    QSqlQuery query(_db);
    bool ok = false;
    if (state == KVXTile::DownloadComplete) {
        query.prepare(QStringLiteral("DELETE FROM TilesDownload WHERE setID = %1 AND hash = ?").arg(setId));
        query.addBindValue(hash);
        ok = query.exec();
    } else if (hash == QLatin1String("*")) {
        // Only failed tiles: those still running are in flight and would be fetched twice.
        ok = query.exec(QStringLiteral("UPDATE TilesDownload SET state = %1 WHERE setID = %2 AND state = %3")
                            .arg(state)
                            .arg(setId)
                            .arg(int(KVXTile::DownloadError)));
    } else {
        query.prepare(
            QStringLiteral("UPDATE TilesDownload SET state = %1 WHERE setID = %2 AND hash = ?").arg(state).arg(setId));
        query.addBindValue(hash);
        ok = query.exec();
    }
    if (!ok) {
        qWarning() << "KVXCacheWorker::_updateTileDownloadState() Error:" << query.lastError().text();
    }
}

void KVXTileSetDatabase::resetRunningDownloads()
{
    QSqlQuery query(_db);
    query.exec(QStringLiteral("UPDATE TilesDownload SET state = %1 WHERE state = %2")
                   .arg(int(KVXTile::DownloadPending))
                   .arg(int(KVXTile::DownloadRunning)));
}

void KVXTileSetDatabase::_handOverDownloads(quint64 setId)
{
    // Tiles this set was to fetch that other sets cover too: those sets got no rows of their own
    // (the hash is unique over the list), so they take these over.
    const QList<SetArea> own = setAreas(_db, QStringLiteral("setID = %1").arg(setId));
    if (own.isEmpty()) {
        return;
    }
    const SetArea& deleted = own.first();
    const QList<SetArea> others = setAreas(_db,
        QStringLiteral("setID != %1 AND type = %2")
            .arg(setId)
            .arg(UrlFactory::getQtMapIdFromProviderType(deleted.type)));
    QSqlQuery move(_db);
    for (const SetArea& other : others) {
        // Within the levels any provider serves: a range stored by an older import may be anything.
        const int lowest = qMax(UrlFactory::minZoom, qMax(deleted.minZoom, other.minZoom));
        const int highest = qMin(UrlFactory::maxZoom, qMin(deleted.maxZoom, other.maxZoom));
        for (int z = lowest; z <= highest; z++) {
            const KVXTileSet tiles = other.tilesAt(z);
            move.exec(QStringLiteral("UPDATE TilesDownload SET setID = %1, state = 0 WHERE setID = %2 AND z = %3 AND x "
                                     "BETWEEN %4 AND %5 AND y BETWEEN %6 AND %7")
                          .arg(other.id)
                          .arg(setId)
                          .arg(z)
                          .arg(tiles.tileX0)
                          .arg(tiles.tileX1)
                          .arg(tiles.tileY0)
                          .arg(tiles.tileY1));
        }
    }
}

bool KVXTileSetDatabase::_deleteSetStatements(quint64 setId)
{
    const QString statements[] = {
        QStringLiteral("DELETE FROM Tiles WHERE tileID IN (%1)").arg(uniqueTilesOf(setId)),
        QStringLiteral("DELETE FROM TilesDownload WHERE setID = %1").arg(setId),
        QStringLiteral("DELETE FROM TileSets WHERE setID = %1").arg(setId),
        QStringLiteral("DELETE FROM SetTiles WHERE setID = %1").arg(setId),
    };
    QSqlQuery query(_db);
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            qWarning() << "Map Cache SQL error (delete tile set):" << query.lastError().text();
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
    _handOverDownloads(setId);
    if (!_deleteSetStatements(setId)) {
        _db.rollback();
        return false;
    }
    return _db.commit();
}

bool KVXTileSetDatabase::renameSet(quint64 setId, const QString& newName)
{
    QSqlQuery query(_db);
    query.prepare(QStringLiteral("UPDATE TileSets SET name = ? WHERE setID = %1").arg(setId));
    query.addBindValue(newName);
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
    for (const UrlFactory::SharedMapProvider& provider : UrlFactory::providers()) {
        if (ok && UrlFactory::providerHash(provider->providerType()) == providerHash) {
            type = provider->providerType();
            break;
        }
    }
    const QStringView position = QStringView(hash).right(UrlFactory::tileHashSuffixLength);
    bool okX = false, okY = false, okZ = false;
    const int x = position.mid(0, 8).toInt(&okX);
    const int y = position.mid(8, 8).toInt(&okY);
    const int z = position.mid(16, 3).toInt(&okZ);
    if (type.isEmpty() || !okX || !okY || !okZ) {
        return 0;
    }
    const QList<SetArea> sets = setAreas(_db,
        QStringLiteral("setID != %1 AND type = %2 AND minZoom <= %3 AND maxZoom >= %3")
            .arg(savedForSet)
            .arg(UrlFactory::getQtMapIdFromProviderType(type))
            .arg(z));
    if (sets.isEmpty()) {
        return 0;
    }
    QSqlQuery tile(_db);
    tile.prepare(QStringLiteral("SELECT tileID FROM Tiles WHERE hash = ?"));
    tile.addBindValue(hash);
    if (!tile.exec() || !tile.next()) {
        return 0;
    }
    const qint64 tileId = tile.value(0).toLongLong();
    int linked = 0;
    QSqlQuery query(_db);
    for (const SetArea& set : sets) {
        if (!holds(set.tilesAt(z), x, y)) {
            continue;
        }
        const bool present
            = query.exec(
                  QStringLiteral("SELECT 1 FROM SetTiles WHERE setID = %1 AND tileID = %2").arg(set.id).arg(tileId))
            && query.next();
        if (!present
            && query.exec(
                QStringLiteral("INSERT INTO SetTiles(tileID, setID) VALUES(%1, %2)").arg(tileId).arg(set.id))) {
            linked++;
        }
    }
    return linked;
}

void KVXTileSetDatabase::computeSetTotals(KVXTileSetRecord& record, const KVXTileCacheDatabase::Totals& totals)
{
    if (record.defaultSet) {
        record.savedTileCount = totals.totalCount;
        record.savedTileSize = totals.totalSize;
        record.totalTileCount = totals.defaultCount;
        record.totalTilesSize = totals.defaultSize;
        return;
    }
    QSqlQuery query(_db);
    if (query.exec(QStringLiteral("SELECT COUNT(size), SUM(size) FROM Tiles A INNER JOIN SetTiles B on A.tileID = "
                                  "B.tileID WHERE B.setID = %1")
                       .arg(record.id))
        && query.next()) {
        record.savedTileCount = query.value(0).toUInt();
        record.savedTileSize = query.value(1).toULongLong();
    }
    quint64 average = quint64(UrlFactory::averageSizeForType(record.type));
    if (record.savedTileCount < record.totalTileCount) {
        if (record.savedTileCount > 10 && record.savedTileSize != 0) {
            average = record.savedTileSize / record.savedTileCount;
        }
        record.totalTilesSize = quint64(record.totalTileCount) * average;
    } else {
        record.totalTilesSize = record.savedTileSize;
    }
    quint32 uniqueCount = 0;
    quint64 uniqueSize = 0;
    if (query.exec(QStringLiteral("SELECT COUNT(size), SUM(size) FROM Tiles WHERE tileID IN (%1)")
                       .arg(uniqueTilesOf(record.id)))
        && query.next()) {
        uniqueCount = query.value(0).toUInt();
        uniqueSize = query.value(1).toULongLong();
    }
    if (uniqueCount == 0) {
        record.uniqueTileCount = record.totalTileCount - qMin(record.totalTileCount, record.savedTileCount);
        record.uniqueTileSize = average * record.uniqueTileCount;
    } else {
        record.uniqueTileCount = uniqueCount;
        record.uniqueTileSize = uniqueSize;
    }
}
