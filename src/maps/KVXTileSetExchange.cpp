/*
 * Moves tile sets between the cache and other SQLite files. exportSets writes chosen sets into a
 * new file, mergeImport adds a file's sets to the open cache, and prepareReplacement makes an
 * adjusted copy of a file that can take the cache's place. Both imports pass through
 * checkImportFile before any set or tile is taken from the file. Tile and set ids are numbered
 * afresh when rows are copied, so links are rebuilt from the last insert id. The public operations
 * return an empty text on success and the reason otherwise.
 */
#include "KVXTileSetExchange.h"

#include "KVXSqliteConnection.h"
#include "KVXSqliteStatement.h"
#include "KVXTileSetDatabase.h"
#include "MapProvider.h"
#include "TerrainTile.h"
#include "UrlFactory.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QVariant>

#include <cmath>

namespace {

// A plain INSERT on purpose: export and merge take its failure as a sign that the hash is stored
// already, and then make no link.
constexpr const char* insertTile = "INSERT INTO Tiles(hash, format, tile, size, type, date) VALUES(?, ?, ?, ?, ?, ?)";
// Unlike the insert of a newly created set, this one also writes defaultSet; the value lists given
// to bindAll follow this column order.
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

// total must not be 0, which both callers see to. The fraction is cut off, so 2 of 3 gives 66.
int percent(quint32 current, quint32 total)
{
    return int(double(current) / double(total) * 100.0);
}

// Binds from index 0, so the list must have its values in the order of the statement's question
// marks.
void bindAll(KVXSqliteStatement& query, const QVariantList& values)
{
    for (int i = 0; i < values.size(); i++) {
        query.bind(i, values.at(i));
    }
}

// Reads the stored elevation tiles through the terrain parser, so that a malformed one is refused
// here rather than met later in the cache. An empty text means that all of them read.
QString checkTerrainTiles(KVXSqliteConnection& db)
{
    KVXSqliteStatement query(db,
        QStringLiteral("SELECT tile FROM Tiles WHERE substr(hash, 1, length(hash) - %1) = ?")
            .arg(UrlFactory::tileHashSuffixLength));
    for (const QString& type : UrlFactory::elevationProviderTypes()) {
        // The front of the key is compared as text, so the padding counts: a provider hash of 1234
        // is looked for as 0000001234.
        query.bind(0, QString::asprintf("%010d", UrlFactory::providerHash(type)));
        if (!query.exec()) {
            return QStringLiteral("its tiles cannot be read");
        }
        while (query.next()) {
            if (!TerrainTile(query.bytesValue(0)).isValid()) {
                return QStringLiteral("it holds a terrain tile that does not read");
            }
        }
        if (query.failed()) {
            return QStringLiteral("its tiles cannot be read");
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
    // Text that reads as a number is accepted too, since an SQLite column can hold any type.
    bool ok = false;
    const double value = stored.toDouble(&ok);
    // 12.0 passes as 12 and 12.5 fails the whole-number test. 1e300 is finite and whole, so the
    // last limit stops it before a conversion that would overflow qint64.
    if (!ok || !std::isfinite(value) || value != std::trunc(value) || std::fabs(value) > 1e6) {
        return false;
    }
    level = qint64(value);
    return true;
}

// Each set's zoom range within what its provider serves: deleting or downloading a set walks every
// level of its range, so a stored range of billions would never end.
QString checkZoomLevels(KVXSqliteConnection& db)
{
    KVXSqliteStatement query(db, "SELECT name, type, minZoom, maxZoom, defaultSet FROM TileSets");
    if (!query.exec()) {
        return QStringLiteral("its tile sets cannot be read");
    }
    while (query.next()) {
        // The default set's range is not walked level by level, so its zoom values do not matter.
        if (isDefaultSetFlag(query.value(4))) {
            continue;
        }
        const UrlFactory::SharedMapProvider provider = UrlFactory::getMapProviderFromQtMapId(query.value(1).toInt());
        // An elevation provider serves a single level, so both limits become that one. An unknown
        // provider gets the general limits.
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
    // A set the read did not reach was not checked.
    return query.failed() ? QStringLiteral("its tile sets cannot be read") : QString();
}

// The names of a table's columns; false when they cannot be read.
bool columnsOf(KVXSqliteConnection& db, const QString& table, QSet<QString>& columns)
{
    KVXSqliteStatement query(db, "SELECT name FROM pragma_table_info(?)");
    query.bind(0, table);
    if (!query.exec()) {
        return false;
    }
    while (query.next()) {
        columns.insert(query.stringValue(0));
    }
    return !query.failed();
}

} // namespace

// _db is the connection of the cache, which must outlive this object.
KVXTileSetExchange::KVXTileSetExchange(KVXTileCacheDatabase& cache, const QString& cachePath)
    : _cache(cache)
    , _db(cache.connection())
    , _cachePath(cachePath)
{
}

// Guards the operations that delete, read or copy the given path against being pointed at the
// cache itself.
bool KVXTileSetExchange::isCachePath(const QString& path) const
{
    const QFileInfo given(path);
    const QFileInfo cache(_cachePath);
    // Canonical paths resolve symbolic links, so a link to the cache is recognised. They are empty
    // for a file that does not exist, hence the plain absolute paths below.
    if (given.exists() && cache.exists()) {
        return given.canonicalFilePath() == cache.canonicalFilePath();
    }
    return given.absoluteFilePath() == cache.absoluteFilePath();
}

// Returns the reason for refusing the file, or an empty text. The order matters: the schema is
// examined before any table is queried, the columns before the checks that select them, and the
// whole file before its tiles are parsed.
QString KVXTileSetExchange::checkImportFile(KVXSqliteConnection& db)
{
    // Nothing the file's schema names (views, triggers, functions in defaults) may run here.
    db.exec("PRAGMA trusted_schema=OFF");
    QSet<QString> tables;
    {
        KVXSqliteStatement query(db, "SELECT type, name FROM sqlite_master");
        if (!query.exec()) {
            return QStringLiteral("it is not a tile database");
        }
        while (query.next()) {
            const QString type = query.stringValue(0);
            if (type == QLatin1String("trigger") || type == QLatin1String("view")) {
                // prepareReplacement writes to its copy after this check, and a trigger would fire
                // on those writes.
                return QStringLiteral("it holds triggers or views");
            }
            if (type == QLatin1String("table")) {
                tables.insert(query.stringValue(1));
            }
        }
        // A schema read only in part might hide a trigger.
        if (query.failed()) {
            return QStringLiteral("it is not a tile database");
        }
    }
    for (const auto& [table, columns] : requiredTables) {
        if (!tables.contains(table)) {
            return QStringLiteral("it has no table %1").arg(table);
        }
        QSet<QString> present;
        // When the columns cannot be read, present lacks names and the loop refuses the file at
        // the first one missing.
        columnsOf(db, table, present);
        for (const QString& column : columns) {
            if (!present.contains(column)) {
                return QStringLiteral("its table %1 has no column %2").arg(table, column);
            }
        }
    }
    {
        // SQLite answers with a single row "ok" for a sound file and with descriptions of the
        // damage otherwise.
        KVXSqliteStatement check(db, "PRAGMA quick_check");
        if (!check.exec() || !check.next() || check.stringValue(0) != QLatin1String("ok")) {
            return QStringLiteral("it is damaged");
        }
    }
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
    // An existing file would otherwise keep its old sets and tiles beside the exported ones. This
    // has to follow the cache path test above.
    QFile::remove(path);
    KVXTileCacheDatabase target;
    if (!target.openFile(path)) {
        qCritical() << "Map Cache SQL error (create export database):" << target.lastError();
        return QStringLiteral("Error opening export database");
    }
    // No default set row is made here: the exported sets bring their own rows and flags, and a
    // second one would appear beside an exported default set.
    if (!target.createSchema(false)) {
        target.close();
        QFile::remove(path);
        return QStringLiteral("Error creating export database");
    }
    // The expected number of tiles, used for progress only. It relies on the counts that
    // computeSetTotals filled in.
    quint32 tileCount = 0;
    for (const KVXTileSetRecord& set : sets) {
        tileCount += set.defaultSet ? set.totalTileCount : set.uniqueTileCount;
    }
    // Keeps the percentage from dividing by zero when the sets hold no tiles.
    tileCount = qMax(tileCount, quint32(1));
    quint32 currentCount = 0;
    QString error;
    for (const KVXTileSetRecord& set : sets) {
        if (!_exportSet(target.connection(), set, tileCount, currentCount, progress, error)) {
            break;
        }
    }
    target.close();
    return error;
}

// Writes the set's row, then follows its links in the cache and copies the tiles one by one into
// target. False comes with error filled in and ends the export; currentCount runs on from set to
// set.
bool KVXTileSetExchange::_exportSet(KVXSqliteConnection& target, const KVXTileSetRecord& set, quint32 tileCount,
    quint32& currentCount, const Progress& progress, QString& error)
{
    KVXSqliteStatement addSet(target, insertSet);
    // "Invalid" is the word fetchSets gives to an unknown provider; it is stored as -1 instead of
    // being looked up.
    bindAll(addSet,
        { set.name, set.mapTypeStr, set.topleftLat, set.topleftLon, set.bottomRightLat, set.bottomRightLon, set.minZoom,
            set.maxZoom, set.type == QLatin1String("Invalid") ? -1 : UrlFactory::getQtMapIdFromProviderType(set.type),
            set.totalTileCount, int(set.defaultSet), QDateTime::currentSecsSinceEpoch() });
    if (!addSet.exec()) {
        error = QStringLiteral("Error adding tile set to exported database");
        return false;
    }
    // Taken before the tiles are inserted, as each insert replaces the last row id.
    const qint64 exportSetId = target.lastInsertId();
    KVXSqliteStatement members(_db, "SELECT tileID FROM SetTiles WHERE setID = ?");
    members.bind(0, set.id);
    if (!members.exec()) {
        return true;
    }
    target.transaction();
    // The reads run on the cache's connection and the writes on the export file's, so the
    // transaction covers the export file only.
    KVXSqliteStatement read(_db, "SELECT hash, format, tile, type FROM Tiles WHERE tileID = ?");
    KVXSqliteStatement write(target, insertTile);
    KVXSqliteStatement link(target, "INSERT INTO SetTiles(tileID, setID) VALUES(?, ?)");
    while (members.next()) {
        read.bind(0, members.int64Value(0));
        if (!read.exec() || !read.next()) {
            continue;
        }
        const QByteArray tile = read.bytesValue(2);
        // The size is taken from the bytes actually read, not from the stored column, and the date
        // becomes that of the export.
        bindAll(write,
            { read.value(0), read.value(1), tile, tile.size(), read.value(3), QDateTime::currentSecsSinceEpoch() });
        read.finish();
        // The tile is then not linked to this set either: one shared by two exported sets appears
        // in the file under the first of them only.
        if (!write.exec()) {
            continue; // an earlier set of this export holds it
        }
        // The tile's id in the export file, which has nothing to do with its id in the cache.
        link.bind(0, target.lastInsertId());
        link.bind(1, exportSetId);
        link.exec();
        currentCount++;
        progress(percent(currentCount, tileCount));
    }
    // The export must not look complete when its tiles did not all reach the file.
    if (members.failed() || !target.commit()) {
        target.rollback();
        error = QStringLiteral("Error writing tiles to exported database");
        return false;
    }
    return true;
}

// 0 means that no set has this name, and also that the look-up failed.
quint64 KVXTileSetExchange::_findSetId(const QString& name)
{
    KVXSqliteStatement query(_db, "SELECT setID FROM TileSets WHERE name = ?");
    query.bind(0, name);
    return query.exec() && query.next() ? quint64(query.int64Value(0)) : 0;
}

// Tries numbered names in turn: with "Alps 01" taken, "Alps" becomes "Alps 02".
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

// The file is opened for reading only and checked before the cache is touched. Sets are committed
// one at a time, so those merged before a failure stay in the cache.
QString KVXTileSetExchange::mergeImport(const QString& path, const Progress& progress)
{
    if (isCachePath(path)) {
        return QStringLiteral("Cannot import the tile cache into itself");
    }
    KVXTileCacheDatabase source;
    if (!QFileInfo(path).isFile() || !source.openFile(path, true)) {
        return QStringLiteral("Error opening import database");
    }
    KVXSqliteConnection& db = source.connection();
    const QString refused = checkImportFile(db);
    if (!refused.isEmpty()) {
        source.close();
        return QStringLiteral("Invalid import database: %1").arg(refused);
    }
    QString error;
    // Starts as the number of tiles in the file and shrinks as _mergeSet meets tiles the cache has
    // already. Ending at 0 therefore means that the file brought nothing new.
    quint32 tileCount = 0;
    {
        KVXSqliteStatement count(db, "SELECT COUNT(tileID) FROM Tiles");
        if (count.exec() && count.next()) {
            tileCount = quint32(count.int64Value(0));
        }
    }
    if (tileCount) {
        // The columns by name: the file may have more, in any order.
        KVXSqliteStatement sets(db,
            "SELECT setID, name, typeStr, topleftLat, topleftLon, bottomRightLat, bottomRightLon, minZoom, maxZoom, "
            "type, numTiles, defaultSet FROM TileSets ORDER BY defaultSet DESC, name ASC");
        if (!sets.exec()) {
            error = QStringLiteral("No tile set in database");
        } else {
            quint32 currentCount = 0;
            // Below any percentage, so that 0 is reported as well.
            int lastProgress = -1;
            // _mergeSet reads the current row of this query, so the query stays open throughout.
            // The loop ends at the last set or at the first error.
            while (sets.next() && _mergeSet(db, sets, tileCount, currentCount, lastProgress, progress, error)) { }
            if (sets.failed() && error.isEmpty()) {
                error = QStringLiteral("Error reading the tile sets of the imported database");
            }
        }
    }
    source.close();
    if (tileCount == 0 && error.isEmpty()) {
        error = QStringLiteral("No unique tiles in imported database");
    }
    return error;
}

// Adds the file's current set to the cache with the tiles the cache lacks. A default set flows
// into the cache's own default set, while another set gets a new row, which is removed again when
// it brings no tile.
bool KVXTileSetExchange::_mergeSet(KVXSqliteConnection& source, const KVXSqliteStatement& set, quint32& tileCount,
    quint32& currentCount, int& lastProgress, const Progress& progress, QString& error)
{
    const bool defaultSet = isDefaultSetFlag(set.value(11));
    quint64 target = _cache.defaultSetId();
    if (!defaultSet) {
        QString name = set.value(1).toString();
        // A name in use gets a number, so an import never changes an existing set of the same
        // name.
        if (_findSetId(name)) {
            name = _freeName(name);
        }
        KVXSqliteStatement add(_db, insertSet);
        // The zoom levels are converted because checkZoomLevels also accepts whole reals and
        // numeric text. The default flag is 0, as the cache has its default set already.
        bindAll(add,
            { name, set.value(2), set.value(3), set.value(4), set.value(5), set.value(6), set.value(7).toInt(),
                set.value(8).toInt(), set.value(9).toInt(), set.value(10).toUInt(), 0,
                QDateTime::currentSecsSinceEpoch() });
        if (!add.exec()) {
            error = QStringLiteral("Error adding imported tile set to database");
            return false;
        }
        target = quint64(_db.lastInsertId());
    }
    // Reads the tiles linked to this set alone within the file. In a file written by exportSets a
    // tile has one link, so that is the whole set.
    KVXSqliteStatement tiles(source,
        QStringLiteral("SELECT hash, format, tile, type FROM Tiles WHERE tileID IN (%1)")
            .arg(KVXTileSetDatabase::uniqueTilesOf(set.value(0).toULongLong())));
    if (!tiles.exec()) {
        return true;
    }
    quint32 found = 0;
    quint32 saved = 0;
    _db.transaction();
    {
        KVXSqliteStatement write(_db, insertTile);
        KVXSqliteStatement link(_db, "INSERT INTO SetTiles(tileID, setID) VALUES(?, ?)");
        while (tiles.next()) {
            found++;
            const QByteArray tile = tiles.bytesValue(2);
            bindAll(write,
                { tiles.value(0), tiles.value(1), tile, tile.size(), tiles.value(3),
                    QDateTime::currentSecsSinceEpoch() });
            if (!write.exec()) {
                continue; // cached already
            }
            // Links the new cache row; ids from the file mean nothing here.
            link.bind(0, _db.lastInsertId());
            link.bind(1, target);
            link.exec();
            saved++;
            currentCount++;
            if (tileCount) {
                const int p = percent(currentCount, tileCount);
                // Reports a percentage once: with 10000 tiles, the first 99 all give 0 and lead to
                // one call.
                if (p != lastProgress) {
                    progress(p);
                    lastProgress = p;
                }
            }
        }
    }
    if (!_db.commit()) {
        // None of the set's tiles arrived: what the cache holds must not count them.
        _db.rollback();
        // Sends control to the branch below that removes the set's row, which was inserted before
        // the transaction and so survives the rollback.
        saved = 0;
        error = QStringLiteral("Error adding imported tiles to database");
    }
    if (saved) {
        // Counted from the links, since a default set may have held tiles before this import;
        // numTiles then states what is really there.
        KVXSqliteStatement count(
            _db, "SELECT COUNT(size) FROM Tiles A INNER JOIN SetTiles B on A.tileID = B.tileID WHERE B.setID = ?");
        count.bind(0, target);
        if (count.exec() && count.next()) {
            const qint64 stored = count.int64Value(0);
            count.finish();
            KVXSqliteStatement update(_db, "UPDATE TileSets SET numTiles = ? WHERE setID = ?");
            update.bind(0, stored);
            update.bind(1, target);
            update.exec();
        }
    } else if (!defaultSet) {
        // A set that brought nothing new would stand empty in the list. deleteSet starts its own
        // transaction, so this has to follow the commit or rollback above.
        KVXTileSetDatabase(_cache).deleteSet(target);
    }
    if (!error.isEmpty()) {
        return false;
    }
    const quint32 skipped = found - saved;
    // The progress base loses the tiles that were not saved: 50 found and 30 saved turn 200 into
    // 180. The comparison keeps the unsigned subtraction from wrapping.
    tileCount = skipped >= tileCount ? 0 : tileCount - skipped;
    return true;
}

// Works on a copy, so the given file stays as it is. On success the adjusted copy is left at
// copyPath for the caller; when a check or an adjustment refuses it, the copy is removed.
QString KVXTileSetExchange::prepareReplacement(const QString& path, const QString& copyPath)
{
    if (isCachePath(path)) {
        return QStringLiteral("Cannot import the tile cache into itself");
    }
    // QFile::copy does not overwrite, so a leftover from an earlier attempt would make it fail.
    QFile::remove(copyPath);
    if (!QFileInfo(path).isFile() || !QFile::copy(path, copyPath)) {
        return QStringLiteral("Error opening import database");
    }
    // The copy takes over the source's permissions, and a read-only source would leave it closed
    // to the changes below.
    QFile(copyPath).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    KVXTileCacheDatabase copy;
    if (!copy.openFile(copyPath)) {
        return QStringLiteral("Error opening import database");
    }
    KVXSqliteConnection& db = copy.connection();
    QString refused = checkImportFile(db);
    // Runs only on a file that passed the checks, because it writes: it adds what the schema
    // lacks, including the default set's row that the flags below depend on.
    if (refused.isEmpty() && !copy.createSchema(true)) {
        refused = QStringLiteral("its tables cannot be completed");
    }
    // A link to a tile or a set the file lacks would hold its tile for a set that does not exist:
    // never pruned, and kept when its real set is deleted.
    if (refused.isEmpty()
        && !db.exec("DELETE FROM SetTiles WHERE tileID NOT IN (SELECT tileID FROM Tiles) OR setID NOT IN (SELECT setID "
                    "FROM TileSets)")) {
        refused = QStringLiteral("its tile links cannot be read");
    }
    // The cache takes its default set by the flag but makes one by name where the name is missing:
    // a file flagging another set, or none, would leave the replaced cache with two default sets or
    // none, and the tiles the map caches afterwards linked to the wrong set or to no set at all.
    if (refused.isEmpty()) {
        // Sets the flag on all rows in one statement: the set with the default name gets 1, and a
        // set such as "Alps" that was flagged gets 0.
        KVXSqliteStatement defaults(db, "UPDATE TileSets SET defaultSet = CASE WHEN name = ? THEN 1 ELSE 0 END");
        defaults.bind(0, QString(QLatin1String(KVXTileCacheDatabase::defaultSetName)));
        if (!defaults.exec()) {
            refused = QStringLiteral("its tile sets cannot be read");
        }
    }
    // A set the file flagged as its default is a plain set now, and its range walked like any other.
    if (refused.isEmpty()) {
        refused = checkZoomLevels(db);
    }
    // Closed before the file is removed or handed to the caller, as an open database file cannot
    // be deleted or replaced on some platforms.
    copy.close();
    if (!refused.isEmpty()) {
        QFile::remove(copyPath);
        return QStringLiteral("Invalid import database: %1").arg(refused);
    }
    return QString();
}
