// Tile-set import on files of any content: a file built from the input with the cache's tables and
// rows of any values (sets with any provider, zoom range and area, tiles with any hash and body,
// terrain tiles among them, links and download rows), sometimes with an extra trigger or view and
// sometimes damaged afterwards, or the input's bytes as they stand. It is merged into a small cache
// or checked as the cache's replacement. A refused import leaves the cache as it was; a merge leaves
// a cache that would itself pass as an import (sound, zoom ranges of the providers, terrain tiles
// that read) whose links name stored tiles and sets; an accepted replacement is such a file too.

#include "FuzzSupport.h"
#include "KVXSqliteStatement.h"
#include "KVXTileCacheDatabase.h"
#include "KVXTileSetExchange.h"
#include "TerrainTile.h"
#include "UrlFactory.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVariant>

#include <fuzzer/FuzzedDataProvider.h>

namespace {

// One temporary directory holds the cache, its pristine original and the import file. It is
// created on the first call and deleted with its contents when the static is destroyed at a normal
// exit.
QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString pristinePath()
{
    return folder().filePath(QStringLiteral("pristine.db"));
}
QString cachePath()
{
    return folder().filePath(QStringLiteral("cache.db"));
}
QString importPath()
{
    return folder().filePath(QStringLiteral("import.db"));
}

// A terrain tile of the given grid over the given corners.
QByteArray terrainTile(double swLat, double swLon, double neLat, double neLon, int rows, int columns)
{
    TerrainTile::TileInfo_s info;
    info.swLat = swLat;
    info.swLon = swLon;
    info.neLat = neLat;
    info.neLon = neLon;
    info.gridSizeLat = int16_t(rows);
    info.gridSizeLon = int16_t(columns);
    QByteArray bytes = TerrainTile::serializeHeader(info);
    // A 2 by 2 grid appends 8 bytes, two per sample, and each height reads 0x0101 = 257 in either
    // byte order. The fuzzer also asks for negative grids: -2 by 3 gives a negative length, so
    // QByteArray stays empty and a header announcing a negative grid stands alone.
    bytes.append(QByteArray(2 * rows * columns, '\x01'));
    return bytes;
}

// Runs SQL text made here, with no parameters.
bool run(KVXSqliteConnection& db, const QString& statement)
{
    // The temporary from toUtf8() lives until the end of the full expression, so the pointer stays
    // good for the whole exec() call.
    return db.exec(statement.toUtf8().constData());
}

// The cache every run starts from: one set of the cache's own with two map tiles and a terrain tile
// (the default set holds them all), made once and copied.
void makePristine()
{
    // What is built here must itself pass checkImportFile(), because checkSound() also runs on a
    // cache whose merge was refused.
    KVXTileCacheDatabase cache;
    FUZZ_CHECK(cache.open(pristinePath()));
    FUZZ_CHECK(cache.createSchema(true));
    KVXSqliteConnection& db = cache.connection();
    // Only the main database file is copied for each run. With a rollback journal the committed
    // rows are in that file, while in WAL mode some could still be in a "-wal" file beside it.
    FUZZ_CHECK(db.exec("PRAGMA journal_mode=DELETE"));
    const QString google = QStringLiteral("Google Street Map");
    const QString elevation = UrlFactory::elevationProviderTypes().value(0);
    // This row is set 2 in the links below, the default set being set 1. Its numTiles of 2 matches
    // the two map tiles linked to it, and their zoom of 3 lies within its range of 3 to 5.
    FUZZ_CHECK(run(db,
        QStringLiteral("INSERT INTO TileSets(name, typeStr, minZoom, maxZoom, type, numTiles, defaultSet) "
                       "VALUES('Mine', 'Google Street Map', 3, 5, %1, 2, 0)")
            .arg(UrlFactory::getQtMapIdFromProviderType(google))));
    const struct {
        QString hash;
        QByteArray body;
        QString type;
    } tiles[] = {
        { UrlFactory::tileHash(google, 1, 1, 3), QByteArray(40, 'a'), google },
        { UrlFactory::tileHash(google, 2, 1, 3), QByteArray(50, 'b'), google },
        { UrlFactory::tileHash(elevation, 0, 0, 1), terrainTile(0, 0, 0.01, 0.01, 2, 2), elevation },
    };
    {
        // The inner scope ends the statement before the cache is closed. Bind positions count from
        // 0 here, unlike SQLite's own API, which counts from 1.
        KVXSqliteStatement insert(
            db, "INSERT INTO Tiles(hash, format, tile, size, type, date) VALUES(?, 'png', ?, ?, ?, 1)");
        for (const auto& tile : tiles) {
            insert.bind(0, tile.hash);
            insert.bind(1, tile.body);
            insert.bind(2, qint64(tile.body.size()));
            insert.bind(3, UrlFactory::getQtMapIdFromProviderType(tile.type));
            FUZZ_CHECK(insert.exec());
        }
    }
    FUZZ_CHECK(db.exec("INSERT INTO SetTiles(setID, tileID) SELECT 1, tileID FROM Tiles"));
    FUZZ_CHECK(run(db,
        QStringLiteral("INSERT INTO SetTiles(setID, tileID) SELECT 2, tileID FROM Tiles WHERE type = %1")
            .arg(UrlFactory::getQtMapIdFromProviderType(google))));
    cache.close();
}

// Everything an import may change, in one digest.
QByteArray digest(KVXSqliteConnection& db)
{
    // Two digests are equal only if the rows are read in the same order, hence the ORDER BY in
    // every query.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const char* statement : { "SELECT tileID, hash, format, tile, size, type FROM Tiles ORDER BY tileID",
             "SELECT setID, name, typeStr, topleftLat, topleftLon, bottomRightLat, bottomRightLon, minZoom, maxZoom, "
             "type, numTiles, defaultSet FROM TileSets ORDER BY setID",
             "SELECT setID, tileID FROM SetTiles ORDER BY setID, tileID",
             "SELECT setID, hash, type, x, y, z, state FROM TilesDownload ORDER BY hash" }) {
        KVXSqliteStatement query(db, statement);
        FUZZ_CHECK(query.exec());
        while (query.next()) {
            for (int i = 0; i < query.columnCount(); i++) {
                const QVariant value = query.value(i);
                // Each value goes in both as text and as raw bytes: a tile body that is not valid
                // UTF-8 loses detail in the text form but not in the other. "|" ends a value and
                // "#" a table, so content moving from one column to the next changes the digest.
                hash.addData(value.toString().toUtf8());
                hash.addData(value.toByteArray());
                hash.addData("|");
            }
        }
        // next() returns false at the last row and also on an error. Without this check a read
        // that broke off would pass for a shorter table.
        FUZZ_CHECK(!query.failed());
        hash.addData("#");
    }
    return hash.result();
}

