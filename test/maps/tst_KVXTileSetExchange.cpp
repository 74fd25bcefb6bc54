// Export and import of tile sets between the cache and files of their own: shared tiles exported
// once, merged names, an all-cached merge, the default set merged into the cache's, a replacing
// import and its progress, and files that are refused with the cache left as it was (not SQLite,
// missing tables, triggers, views, a terrain tile with a negative grid, the cache's own path), and
// names, keys and a file name made to end the statement they go into, which arrive as plain text.

#include "KVXMapEngineManager.h"
#include "QmlObjectListModel.h"
#include "TerrainTile.h"
#include "TileSetTestFixture.h"

#include <QtTest/QtTest>

using namespace MapsTest;

namespace {

// Both sets of _twoSharingSets() use this one map type, which is what makes column 1 the same tile
// in both.
const QString google = QStringLiteral("Google Street Map");

// What a task reported until it ended. The error and the completion are separate: a refused import
// sets both, so a test of a refusal checks the text and that the end still came.
struct Outcome {
    QList<int> progress;
    QString error;
    bool completed = false;
};

} // namespace

// Most tests go the same way: init() empties the cache, _exportBoth() fills it and writes a file,
// the test may alter that file through a connection of its own, and _run() hands an import to the
// engine's worker and waits. The result is then read from the cache file by a separate connection,
// or through the engine. A test that skips the second resetCache() imports into a cache that still
// holds A, B and their tiles, which the refusal tests need to show that nothing was lost.
class tst_KVXTileSetExchange : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void exportStoresSharedTilesOnce();
    void exportReadsItsOwnCopies();
    void mergeRenamesTakenNames();
    void mergeOfCachedTilesAddsNothing();
    void mergeDefaultSetIntoDefaultSet();
    void replaceReportsProgress();
    void replaceDropsLinksToNothing();
    void replaceKeepsOneDefaultSet_data();
    void replaceKeepsOneDefaultSet();
    void replaceChecksFlaggedSetAsPlain();
    void hostileFilesRefused_data();
    void hostileFilesRefused();
    void ownPathRefused();
    void craftedTextStaysText_data();
    void craftedTextStaysText();
    void managerReloadsAfterImport();
    void managerShowsEveryRefusal();

