#include "KVXTileSetExchange.h"

#include "KVXTileSetDatabase.h"
#include "MapProvider.h"
#include "TerrainTile.h"
#include "UrlFactory.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QVariant>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>
#include <QtSql/QSqlRecord>

#include <cmath>

namespace {

constexpr const char* insertTile = "INSERT INTO Tiles(hash, format, tile, size, type, date) VALUES(?, ?, ?, ?, ?, ?)";
constexpr const char* insertSet
    = "INSERT INTO TileSets(name, typeStr, topleftLat, topleftLon, bottomRightLat, bottomRightLon, minZoom, maxZoom, "
      "type, numTiles, defaultSet, date) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// The columns an import file's tables must have (it may have more).
const QList<QPair<QString, QStringList>> requiredTables = {
    { QStringLiteral("Tiles"),
        { QStringLiteral("tileID"), QStringLiteral("hash"), QStringLiteral("format"), QStringLiteral("tile"),
            QStringLiteral("size"), QStringLiteral("type"), QStringLiteral("date") } },
    { QStringLiteral("TileSets"),
        { QStringLiteral("setID"), QStringLiteral("name"), QStringLiteral("typeStr"), QStringLiteral("topleftLat"),
            QStringLiteral("topleftLon"), QStringLiteral("bottomRightLat"), QStringLiteral("bottomRightLon"),
            QStringLiteral("minZoom"), QStringLiteral("maxZoom"), QStringLiteral("type"), QStringLiteral("numTiles"),
            QStringLiteral("defaultSet"), QStringLiteral("date") } },
    { QStringLiteral("SetTiles"), { QStringLiteral("setID"), QStringLiteral("tileID") } },
    { QStringLiteral("TilesDownload"),
        { QStringLiteral("setID"), QStringLiteral("hash"), QStringLiteral("type"), QStringLiteral("x"),
            QStringLiteral("y"), QStringLiteral("z"), QStringLiteral("state") } },
};

int percent(quint32 current, quint32 total)
{
    return int(double(current) / double(total) * 100.0);
}

void bindAll(QSqlQuery& query, const QVariantList& values)
{
    for (int i = 0; i < values.size(); i++) {
        query.bindValue(i, values.at(i));
    }
}

QString checkTerrainTiles(QSqlDatabase& db)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT tile FROM Tiles WHERE substr(hash, 1, length(hash) - %1) = ?")
                      .arg(UrlFactory::tileHashSuffixLength));
    for (const QString& type : UrlFactory::elevationProviderTypes()) {
        query.bindValue(0, QString::asprintf("%010d", UrlFactory::providerHash(type)));
        if (!query.exec()) {
            return QStringLiteral("its tiles cannot be read");
        }
        while (query.next()) {
            if (!TerrainTile(query.value(0).toByteArray()).isValid()) {
                return QStringLiteral("it holds a terrain tile that does not read");
            }
        }
    }
    return QString();
}

// Whether a set row is the default set, read as the merge reads it: a file that stores the flag as
// a fraction or a text must not have one set skipped by the checks and then merged as a plain set.
bool isDefaultSetFlag(const QVariant& flag)
{
    return flag.toInt() != 0;
}

// A zoom level as stored: a whole, finite number (a real of 1e300 is no level, whatever it converts to).
bool readZoomLevel(const QVariant& stored, qint64& level)
{
    bool ok = false;
    const double value = stored.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value != std::trunc(value) || std::fabs(value) > 1e6) {
        return false;
    }
    level = qint64(value);
    return true;
}

// Each set's zoom range within what its provider serves: deleting or downloading a set walks every
// level of its range, so a stored range of billions would never end.
QString checkZoomLevels(QSqlDatabase& db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT name, type, minZoom, maxZoom, defaultSet FROM TileSets"))) {
        return QStringLiteral("its tile sets cannot be read");
    }
    while (query.next()) {
        if (isDefaultSetFlag(query.value(4))) {
            continue;
        }
        const UrlFactory::SharedMapProvider provider = UrlFactory::getMapProviderFromQtMapId(query.value(1).toInt());
        const bool elevation = provider && provider->isElevation();
        const qint64 lowest = elevation ? UrlFactory::elevationZoom : UrlFactory::minZoom;
        const qint64 highest = elevation ? UrlFactory::elevationZoom : UrlFactory::maxZoom;
        qint64 minZoom = 0;
        qint64 maxZoom = 0;
        const bool minOk = readZoomLevel(query.value(2), minZoom);
        const bool maxOk = readZoomLevel(query.value(3), maxZoom);
        if (!minOk || !maxOk || minZoom < lowest || maxZoom > highest || minZoom > maxZoom) {
            return QStringLiteral("its tile set \"%1\" has zoom levels %2 to %3, outside %4 to %5")
                .arg(query.value(0).toString(), query.value(2).toString(), query.value(3).toString())
                .arg(lowest)
                .arg(highest);
        }
    }
    return QString();
}

} // namespace