// For queries that always give a row, such as COUNT(*): having no row counts as a failure, not as
// zero.
int scalar(KVXSqliteConnection& db, const char* statement)
{
    KVXSqliteStatement query(db, statement);
    FUZZ_CHECK(query.exec() && query.next());
    return query.value(0).toInt();
}

// The file to import, from the rest of the input.
void buildImport(FuzzedDataProvider& input)
{
    // The order of the Consume calls decides what an input means, so moving one changes the file
    // that a saved input builds. Once the input runs out, ranged values fall to their minimum and
    // bools to false: an empty input gives the full schema with no rows and no damage.
    QFile::remove(importPath());
    if (input.ConsumeBool()) {
        // This takes all that is left of the input, so there is nothing to choose damage with and
        // the function returns here.
        const std::string bytes = input.ConsumeRemainingBytesAsString();
        QFile file(importPath());
        FUZZ_CHECK(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
        return;
    }
    const QStringList types = UrlFactory::providerTypes();
    // Picks 0 to 199 of 256 give the id of a known provider, the rest any integer, so most rows
    // get past a check of the type and reach the code behind it.
    const auto anyType = [&]() -> int {
        const uint8_t pick = input.ConsumeIntegral<uint8_t>();
        if (pick < 200 && !types.isEmpty()) {
            return UrlFactory::getQtMapIdFromProviderType(types.at(pick % types.size()));
        }
        return input.ConsumeIntegral<int>();
    };
    // An ordinary SQLite column can hold a value of another type than it declares, so a zoom may
    // be a small integer, one too large for int, text or a fraction.
    const auto anyZoom = [&]() -> QVariant {
        switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0:
            return input.ConsumeIntegralInRange(-2, 26);
        case 1:
            return QVariant::fromValue(input.ConsumeIntegral<qint64>());
        case 2:
            return QString::fromStdString(input.ConsumeRandomLengthString(8));
        default:
            return input.ConsumeFloatingPoint<double>();
        }
    };
    {
        KVXTileCacheDatabase file;
        FUZZ_CHECK(file.openFile(importPath()));
        KVXSqliteConnection& db = file.connection();
        // The rows must end up in the import file itself: the damage below is written straight
        // into it, and the import is given only its path.
        db.exec("PRAGMA journal_mode=DELETE");
        const uint8_t shape = input.ConsumeIntegral<uint8_t>();
        // Shapes 240 to 255 give a reduced schema: 240 has Tiles alone, 241 also a TileSets
        // without its other columns. Inserts into what is missing then fail, which is why the
        // results of the inserts below are not checked.
        if (shape < 240) {
            FUZZ_CHECK(file.createSchema(false));
        } else {
            // Some of the tables only, or with a column missing.
            db.exec("CREATE TABLE Tiles (tileID INTEGER PRIMARY KEY, hash TEXT, format TEXT, tile BLOB, size INTEGER, "
                    "type INTEGER, date INTEGER)");
            if (shape & 1) {
                db.exec("CREATE TABLE TileSets (setID INTEGER PRIMARY KEY, name TEXT)");
            }
        }
        // Only 251 to 255 get here. The trigger already fires on the links inserted further down,
        // so it can empty Tiles while the file is still being built.
        if (input.ConsumeIntegral<uint8_t>() > 250) {
            db.exec(input.ConsumeBool() ? "CREATE VIEW V AS SELECT * FROM Tiles"
                                        : "CREATE TRIGGER T AFTER INSERT ON SetTiles BEGIN DELETE FROM Tiles; END");
        }
        const int sets = input.ConsumeIntegralInRange(0, 4);
        for (int i = 0; i < sets; i++) {
            KVXSqliteStatement query(db,
                "INSERT INTO TileSets(name, typeStr, topleftLat, topleftLon, bottomRightLat, bottomRightLon, minZoom, "
                "maxZoom, type, numTiles, defaultSet) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            const int type = anyType();
            // "Mine" is also the name of the cache's own set, so a merge meets a name that is
            // already taken.
            query.bind(0,
                input.ConsumeBool() ? QStringLiteral("Mine")
                                    : QString::fromStdString(input.ConsumeRandomLengthString(12)));
            query.bind(1, UrlFactory::getProviderTypeFromQtMapId(type));
            for (int corner = 0; corner < 4; corner++) {
                query.bind(2 + corner, input.ConsumeFloatingPoint<double>());
            }
            query.bind(6, anyZoom());
            query.bind(7, anyZoom());
            query.bind(8, type);
            query.bind(9, input.ConsumeIntegral<int>());
            // Each set may claim to be the default, so a file can bring none or up to four, while
            // checkSound() wants exactly one afterwards.
            query.bind(10, input.ConsumeIntegralInRange(0, 1));
            query.exec();
        }
        const int tiles = input.ConsumeIntegralInRange(0, 8);
        for (int i = 0; i < tiles; i++) {
            const int type = anyType();
            const QString providerType = UrlFactory::getProviderTypeFromQtMapId(type);
            QString hash;
            switch (input.ConsumeIntegralInRange(0, 2)) {
            case 0:
                // The position need not exist at its zoom: column 7 at zoom 0 lies outside the
                // usual grid of 2^zoom columns.
                hash = UrlFactory::tileHash(providerType, input.ConsumeIntegralInRange(0, 7),
                    input.ConsumeIntegralInRange(0, 7), input.ConsumeIntegralInRange(0, 5));
                break;
            // The type stored with the row is still the one drawn above, so hash and type may
            // disagree.
            case 1:
                // The cache's own tiles, to merge onto.
                hash = UrlFactory::tileHash(
                    QStringLiteral("Google Street Map"), input.ConsumeIntegralInRange(1, 2), 1, 3);
                break;
            default:
                hash = QString::fromStdString(input.ConsumeRandomLengthString(24));
                break;
            }
            QByteArray body;
            if (input.ConsumeBool()) {
                body = terrainTile(input.ConsumeFloatingPoint<double>(), input.ConsumeFloatingPoint<double>(),
                    input.ConsumeFloatingPoint<double>(), input.ConsumeFloatingPoint<double>(),
                    input.ConsumeIntegralInRange(-2, 4), input.ConsumeIntegralInRange(-2, 4));
                // Cutting even one byte off a 2 by 2 tile leaves fewer than the 8 sample bytes its
                // header announces.
                body.chop(input.ConsumeIntegralInRange(0, 3));
            } else {
                body = QByteArray::fromStdString(input.ConsumeRandomLengthString(64));
            }
            KVXSqliteStatement query(
                db, "INSERT INTO Tiles(hash, format, tile, size, type, date) VALUES(?, ?, ?, ?, ?, ?)");
            query.bind(0, hash);
            query.bind(1, QStringLiteral("png"));
            query.bind(2, body);
            query.bind(3, input.ConsumeBool() ? int(body.size()) : input.ConsumeIntegral<int>());
            query.bind(4, type);
            query.bind(5, input.ConsumeIntegral<int>());
            query.exec();
        }
        const int links = input.ConsumeIntegralInRange(0, 12);
        for (int i = 0; i < links; i++) {
            KVXSqliteStatement query(db, "INSERT INTO SetTiles(setID, tileID) VALUES(?, ?)");
            // Ids count up from 1, so -1 and 0 name no row, and tile 9 is past the eight tiles a
            // file can have. Such links must not survive an import.
            query.bind(0, input.ConsumeIntegralInRange(-1, 5));
            query.bind(1, input.ConsumeIntegralInRange(-1, 9));
            query.exec();
        }
        const int downloads = input.ConsumeIntegralInRange(0, 3);
        for (int i = 0; i < downloads; i++) {
            KVXSqliteStatement query(
                db, "INSERT INTO TilesDownload(setID, hash, type, x, y, z, state) VALUES(?, ?, ?, ?, ?, ?, ?)");
            for (int column = 0; column < 7; column++) {
                // Column 1 is the hash, which takes the loop number so that the rows differ from
                // each other.
                query.bind(column, column == 1 ? QVariant(QString::number(i)) : QVariant(input.ConsumeIntegral<int>()));
            }
            query.exec();
        }
        // The database is closed before the damage, so that no open connection writes over the
        // changed bytes or holds pages read before them.
        file.close();
    }
    // Damage: a few bytes overwritten.
    const int damage = input.ConsumeIntegralInRange(0, 3);
    if (damage > 0) {
        QFile file(importPath());
        FUZZ_CHECK(file.open(QIODevice::ReadWrite));
        const qint64 size = file.size();
        // Offsets stop at size - 1, so bytes are replaced and the file never grows. An empty file
        // is skipped because its range would run from 0 to -1, which the provider does not accept.
        for (int i = 0; i < damage && size > 0; i++) {
            file.seek(input.ConsumeIntegralInRange<qint64>(0, size - 1));
            const char byte = char(input.ConsumeIntegral<uint8_t>());
            file.write(&byte, 1);
        }
    }
}

// Refusals are known by how their text begins, so these prefixes must follow the wording of the
// import code. An empty string, meaning success, matches none of them.
bool refusal(const QString& error)
{
    return error.startsWith(QLatin1String("Invalid import database"))
        || error.startsWith(QLatin1String("Error opening")) || error.startsWith(QLatin1String("Cannot import"))
        || error.startsWith(QLatin1String("No unique tiles"));
}

// What the cache (or an accepted replacement) keeps after an import.
void checkSound(KVXSqliteConnection& db)
{
    // The import's own check is run on the result, so whatever an import leaves could be imported
    // again. The counts after it cover the single default set and links without a tile or a set.
    const QString refused = KVXTileSetExchange::checkImportFile(db);
    if (!refused.isEmpty()) {
        std::fprintf(stderr, "refused after import: %s\n", qPrintable(refused));
    }
    FUZZ_CHECK(refused.isEmpty());
    FUZZ_CHECK(scalar(db, "SELECT COUNT(*) FROM TileSets WHERE defaultSet = 1") == 1);
    FUZZ_CHECK(scalar(db, "SELECT COUNT(*) FROM SetTiles WHERE tileID NOT IN (SELECT tileID FROM Tiles)") == 0);
    FUZZ_CHECK(scalar(db, "SELECT COUNT(*) FROM SetTiles WHERE setID NOT IN (SELECT setID FROM TileSets)") == 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initQt();
    makePristine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) {
        return 0;
    }
    FuzzedDataProvider input(data, size);
    // This is drawn before buildImport(), which may use up the whole input.
    const bool replace = input.ConsumeBool();
    buildImport(input);

    // The empty suffix removes the cache itself, since QFile::copy does not overwrite. A journal
    // or WAL file left from an earlier run could otherwise be applied to the fresh copy.
    for (const char* companion : { "", "-wal", "-shm", "-journal" }) {
        QFile::remove(cachePath() + QLatin1String(companion));
    }
    FUZZ_CHECK(QFile::copy(pristinePath(), cachePath()));
    QFile(cachePath()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    KVXTileCacheDatabase cache;
    FUZZ_CHECK(cache.open(cachePath()));
    // Taken after opening, so that anything open() changes is not counted against the import.
    const QByteArray before = digest(cache.connection());

    if (replace) {
        const QString copyPath = cachePath() + QStringLiteral(".import");
        const QString error = KVXTileSetExchange(cache, cachePath()).prepareReplacement(importPath(), copyPath);
        // Preparing a replacement only writes the copy, so the cache must be unchanged whether the
        // file is accepted or refused.
        FUZZ_CHECK(digest(cache.connection()) == before);
        if (!error.isEmpty()) {
            FUZZ_CHECK(refusal(error));
            FUZZ_CHECK(!QFile::exists(copyPath));
            return 0;
        }
        KVXTileCacheDatabase copy;
        FUZZ_CHECK(copy.openFile(copyPath));
        checkSound(copy.connection());
        copy.close();
        // A copy left here would make the next refused replacement fail its check that no copy
        // exists.
        QFile::remove(copyPath);
        return 0;
    }
    const QString error = KVXTileSetExchange(cache, cachePath()).mergeImport(importPath(), [](int percentage) {
        FUZZ_CHECK(percentage >= 0 && percentage <= 100);
    });
    // Only a refusal promises an unchanged cache. A merge that succeeds, or ends with an error of
    // other wording, is held to checkSound() alone.
    if (refusal(error)) {
        FUZZ_CHECK(digest(cache.connection()) == before);
    }
    checkSound(cache.connection());
    return 0;
}