private:
    // Two sets sharing the tiles of column 1: A over columns 0..1, B over 1..2, all cached.
    void _twoSharingSets()
    {
        // Three tiles, each with bytes made from its column. craftedTextStaysText() tells the
        // first tile from the last by their content, so the bytes must differ.
        for (int x = 0; x <= 2; x++) {
            storeTile(google, x, 0, 17, pngBytes(100, x));
        }
        _sets << createSet(areaRecord(QStringLiteral("A"), google, 17, 0, 1, 0, 0));
        _sets << createSet(areaRecord(QStringLiteral("B"), google, 17, 1, 2, 0, 0));
    }
    // Reads the sets anew from the cache, so they carry its current counts. Those not asked for go
    // into _sets too, as cleanup() has to delete them as well. The result is in the order of the
    // fetch, not of the names, and the caller does not own it.
    QList<KVXCachedTileSet*> _fetchedNamed(const QStringList& names)
    {
        QList<KVXCachedTileSet*> found;
        for (KVXCachedTileSet* set : fetchSets()) {
            _sets << set;
            if (names.contains(set->name())) {
                found << set;
            }
        }
        return found;
    }
    // Runs an export or import task to its end. Other task types have no completion connected here
    // and would run into the timeout. The signals are connected before addTask(), so none is
    // missed, and an error alone does not end the wait.
    Outcome _run(KVXMapTask* task)
    {
        Outcome outcome;
        // The receiver of the connections. It lives in the test's thread, so signals from the
        // worker's thread are queued and the lambdas run while qWaitFor() handles events. Declared
        // after the outcome, it is destroyed first, and a late signal cannot reach a lambda whose
        // references are gone.
        QObject context;
        const auto progress = [&outcome](int p) { outcome.progress << p; };
        const auto completed = [&outcome] { outcome.completed = true; };
        if (auto* exporting = qobject_cast<KVXExportTileTask*>(task)) {
            connect(exporting, &KVXExportTileTask::actionProgress, &context, progress);
            connect(exporting, &KVXExportTileTask::actionCompleted, &context, completed);
        } else if (auto* importing = qobject_cast<KVXImportTileTask*>(task)) {
            connect(importing, &KVXImportTileTask::actionProgress, &context, progress);
            connect(importing, &KVXImportTileTask::actionCompleted, &context, completed);
        }
        connect(task, &KVXMapTask::error, &context,
            [&outcome](KVXMapTask::TaskType, const QString& text) { outcome.error = text; });
        KVXMapEngine::instance()->addTask(task);
        if (!QTest::qWaitFor([&outcome] { return outcome.completed; }, 20000)) {
            // Replaces an error received earlier, so a timeout shows as such in each test that
            // compares the text.
            outcome.error = QStringLiteral("not completed");
        }
        return outcome;
    }
    // Returns the path of the file, or an empty string when the export failed or did not end.
    // Callers must check for that themselves: QVERIFY returns without a value and cannot be used
    // in a function that returns one.
    QString _exportBoth()
    {
        _twoSharingSets();
        const QString path = _dir.filePath(QStringLiteral("export.db"));
        const Outcome outcome
            = _run(new KVXExportTileTask(_fetchedNamed({ QStringLiteral("A"), QStringLiteral("B") }), path));
        return outcome.error.isEmpty() && outcome.completed ? path : QString();
    }
    qint64 _cacheCount(const QString& statement)
    {
        // A new connection for each call, so it reads the file that lies at cachePath() now, also
        // after a replacing import.
        TestDatabase db(cachePath());
        return db.value(statement).toLongLong();
    }

    QTemporaryDir _dir;
    // Owns the sets created or fetched by a test until cleanup(). Whoever deletes one earlier must
    // take it out of the list first.
    QList<KVXCachedTileSet*> _sets;
};

void tst_KVXTileSetExchange::initTestCase()
{
    initProcess(QStringLiteral("TalvenkoTileSetExchangeTest"));
    QVERIFY(initMapEngine());
}

void tst_KVXTileSetExchange::init()
{
    // Fails a test on a warning unless it starts with one of the three texts in brackets, which
    // refused files may cause: "taskError ..." passes, "QObject::connect: ..." does not. Qt drops
    // the pattern at the end of a test function, so it is set here and not in initTestCase().
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!(Map Cache SQL error|Terrain tile|taskError)).")));
    QVERIFY(resetCache());
}

// Runs after each data row, also after a failed check, so a row finds neither the sets nor the
// exported file of the one before it. The folder itself stays for the whole run.
void tst_KVXTileSetExchange::cleanup()
{
    qDeleteAll(_sets);
    _sets.clear();
    for (const QString& name : QDir(_dir.path()).entryList(QDir::Files)) {
        QFile::remove(_dir.filePath(name));
    }
}

void tst_KVXTileSetExchange::exportStoresSharedTilesOnce()
{
    const QString path = _exportBoth();
    QVERIFY(!path.isEmpty());
    TestDatabase file(path);
    // A and B cover two tiles each, but column 1 is in both: 2 + 2 - 1 = 3.
    QCOMPARE(file.value(QStringLiteral("SELECT COUNT(*) FROM Tiles")).toInt(), 3);
    const QList<QVariantList> sets
        = file.rows(QStringLiteral("SELECT setID, name, defaultSet FROM TileSets ORDER BY setID"));
    QCOMPARE(sets.size(), 2);
    QCOMPARE(sets.at(0).at(1).toString(), QStringLiteral("A"));
    // The shared tile is linked to the first set only.
    QCOMPARE(file.value(QStringLiteral("SELECT COUNT(*) FROM SetTiles WHERE setID = %1").arg(sets.at(0).at(0).toInt()))
                 .toInt(),
        2);
    // B covers columns 1 and 2 in the cache. Column 1 already went out with A, which leaves one
    // link.
    QCOMPARE(file.value(QStringLiteral("SELECT COUNT(*) FROM SetTiles WHERE setID = %1").arg(sets.at(1).at(0).toInt()))
                 .toInt(),
        1);
}