KVXTileSetExchange::KVXTileSetExchange(KVXTileCacheDatabase& cache, const QString& cachePath)
    : _cache(cache)
    , _db(*cache.connection())
    , _cachePath(cachePath)
{
}

bool KVXTileSetExchange::isCachePath(const QString& path) const
{
    const QFileInfo given(path);
    const QFileInfo cache(_cachePath);
    if (given.exists() && cache.exists()) {
        return given.canonicalFilePath() == cache.canonicalFilePath();
    }
    return given.absoluteFilePath() == cache.absoluteFilePath();
}

QString KVXTileSetExchange::checkImportFile(QSqlDatabase& db)
{
    QSqlQuery query(db);
    // Nothing the file's schema names (views, triggers, functions in defaults) may run here.
    query.exec(QStringLiteral("PRAGMA trusted_schema=OFF"));
    if (!query.exec(QStringLiteral("SELECT type, name FROM sqlite_master"))) {
        return QStringLiteral("it is not a tile database");
    }
    QSet<QString> tables;
    while (query.next()) {
        const QString type = query.value(0).toString();
        if (type == QLatin1String("trigger") || type == QLatin1String("view")) {
            return QStringLiteral("it holds triggers or views");
        }
        if (type == QLatin1String("table")) {
            tables.insert(query.value(1).toString());
        }
    }
    for (const auto& [table, columns] : requiredTables) {
        if (!tables.contains(table)) {
            return QStringLiteral("it has no table %1").arg(table);
        }
        QSet<QString> present;
        if (query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
            while (query.next()) {
                present.insert(query.value(1).toString());
            }
        }
        for (const QString& column : columns) {
            if (!present.contains(column)) {
                return QStringLiteral("its table %1 has no column %2").arg(table, column);
            }
        }
    }
    if (!query.exec(QStringLiteral("PRAGMA quick_check")) || !query.next()
        || query.value(0).toString() != QLatin1String("ok")) {
        return QStringLiteral("it is damaged");
    }
    query.finish();
    const QString zoomRefused = checkZoomLevels(db);
    if (!zoomRefused.isEmpty()) {
        return zoomRefused;
    }
    return checkTerrainTiles(db);
}

QString KVXTileSetExchange::exportSets(
    const QList<KVXTileSetRecord>& sets, const QString& path, const Progress& progress)
{
    if (isCachePath(path)) {
        return QStringLiteral("Cannot export into the tile cache itself");
    }
    QFile::remove(path);
    KVXTileCacheDatabase target;
    if (!target.openFile(path, connectionName)) {
        qCritical() << "Map Cache SQL error (create export database):" << target.lastError();
        return QStringLiteral("Error opening export database");
    }
    if (!target.createSchema(false)) {
        target.close();
        QFile::remove(path);
        return QStringLiteral("Error creating export database");
    }
    quint32 tileCount = 0;
    for (const KVXTileSetRecord& set : sets) {
        tileCount += set.defaultSet ? set.totalTileCount : set.uniqueTileCount;
    }
    tileCount = qMax(tileCount, quint32(1));
    quint32 currentCount = 0;
    QString error;
    for (const KVXTileSetRecord& set : sets) {
        if (!_exportSet(*target.connection(), set, tileCount, currentCount, progress, error)) {
            break;
        }
    }
    target.close();
    return error;
}