void tst_KVXTileSetExchange::exportReadsItsOwnCopies()
{
    // The sets may go (a reload of the list) while the export waits for the worker.
    _twoSharingSets();
    const QList<KVXCachedTileSet*> sets = _fetchedNamed({ QStringLiteral("A"), QStringLiteral("B") });
    const QString path = _dir.filePath(QStringLiteral("copies.db"));
    auto* const task = new KVXExportTileTask(sets, path);
    // The originals are deleted before _run() queues the task, so an export that still used them
    // would read freed memory. removeOne() keeps cleanup() from deleting them a second time.
    for (KVXCachedTileSet* set : sets) {
        _sets.removeOne(set);
        delete set;
    }
    QCOMPARE(_run(task).error, QString());
    TestDatabase file(path);
    QCOMPARE(file.value(QStringLiteral("SELECT COUNT(*) FROM TileSets")).toInt(), 2);
    QCOMPARE(file.value(QStringLiteral("SELECT COUNT(*) FROM Tiles")).toInt(), 3);
}

void tst_KVXTileSetExchange::mergeRenamesTakenNames()
{
    const QString path = _exportBoth();
    QVERIFY(!path.isEmpty());
    // The cache keeps A and gets a new A 01 beside it; B's tiles move there too after a reset.
    QVERIFY(resetCache());
    qDeleteAll(_sets);
    _sets.clear();
    // Zoom 10 keeps these two sets apart from the imported tiles at zoom 17: the names collide,
    // the tiles do not.
    _sets << createSet(areaRecord(QStringLiteral("A"), google, 10, 0, 0, 0, 0));
    _sets << createSet(areaRecord(QStringLiteral("A 01"), google, 10, 0, 0, 0, 0));
    const Outcome outcome = _run(new KVXImportTileTask(path, false));
    QCOMPARE(outcome.error, QString());
    QVERIFY(outcome.completed);
    QCOMPARE(outcome.progress.last(), 100);
    // A and A 01 are taken, so the imported A gets the next free number. B is free and keeps its
    // name.
    const QList<KVXCachedTileSet*> merged = _fetchedNamed({ QStringLiteral("A 02"), QStringLiteral("B") });
    QCOMPARE(merged.size(), 2);
    // The counts are those of the links in the file, two for A and one for B, as the export linked
    // the shared tile to A alone.
    QCOMPARE(merged.at(0)->savedTileCount(), 2u);
    QCOMPARE(merged.at(1)->savedTileCount(), 1u);
    QCOMPARE(_cacheCount(QStringLiteral("SELECT numTiles FROM TileSets WHERE name = 'A 02'")), 2);
}

void tst_KVXTileSetExchange::mergeOfCachedTilesAddsNothing()
{
    const QString path = _exportBoth();
    QVERIFY(!path.isEmpty());
    const qint64 sets = _cacheCount(QStringLiteral("SELECT COUNT(*) FROM TileSets"));
    // The cache was not reset, so it already holds the file's three tiles. No copies such as "A
    // 01" may appear, although the names are taken.
    const Outcome outcome = _run(new KVXImportTileTask(path, false));
    // The notice comes as an error, but the action still completes.
    QCOMPARE(outcome.error, QStringLiteral("No unique tiles in imported database"));
    QVERIFY(outcome.completed);
    QCOMPARE(_cacheCount(QStringLiteral("SELECT COUNT(*) FROM TileSets")), sets);
}

void tst_KVXTileSetExchange::mergeDefaultSetIntoDefaultSet()
{
    storeTile(google, 5, 5, 12, pngBytes(100, 1));
    sync(*KVXMapEngine::instance());
    // The tile was stored without a set being created for it, so it belongs to the default set.
    const QList<KVXCachedTileSet*> defaults = _fetchedNamed({ QStringLiteral("Default Tile Set") });
    QCOMPARE(defaults.size(), 1);
    defaults.first()->setTotalTileCount(1);
    const QString path = _dir.filePath(QStringLiteral("default.db"));
    QCOMPARE(_run(new KVXExportTileTask(defaults, path)).error, QString());
    QVERIFY(resetCache());
    const Outcome outcome = _run(new KVXImportTileTask(path, false));
    QCOMPARE(outcome.error, QString());
    // Still one set: the imported default set is not added beside the cache's own under a numbered
    // name. The join below shows that its tile moved into the flagged set.
    QCOMPARE(_cacheCount(QStringLiteral("SELECT COUNT(*) FROM TileSets")), 1);
    QCOMPARE(_cacheCount(QStringLiteral("SELECT COUNT(*) FROM SetTiles A JOIN TileSets B ON A.setID = B.setID WHERE "
                                        "B.defaultSet = 1")),
        1);
}

void tst_KVXTileSetExchange::replaceReportsProgress()
{
    const QString path = _exportBoth();
    QVERIFY(!path.isEmpty());
    QVERIFY(resetCache());
    const Outcome outcome = _run(new KVXImportTileTask(path, true));
    QCOMPARE(outcome.error, QString());
    // The exact list is compared, so a step that is added, dropped or reported twice fails here.
    QCOMPARE(outcome.progress, (QList<int> { 25, 50, 100 }));
    // Replacing takes the open cache away from the worker, so it must have a valid one again by
    // the time the task completes.
    QVERIFY(KVXMapEngine::instance()->worker()->isValid());
    // The file's sets and tiles, and a default set the export file did not have.
    QStringList names;
    for (KVXCachedTileSet* set : fetchSets()) {
        _sets << set;
        names << set->name();
    }
    // The order counts as well: the default set comes first, although the file brought only A and
    // B.
    QCOMPARE(names, (QStringList { QStringLiteral("Default Tile Set"), QStringLiteral("A"), QStringLiteral("B") }));
    QCOMPARE(_cacheCount(QStringLiteral("SELECT COUNT(*) FROM Tiles")), 3);
    // The worker writes into the new file.
    storeTile(google, 9, 9, 9, pngBytes(50, 2));
    QVERIFY(fetch(*KVXMapEngine::instance(), UrlFactory::tileHash(google, 9, 9, 9)).tile);
}

// Links to a tile or a set the file lacks are not taken over: the tile would stay held by a set
// that does not exist.
void tst_KVXTileSetExchange::replaceDropsLinksToNothing()
{
    const QString path = _exportBoth();
    QVERIFY(!path.isEmpty());
    {
        TestDatabase file(path);
        // One link with a missing set and one with a missing tile, so both ends of a link are
        // tested. The exported file has two sets and three tiles.
        QVERIFY(file.exec(QStringLiteral("INSERT INTO SetTiles(setID, tileID) SELECT 999, MIN(tileID) FROM Tiles")));
        QVERIFY(file.exec(QStringLiteral("INSERT INTO SetTiles(setID, tileID) SELECT MIN(setID), 999 FROM TileSets")));
    }
    QVERIFY(resetCache());
    const Outcome outcome = _run(new KVXImportTileTask(path, true));
    QCOMPARE(outcome.error, QString());
    QCOMPARE(_cacheCount(QStringLiteral("SELECT COUNT(*) FROM SetTiles WHERE tileID NOT IN (SELECT tileID FROM Tiles) "
                                        "OR setID NOT IN (SELECT setID FROM TileSets)")),
        0);
    // The file's own links came over.
    QCOMPARE(_cacheCount(QStringLiteral("SELECT COUNT(*) FROM SetTiles")), 3);
}