bool KVXTileSetExchange::_exportSet(QSqlDatabase& target, const KVXTileSetRecord& set, quint32 tileCount,
    quint32& currentCount, const Progress& progress, QString& error)
{
    QSqlQuery addSet(target);
    addSet.prepare(QLatin1String(insertSet));
    bindAll(addSet,
        { set.name, set.mapTypeStr, set.topleftLat, set.topleftLon, set.bottomRightLat, set.bottomRightLon, set.minZoom,
            set.maxZoom, set.type == QLatin1String("Invalid") ? -1 : UrlFactory::getQtMapIdFromProviderType(set.type),
            set.totalTileCount, int(set.defaultSet), QDateTime::currentSecsSinceEpoch() });
    if (!addSet.exec()) {
        error = QStringLiteral("Error adding tile set to exported database");
        return false;
    }
    const quint64 exportSetId = addSet.lastInsertId().toULongLong();
    QSqlQuery members(_db);
    if (!members.exec(QStringLiteral("SELECT tileID FROM SetTiles WHERE setID = %1").arg(set.id))) {
        return true;
    }
    target.transaction();
    QSqlQuery read(_db);
    read.prepare(QStringLiteral("SELECT hash, format, tile, type FROM Tiles WHERE tileID = ?"));
    QSqlQuery write(target);
    write.prepare(QLatin1String(insertTile));
    QSqlQuery link(target);
    while (members.next()) {
        read.bindValue(0, members.value(0));
        if (!read.exec() || !read.next()) {
            continue;
        }
        const QByteArray tile = read.value(2).toByteArray();
        bindAll(write,
            { read.value(0), read.value(1), tile, tile.size(), read.value(3), QDateTime::currentSecsSinceEpoch() });
        read.finish();
        if (!write.exec()) {
            continue; // an earlier set of this export holds it
        }
        link.exec(QStringLiteral("INSERT INTO SetTiles(tileID, setID) VALUES(%1, %2)")
                      .arg(write.lastInsertId().toLongLong())
                      .arg(exportSetId));
        currentCount++;
        progress(percent(currentCount, tileCount));
    }
    target.commit();
    return true;
}

quint64 KVXTileSetExchange::_findSetId(const QString& name)
{
    QSqlQuery query(_db);
    query.prepare(QStringLiteral("SELECT setID FROM TileSets WHERE name = ?"));
    query.addBindValue(name);
    return query.exec() && query.next() ? query.value(0).toULongLong() : 0;
}

QString KVXTileSetExchange::_freeName(const QString& name)
{
    for (int n = 1; n <= 99; n++) {
        const QString candidate = QStringLiteral("%1 %2").arg(name).arg(n, 2, 10, QLatin1Char('0'));
        if (!_findSetId(candidate)) {
            return candidate;
        }
    }
    return QStringLiteral("%1 100").arg(name);
}

QString KVXTileSetExchange::mergeImport(const QString& path, const Progress& progress)
{
    if (isCachePath(path)) {
        return QStringLiteral("Cannot import the tile cache into itself");
    }
    KVXTileCacheDatabase source;
    if (!QFileInfo(path).isFile() || !source.openFile(path, connectionName, true)) {
        return QStringLiteral("Error opening import database");
    }
    QSqlDatabase& db = *source.connection();
    const QString refused = checkImportFile(db);
    if (!refused.isEmpty()) {
        source.close();
        return QStringLiteral("Invalid import database: %1").arg(refused);
    }
    QString error;
    quint32 tileCount = 0;
    {
        QSqlQuery count(db);
        if (count.exec(QStringLiteral("SELECT COUNT(tileID) FROM Tiles")) && count.next()) {
            tileCount = count.value(0).toUInt();
        }
    }
    if (tileCount) {
        QSqlQuery sets(db);
        if (!sets.exec(QStringLiteral("SELECT * FROM TileSets ORDER BY defaultSet DESC, name ASC"))) {
            error = QStringLiteral("No tile set in database");
        } else {
            quint32 currentCount = 0;
            int lastProgress = -1;
            while (sets.next() && _mergeSet(db, sets, tileCount, currentCount, lastProgress, progress, error)) { }
        }
    }
    source.close();
    if (tileCount == 0 && error.isEmpty()) {
        error = QStringLiteral("No unique tiles in imported database");
    }
    return error;
}