void tst_KVXTileSetExchange::replaceKeepsOneDefaultSet_data()
{
    // The exported file holds A and B but no set named "Default Tile Set", so in both rows the
    // import has to add that one itself.
    QTest::addColumn<QString>("damage");
    QTest::newRow("another set flagged default") << "UPDATE TileSets SET defaultSet = 1 WHERE name = 'A'";
    QTest::newRow("no set flagged default") << "UPDATE TileSets SET defaultSet = 0";
}

// The replaced cache has one default set, the one of its name, whatever the file's flags say.
void tst_KVXTileSetExchange::replaceKeepsOneDefaultSet()
{
    QFETCH(QString, damage);
    const QString path = _exportBoth();
    QVERIFY(!path.isEmpty());
    {
        TestDatabase file(path);
        QVERIFY(file.exec(damage));
    }
    QVERIFY(resetCache());
    const Outcome outcome = _run(new KVXImportTileTask(path, true));
    QCOMPARE(outcome.error, QString());
    // Two counts are needed: this one would be 2 if A kept its flag beside the default set, and
    // the next would be 0 if A had become the default set instead.
    QCOMPARE(_cacheCount(QStringLiteral("SELECT COUNT(*) FROM TileSets WHERE defaultSet = 1")), 1);
    QCOMPARE(
        _cacheCount(QStringLiteral("SELECT COUNT(*) FROM TileSets WHERE defaultSet = 1 AND name = 'Default Tile Set'")),
        1);
}

// A set the file flags as its default is skipped by the zoom check, but the replacement makes it a
// plain set: its range must then hold like any other's.
void tst_KVXTileSetExchange::replaceChecksFlaggedSetAsPlain()
{
    const QString path = _exportBoth();
    QVERIFY(!path.isEmpty());
    {
        TestDatabase file(path);
        QVERIFY(file.exec(QStringLiteral("UPDATE TileSets SET defaultSet = 1, maxZoom = 30 WHERE name = 'B'")));
    }
    // The cache still holds its own A and B here. The refusal must come before they are replaced,
    // so their number has to be the same afterwards.
    const qint64 sets = _cacheCount(QStringLiteral("SELECT COUNT(*) FROM TileSets"));
    const Outcome outcome = _run(new KVXImportTileTask(path, true));
    QVERIFY2(outcome.error.contains(QStringLiteral("zoom levels 17 to 30")), qPrintable(outcome.error));
    QCOMPARE(_cacheCount(QStringLiteral("SELECT COUNT(*) FROM TileSets")), sets);
    QCOMPARE(_cacheCount(QStringLiteral("SELECT COUNT(*) FROM TileSets WHERE maxZoom = 30")), 0);
}