bool KVXTileSetExchange::_mergeSet(QSqlDatabase& source, const QSqlQuery& row, quint32& tileCount,
    quint32& currentCount, int& lastProgress, const Progress& progress, QString& error)
{
    const QSqlRecord set = row.record();
    const bool defaultSet = isDefaultSetFlag(set.value(QStringLiteral("defaultSet")));
    quint64 target = _cache.defaultSetId();
    if (!defaultSet) {
        QString name = set.value(QStringLiteral("name")).toString();
        if (_findSetId(name)) {
            name = _freeName(name);
        }
        QSqlQuery add(_db);
        add.prepare(QLatin1String(insertSet));
        bindAll(add,
            { name, set.value(QStringLiteral("typeStr")), set.value(QStringLiteral("topleftLat")),
                set.value(QStringLiteral("topleftLon")), set.value(QStringLiteral("bottomRightLat")),
                set.value(QStringLiteral("bottomRightLon")), set.value(QStringLiteral("minZoom")).toInt(),
                set.value(QStringLiteral("maxZoom")).toInt(), set.value(QStringLiteral("type")).toInt(),
                set.value(QStringLiteral("numTiles")).toUInt(), 0, QDateTime::currentSecsSinceEpoch() });
        if (!add.exec()) {
            error = QStringLiteral("Error adding imported tile set to database");
            return false;
        }
        target = add.lastInsertId().toULongLong();
    }
    QSqlQuery tiles(source);
    if (!tiles.exec(QStringLiteral("SELECT hash, format, tile, type FROM Tiles WHERE tileID IN (%1)")
                        .arg(KVXTileSetDatabase::uniqueTilesOf(set.value(QStringLiteral("setID")).toULongLong())))) {
        return true;
    }
    quint32 found = 0;
    quint32 saved = 0;
    _db.transaction();
    QSqlQuery write(_db);
    write.prepare(QLatin1String(insertTile));
    QSqlQuery link(_db);
    while (tiles.next()) {
        found++;
        const QByteArray tile = tiles.value(2).toByteArray();
        bindAll(write,
            { tiles.value(0), tiles.value(1), tile, tile.size(), tiles.value(3), QDateTime::currentSecsSinceEpoch() });
        if (!write.exec()) {
            continue; // cached already
        }
        link.exec(QStringLiteral("INSERT INTO SetTiles(tileID, setID) VALUES(%1, %2)")
                      .arg(write.lastInsertId().toLongLong())
                      .arg(target));
        saved++;
        currentCount++;
        if (tileCount) {
            const int p = percent(currentCount, tileCount);
            if (p != lastProgress) {
                progress(p);
                lastProgress = p;
            }
        }
    }
    _db.commit();
    QSqlQuery update(_db);
    if (saved) {
        if (update.exec(QStringLiteral("SELECT COUNT(size) FROM Tiles A INNER JOIN SetTiles B on A.tileID = B.tileID "
                                       "WHERE B.setID = %1")
                            .arg(target))
            && update.next()) {
            const quint32 count = update.value(0).toUInt();
            update.exec(QStringLiteral("UPDATE TileSets SET numTiles = %1 WHERE setID = %2").arg(count).arg(target));
        }
    } else if (!defaultSet) {
        KVXTileSetDatabase(_cache).deleteSet(target);
    }
    const quint32 skipped = found - saved;
    tileCount = skipped >= tileCount ? 0 : tileCount - skipped;
    return true;
}

QString KVXTileSetExchange::prepareReplacement(const QString& path, const QString& copyPath)
{
    if (isCachePath(path)) {
        return QStringLiteral("Cannot import the tile cache into itself");
    }
    QFile::remove(copyPath);
    if (!QFileInfo(path).isFile() || !QFile::copy(path, copyPath)) {
        return QStringLiteral("Error opening import database");
    }
    QFile(copyPath).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    KVXTileCacheDatabase copy;
    if (!copy.openFile(copyPath, connectionName)) {
        return QStringLiteral("Error opening import database");
    }
    QString refused = checkImportFile(*copy.connection());
    if (refused.isEmpty() && !copy.createSchema(true)) {
        refused = QStringLiteral("its tables cannot be completed");
    }
    // A link to a tile or a set the file lacks would hold its tile for a set that does not exist:
    // never pruned, and kept when its real set is deleted.
    QSqlQuery links(*copy.connection());
    if (refused.isEmpty()
        && !links.exec(QStringLiteral("DELETE FROM SetTiles WHERE tileID NOT IN (SELECT tileID FROM Tiles) OR setID "
                                      "NOT IN (SELECT setID FROM TileSets)"))) {
        refused = QStringLiteral("its tile links cannot be read");
    }
    links.finish();
    // The cache takes its default set by the flag but makes one by name where the name is missing:
    // a file flagging another set, or none, would leave the replaced cache with two default sets or
    // none, and the tiles the map caches afterwards linked to the wrong set or to no set at all.
    QSqlQuery defaults(*copy.connection());
    if (refused.isEmpty()) {
        defaults.prepare(QStringLiteral("UPDATE TileSets SET defaultSet = CASE WHEN name = ? THEN 1 ELSE 0 END"));
        defaults.addBindValue(QLatin1String(KVXTileCacheDatabase::defaultSetName));
        if (!defaults.exec()) {
            refused = QStringLiteral("its tile sets cannot be read");
        }
    }
    defaults.finish();
    // A set the file flagged as its default is a plain set now, and its range walked like any other.
    if (refused.isEmpty()) {
        refused = checkZoomLevels(*copy.connection());
    }
    copy.close();
    if (!refused.isEmpty()) {
        QFile::remove(copyPath);
        return QStringLiteral("Invalid import database: %1").arg(refused);
    }
    return QString();
}