void tst_KVXTileSetExchange::hostileFilesRefused_data()
{
    // "text", "damage" and "terrain" name changes made in code by hostileFilesRefused(). Other
    // values are SQL, split at each "|", so a statement here must not contain that character
    // itself.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not sqlite") << "text"
                                << "not a tile database";
    QTest::newRow("no TileSets table") << "DROP TABLE TileSets"
                                       << "no table TileSets";
    QTest::newRow("a column missing") << "DROP TABLE SetTiles|CREATE TABLE SetTiles (setID INTEGER)"
                                      << "no column tileID";
    QTest::newRow("trigger") << "CREATE TRIGGER t AFTER INSERT ON Tiles BEGIN DELETE FROM Tiles; END"
                             << "triggers";
    QTest::newRow("view") << "CREATE VIEW v AS SELECT * FROM Tiles"
                          << "triggers or views";
    QTest::newRow("negative terrain grid") << "terrain"
                                           << "terrain tile";
    // Its tables are all there, but a page of them is garbage.
    QTest::newRow("damaged page") << "damage"
                                  << "it is damaged";
    // Deleting or downloading a set walks every level of its range.
    QTest::newRow("zoom range to the int limit") << "UPDATE TileSets SET maxZoom = 2147483647 WHERE name = 'A'"
                                                 << "zoom levels 17 to 2147483647, outside 1 to 23";
    QTest::newRow("zoom level 0") << "UPDATE TileSets SET minZoom = 0 WHERE name = 'B'"
                                  << "zoom levels 0 to 17";
    // Both levels are within 1 to 23, so only the comparison of the two can refuse this set.
    QTest::newRow("range backwards") << "UPDATE TileSets SET minZoom = 18 WHERE name = 'B'"
                                     << "zoom levels 18 to 17";
    QTest::newRow("zoom level not a number") << "UPDATE TileSets SET maxZoom = 'x' WHERE name = 'B'"
                                             << "zoom levels 17 to x";
    // Far beyond a 64-bit integer. The reason leaves out the number, so the row does not depend on
    // how such a real is printed.
    QTest::newRow("zoom level a huge real") << "UPDATE TileSets SET maxZoom = 7.8e307 WHERE name = 'B'"
                                            << "outside 1 to 23";
    // 2.5 lies between 1 and 23 and below 17, so a check of the range alone would let it pass.
    QTest::newRow("zoom level a fraction") << "UPDATE TileSets SET minZoom = 2.5 WHERE name = 'B'"
                                           << "zoom levels 2.5 to 17";
    // The import reads such a flag as "not the default set" and merges the set as a plain one.
    QTest::newRow("default flag a text") << "UPDATE TileSets SET defaultSet = 'x', maxZoom = 30 WHERE name = 'B'"
                                         << "zoom levels 17 to 30";
}

void tst_KVXTileSetExchange::hostileFilesRefused()
{
    QFETCH(QString, change);
    QFETCH(QString, reason);
    const QString path = _exportBoth();
    QVERIFY(!path.isEmpty());
    if (change == QLatin1String("text")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(4096, 'x'));
    } else if (change == QLatin1String("damage")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QByteArray header = file.read(100);
        // SQLite keeps the page size in bytes 16 and 17 of the header, high byte first: 0x10 0x00
        // gives 16 * 256 = 4096.
        const int pageSize = (uchar(header.at(16)) << 8) | uchar(header.at(17));
        // With three pages or more, the last one is not the first, which holds the header and the
        // schema. The file then still opens as a database, and the damage lies further in.
        QVERIFY(pageSize >= 512 && file.size() >= 3 * pageSize);
        QVERIFY(file.seek(file.size() - pageSize));
        file.write(QByteArray(pageSize, char(0xA5)));
    } else if (change == QLatin1String("terrain")) {
        TerrainTile::TileInfo_s info;
        info.neLat = 1;
        info.neLon = 1;
        // A size computed from this grid would be negative: -4 * 3 = -12 points. The tile consists
        // of the header alone.
        info.gridSizeLat = -4;
        info.gridSizeLon = 3;
        TestDatabase file(path);
        QVERIFY(
            file.exec(QStringLiteral("INSERT INTO Tiles(hash, format, tile, size, type, date) VALUES(?, 'bin', ?, 56, "
                                     "0, 0)"),
                { UrlFactory::tileHash(QStringLiteral("Copernicus"), 1, 1, 1), TerrainTile::serializeHeader(info) }));
    } else {
        // Closed at the end of this block, so the changes are in the file before an import opens
        // it.
        TestDatabase file(path);
        for (const QString& statement : change.split(QLatin1Char('|'))) {
            QVERIFY(file.exec(statement));
        }
    }
    const qint64 tiles = _cacheCount(QStringLiteral("SELECT COUNT(*) FROM Tiles"));
    const qint64 sets = _cacheCount(QStringLiteral("SELECT COUNT(*) FROM TileSets"));
    // The same file is imported both ways in turn, so the first refusal must leave the file and
    // the cache usable for the second.
    for (const bool replace : { false, true }) {
        const Outcome outcome = _run(new KVXImportTileTask(path, replace));
        QVERIFY2(outcome.error.contains(reason), qPrintable(outcome.error));
        QVERIFY(outcome.completed);
        // A refused replacement must not leave the worker without an open cache.
        QVERIFY(KVXMapEngine::instance()->worker()->isValid());
        QCOMPARE(_cacheCount(QStringLiteral("SELECT COUNT(*) FROM Tiles")), tiles);
        QCOMPARE(_cacheCount(QStringLiteral("SELECT COUNT(*) FROM TileSets")), sets);
    }
}

void tst_KVXTileSetExchange::ownPathRefused()
{
    _twoSharingSets();
    const qint64 tiles = _cacheCount(QStringLiteral("SELECT COUNT(*) FROM Tiles"));
    for (const bool replace : { false, true }) {
        const Outcome outcome = _run(new KVXImportTileTask(cachePath(), replace));
        QVERIFY2(outcome.error.contains(QStringLiteral("tile cache into itself")), qPrintable(outcome.error));
    }
    // The other direction: an export that wrote its file here would overwrite the cache it reads
    // from. The tile count below shows that it was left alone.
    const Outcome exported = _run(new KVXExportTileTask(_fetchedNamed({ QStringLiteral("A") }), cachePath()));
    QVERIFY(exported.error.contains(QStringLiteral("into the tile cache itself")));
    QVERIFY(exported.completed);
    QCOMPARE(_cacheCount(QStringLiteral("SELECT COUNT(*) FROM Tiles")), tiles);
}

void tst_KVXTileSetExchange::craftedTextStaysText_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("merged") << false;
    QTest::newRow("replacing the cache") << true;
}

void tst_KVXTileSetExchange::craftedTextStaysText()
{
    QFETCH(bool, replace);
    const QString exported = _exportBoth();
    QVERIFY(!exported.isEmpty());
    // Spliced into a statement, the name would find every set and the key every tile.
    const QString name = QStringLiteral("A' OR '1'='1'; DROP TABLE Tiles; --");
    const QString hash = QStringLiteral("x' OR '1'='1");
    // The quotes would end a string or a quoted name if the path were pasted into a statement, and
    // the rest would then run as SQL.
    const QString path = _dir.filePath(QStringLiteral("it's\"; ATTACH 'other.db' AS o; --.db"));
    QVERIFY(QFile::rename(exported, path));
    QByteArray bytes;
    {
        TestDatabase file(path);
        // Bound as a parameter, so the text reaches the file unchanged and the import is the first
        // to be tested by it.
        QVERIFY(file.exec(QStringLiteral("UPDATE TileSets SET name = ? WHERE name = 'A'"), { name }));
        // The last tile: a key that matched anything would find the first one instead.
        const QString last = QStringLiteral("(SELECT MAX(tileID) FROM Tiles)");
        QVERIFY(file.exec(QStringLiteral("UPDATE Tiles SET hash = ? WHERE tileID = %1").arg(last), { hash }));
        bytes = file.value(QStringLiteral("SELECT tile FROM Tiles WHERE tileID = %1").arg(last)).toByteArray();
        QVERIFY(!bytes.isEmpty());
        // If the first and the last tile had the same bytes, the comparison at the end could not
        // tell which one the key found.
        QVERIFY(bytes != file.value(QStringLiteral("SELECT tile FROM Tiles ORDER BY tileID")).toByteArray());
    }
    QVERIFY(resetCache());
    const Outcome outcome = _run(new KVXImportTileTask(path, replace));
    QCOMPARE(outcome.error, QString());
    QVERIFY(outcome.completed);

    TestDatabase cache(cachePath());
    // The exact list of tables: one dropped by the name shows here, and so does one left over from
    // the import.
    QCOMPARE(cache.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")),
        QList<QVariantList>({ { QStringLiteral("SetTiles") }, { QStringLiteral("TileSets") },
            { QStringLiteral("Tiles") }, { QStringLiteral("TilesDownload") } }));
    QCOMPARE(cache.value(QStringLiteral("SELECT COUNT(*) FROM Tiles")).toInt(), 3);
    QVERIFY(cache.rows(QStringLiteral("SELECT name FROM TileSets")).contains(QVariantList { name }));
    QVERIFY(!QFile::exists(_dir.filePath(QStringLiteral("other.db"))));
    // The key has to find its own tile and no other, so the bytes are compared with those read
    // from the file before the import.
    const FetchResult fetched = fetch(*KVXMapEngine::instance(), hash);
    QVERIFY2(fetched.tile, qPrintable(fetched.error));
    QCOMPARE(fetched.tile->image, bytes);
}

void tst_KVXTileSetExchange::managerReloadsAfterImport()
{
    const QString path = _exportBoth();
    QVERIFY(!path.isEmpty());
    QVERIFY(resetCache());
    KVXMapEngineManager manager;
    manager.setImportReplace(true);
    QSignalSpy action(&manager, &KVXMapEngineManager::importActionChanged);
    QVERIFY(manager.importSets(path));
    // Set before importSets() returns. The end of the import is seen once the event loop runs, in
    // the QTRY below.
    QCOMPARE(manager.importAction(), KVXMapEngineManager::ActionImporting);
    QTRY_COMPARE(manager.importAction(), KVXMapEngineManager::ActionDone);
    QCOMPARE(manager.actionProgress(), 100);
    // The list is reloaded after the import has ended, so it needs a wait of its own. Three sets:
    // the default one, A and B.
    QTRY_COMPARE(manager.tileSets()->count(), 3);
    // The manager stays at ActionDone until it is reset.
    manager.resetAction();
    QCOMPARE(manager.importAction(), KVXMapEngineManager::ActionNone);
}

// The same damaged file twice: each refusal reaches the view (errorMessageChanged with the text),
// and the status never reads "Done".
void tst_KVXTileSetExchange::managerShowsEveryRefusal()
{
    const QString path = _exportBoth();
    QVERIFY(!path.isEmpty());
    {
        TestDatabase file(path);
        QVERIFY(file.exec(QStringLiteral("UPDATE TileSets SET maxZoom = 99 WHERE name = 'A'")));
    }
    KVXMapEngineManager manager;
    QStringList shown;
    connect(&manager, &KVXMapEngineManager::errorMessageChanged, this, [&manager, &shown] {
        // The signal also comes when the text is cleared. Such changes are left out, so the list
        // holds one entry for each refusal shown.
        if (!manager.errorMessage().isEmpty()) {
            shown << manager.errorMessage();
        }
    });
    QList<int> actions;
    // Records the action at each change, so an ActionDone that lasted only a moment would still be
    // found at the end.
    connect(&manager, &KVXMapEngineManager::importActionChanged, this,
        [&manager, &actions] { actions << int(manager.importAction()); });
    for (int attempt = 1; attempt <= 2; attempt++) {
        // ignoreMessage() covers a single message, so it is needed again for each attempt. The
        // test also fails if the warning does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be imported")));
        QVERIFY(manager.importSets(path));
        QTRY_COMPARE(shown.count(), attempt);
        QVERIFY2(
            shown.last().startsWith(QStringLiteral("The tile set file could not be imported: its tile set \"A\" has "
                                                   "zoom levels 17 to 99")),
            qPrintable(shown.last()));
        // The second import starts only after the first has gone back to ActionNone.
        QTRY_COMPARE(manager.importAction(), KVXMapEngineManager::ActionNone);
    }
    QVERIFY(!actions.contains(int(KVXMapEngineManager::ActionDone)));
}

QTEST_GUILESS_MAIN(tst_KVXTileSetExchange)
#include "tst_KVXTileSetExchange.moc"
