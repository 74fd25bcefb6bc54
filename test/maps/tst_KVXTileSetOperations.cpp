// The cache worker's tile-set tasks on the real cache file: a set over cached and over pending
// tiles (also pending in another set), download lists and states, the size estimates, delete (one
// transaction, shared tiles kept, pending tiles handed over), rename, the list order and the
// running totals.

#include "KVXTileSetDatabase.h"
#include "TileSetTestFixture.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtTest/QtTest>

using namespace MapsTest;

namespace {

// Queues tile-set tasks for the cache worker and checks the outcome two ways: by the signals and
// set objects the tasks hand back, and by SQL run on the cache file through _db. init gives each
// test a reset cache and a fresh _db, so tests share no rows. An area is a tile type, a zoom and
// inclusive column and row ranges: 10 to 12 by 20 to 21 makes six tiles. Queued work needs a sync,
// a fetch or a wait for its signal before its result is read. Set objects collected in _sets are
// deleted after each test.
const QString google = QStringLiteral("Google Street Map");

} // namespace

class tst_KVXTileSetOperations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup()
    {
        qDeleteAll(_sets);
        _sets.clear();
    }
    void allCachedSetGetsOnlyLinks();
    void secondSetOverPendingTiles();
    void deleteHandsPendingTilesOver();
    void downloadListAndStates();
    void estimates_data();
    void estimates();
    void deleteKeepsSharedTiles();
    void failedDeleteChangesNothing();
    void takenNames();
    void listOrder();
    void totalsFollowSets();
    void answersSurviveEarlyDelete();

private:
    // A null result is a failed save and is passed on to the caller without being collected. A
    // pointer returned here belongs to _sets, so a test must not delete it.
    KVXCachedTileSet* _create(const KVXTileSetRecord& record)
    {
        KVXCachedTileSet* const set = createSet(record);
        if (set) {
            _sets << set;
        }
        return set;
    }
    // Asks the worker for a new list, so the counts come from the cache as it is now, not from the
    // object made at creation. Sets with other names are collected too, since they were handed
    // over as well. Returns null if no set has the name.
    KVXCachedTileSet* _fetched(const QString& name)
    {
        KVXCachedTileSet* found = nullptr;
        for (KVXCachedTileSet* set : fetchSets()) {
            _sets << set;
            if (set->name() == name) {
                found = set;
            }
        }
        return found;
    }
    qint64 _count(const QString& statement) { return _db->value(statement).toLongLong(); }

    std::unique_ptr<TestDatabase> _db;
    QList<KVXCachedTileSet*> _sets;
};

void tst_KVXTileSetOperations::initTestCase()
{
    initProcess(QStringLiteral("TalvenkoTileSetOperationsTest"));
    QVERIFY(initMapEngine());
}

void tst_KVXTileSetOperations::init()
{
    // Fails a test on a non-empty warning unless it begins with the cache's SQL error prefix,
    // which the lookahead exempts. Qt Test drops this rule after each test function, so it has to
    // be set here and not once in initTestCase.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!Map Cache SQL error).")));
    QVERIFY(resetCache());
    // The assignment alone would construct the new TestDatabase before destroying the old one; the
    // reset makes sure the two never exist together.
    _db.reset();
    _db = std::make_unique<TestDatabase>(cachePath());
}

void tst_KVXTileSetOperations::allCachedSetGetsOnlyLinks()
{
    // Three columns by two rows of 100 bytes each: six tiles and 600 bytes, stored before the set
    // is created so that it finds its whole area in the cache.
    for (int x = 10; x <= 12; x++) {
        for (int y = 20; y <= 21; y++) {
            storeTile(google, x, y, 15, pngBytes(100));
        }
    }
    KVXCachedTileSet* const set = _create(areaRecord(QStringLiteral("Alps"), google, 15, 10, 12, 20, 21));
    QVERIFY(set);
    QVERIFY(set->id() > 1);
    QCOMPARE(_count(QStringLiteral("SELECT COUNT(*) FROM SetTiles WHERE setID = %1").arg(set->id())), 6);
    // With no tile missing, nothing may be queued for download.
    QCOMPARE(_count(QStringLiteral("SELECT COUNT(*) FROM TilesDownload")), 0);
    QCOMPARE(set->savedTileCount(), 6u);
    QCOMPARE(set->totalTileCount(), 6u);
    QCOMPARE(set->savedTileSize(), 600ull);
    QVERIFY(set->complete());
}

void tst_KVXTileSetOperations::secondSetOverPendingTiles()
{
    // A covers columns 10 to 12 and B columns 11 to 13, two rows each. They share the four tiles
    // of columns 11 and 12; column 13 belongs to B alone, which gives the two rows B lists itself.
    KVXCachedTileSet* const first = _create(areaRecord(QStringLiteral("A"), google, 15, 10, 12, 20, 21));
    KVXCachedTileSet* const second = _create(areaRecord(QStringLiteral("B"), google, 15, 11, 13, 20, 21));
    QVERIFY(first && second);
    QCOMPARE(_count(QStringLiteral("SELECT COUNT(*) FROM TilesDownload WHERE setID = %1").arg(first->id())), 6);
    // The shared column is listed once, for the first set.
    QCOMPARE(_count(QStringLiteral("SELECT COUNT(*) FROM TilesDownload WHERE setID = %1").arg(second->id())), 2);

    // A shared tile arrives for the first set: the second set, which waits for it too, gets it.
    storeTile(google, 11, 20, 15, pngBytes(300), first->id());
    // The counterpart: column 10 lies outside B, so this tile must be linked to A alone.
    storeTile(google, 10, 20, 15, pngBytes(300), first->id());
    // The SQL below does not go through the worker's queue, so the stores must be finished first.
    sync(*KVXMapEngine::instance());
    // A scalar subselect that turns a tile hash into its row id; it is filled in here and then
    // placed into the link queries.
    const QString tileId = QStringLiteral("(SELECT tileID FROM Tiles WHERE hash = '%1')");
    const QString shared = tileId.arg(UrlFactory::tileHash(google, 11, 20, 15));
    const QString own = tileId.arg(UrlFactory::tileHash(google, 10, 20, 15));
    QCOMPARE(_count(QStringLiteral("SELECT COUNT(*) FROM SetTiles WHERE tileID = %1").arg(shared)), 2);
    QCOMPARE(_count(QStringLiteral("SELECT COUNT(*) FROM SetTiles WHERE tileID = %1").arg(own)), 1);
    // B was created before the tiles arrived, so its count is read from a fresh fetch. One of the
    // two stored tiles is B's.
    QCOMPARE(_fetched(QStringLiteral("B"))->savedTileCount(), 1u);
}

void tst_KVXTileSetOperations::deleteHandsPendingTilesOver()
{
    KVXCachedTileSet* const first = _create(areaRecord(QStringLiteral("A"), google, 15, 10, 12, 20, 21));
    KVXCachedTileSet* const second = _create(areaRecord(QStringLiteral("B"), google, 15, 11, 13, 20, 21));
    QVERIFY(first && second);
    // Gives A's rows a state other than pending. If the hand-over kept that state, the check for
    // state 0 would find just B's own two rows instead of six.
    _db->exec(QStringLiteral("UPDATE TilesDownload SET state = 2 WHERE setID = %1").arg(first->id()));

    auto* const task = new KVXDeleteTileSetTask(first->id());
    // The spy is connected before the task is queued, so an early answer from the worker cannot be
    // missed.
    QSignalSpy deleted(task, &KVXDeleteTileSetTask::tileSetDeleted);
    KVXMapEngine::instance()->addTask(task);
    QTRY_VERIFY_WITH_TIMEOUT(!deleted.isEmpty(), 10000);
    // The second set now lists the four shared tiles it could not list before, as pending.
    QCOMPARE(
        _count(QStringLiteral("SELECT COUNT(*) FROM TilesDownload WHERE setID = %1 AND state = 0").arg(second->id())),
        6);
    // Before the delete there were 6 + 2 = 8 rows. The two of column 10, which B does not need, go
    // with A, and the four shared ones appear once each: 6.
    QCOMPARE(_count(QStringLiteral("SELECT COUNT(*) FROM TilesDownload")), 6);
}

void tst_KVXTileSetOperations::downloadListAndStates()
{
    KVXCachedTileSet* const set = _create(areaRecord(QStringLiteral("A"), google, 15, 10, 12, 20, 21));
    QVERIFY(set);
    // Asks for four of the six pending tiles, so that two remain that were never handed out.
    auto* const list = new KVXGetTileDownloadListTask(set->id(), 4);
    QSignalSpy fetched(list, &KVXGetTileDownloadListTask::tileListFetched);
    KVXMapEngine::instance()->addTask(list);
    QTRY_VERIFY_WITH_TIMEOUT(!fetched.isEmpty(), 10000);
    const QQueue<KVXTile> tiles = fetched.first().first().value<QQueue<KVXTile>>();
    QCOMPARE(tiles.size(), 4);
    QCOMPARE(tiles.first().type, google);
    // The hash must match the one computed from the tile's own column and row, which shows that
    // the fields of one entry belong together.
    QCOMPARE(tiles.first().hash, UrlFactory::tileHash(google, tiles.first().x, tiles.first().y, 15));
    // Handing tiles out also marks them as running, so that a later list does not offer them
    // again.
    QCOMPARE(_count(QStringLiteral("SELECT COUNT(*) FROM TilesDownload WHERE state = 1")), 4);

    // Each call only queues a task. The order of the calls matters: the failure has to be recorded
    // before the resume, or there would be nothing to put back.
    auto update = [&set](KVXTile::DownloadState state, const QString& hash) {
        KVXMapEngine::instance()->addTask(new KVXUpdateTileDownloadStateTask(set->id(), state, hash));
    };
    update(KVXTile::DownloadError, tiles.at(0).hash);
    update(KVXTile::DownloadComplete, tiles.at(1).hash);
    // Resuming puts the failed tile back; the two still in flight stay running.
    update(KVXTile::DownloadPending, QStringLiteral("*"));
    sync(*KVXMapEngine::instance());
    // The completed tile lost its row, 6 - 1 = 5: two still running, the failed one now pending
    // again, and two never handed out.
    QCOMPARE(_count(QStringLiteral("SELECT COUNT(*) FROM TilesDownload")), 5);
    QCOMPARE(_count(QStringLiteral("SELECT COUNT(*) FROM TilesDownload WHERE state = 1")), 2);
    QCOMPARE(_count(QStringLiteral("SELECT state FROM TilesDownload WHERE hash = '%1'").arg(tiles.at(0).hash)), 0);
}

void tst_KVXTileSetOperations::estimates_data()
{
    QTest::addColumn<int>("saved");
    QTest::addColumn<quint64>("totalSize");
    QTest::addColumn<quint32>("uniqueCount");
    // Read from the provider rather than written as a number, so the expected sizes follow the
    // provider's figure.
    const quint64 average = quint64(UrlFactory::averageSizeForType(google));
    // 40 tiles of 1000 bytes each would be the measured figure.
    QTest::newRow("none saved: provider average, all unique") << 0 << 40 * average << 40u;
    QTest::newRow("10 saved: still the provider average") << 10 << 40 * average << 10u;
    QTest::newRow("11 saved: measured average") << 11 << 40000ull << 11u;
    QTest::newRow("all saved: the sum") << 40 << 40000ull << 40u;
}

void tst_KVXTileSetOperations::estimates()
{
    QFETCH(int, saved);
    QFETCH(quint64, totalSize);
    QFETCH(quint32, uniqueCount);
    // Eight columns by five rows: 40 tiles.
    KVXCachedTileSet* const set = _create(areaRecord(QStringLiteral("A"), google, 16, 0, 7, 0, 4));
    QVERIFY(set);
    QCOMPARE(set->totalTileCount(), 40u);
    for (int i = 0; i < saved; i++) {
        // Fills the area row by row: i = 10 is column 2, row 1. Passing the set's id links the
        // tiles to this set and not to the default one, which is why the saved tiles count as
        // unique.
        storeTile(google, i % 8, i / 8, 16, pngBytes(1000, char(i)), set->id());
    }
    KVXCachedTileSet* const fetched = _fetched(QStringLiteral("A"));
    QVERIFY(fetched);
    QCOMPARE(fetched->savedTileCount(), quint32(saved));
    // With 11 saved, 11000 bytes / 11 tiles = 1000, times 40 tiles = 40000. With 10 saved the
    // measured average is not used yet.
    QCOMPARE(fetched->totalTilesSize(), totalSize);
    QCOMPARE(fetched->uniqueTileCount(), uniqueCount);
    QCOMPARE(fetched->complete(), saved == 40);
}

void tst_KVXTileSetOperations::deleteKeepsSharedTiles()
{
    // Stored without a set id, these four tiles belong to the default set.
    for (int x = 0; x <= 3; x++) {
        storeTile(google, x, 0, 17, pngBytes(100));
    }
    KVXCachedTileSet* const first = _create(areaRecord(QStringLiteral("A"), google, 17, 0, 2, 0, 0));
    // Columns 2 and 3 are cached already; 4 and 5 are not, so they become pending rows of B.
    KVXCachedTileSet* const second = _create(areaRecord(QStringLiteral("B"), google, 17, 2, 5, 0, 0));
    QVERIFY(first && second);
    // Lies outside B's area of row 0; the set id alone makes it B's tile.
    storeTile(google, 0, 1, 17, pngBytes(100), second->id());
    sync(*KVXMapEngine::instance());
    // Makes sure there are pending rows to remove, as the later check for zero would otherwise
    // prove nothing.
    QVERIFY(_count(QStringLiteral("SELECT COUNT(*) FROM TilesDownload WHERE setID = %1").arg(second->id())) > 0);

    // Tile 0,1 belongs to the second set alone; 2,0 and 3,0 to the default set as well.
    auto* const task = new KVXDeleteTileSetTask(second->id());
    QSignalSpy deleted(task, &KVXDeleteTileSetTask::tileSetDeleted);
    KVXMapEngine::instance()->addTask(task);
    QTRY_VERIFY_WITH_TIMEOUT(!deleted.isEmpty(), 10000);
    QCOMPARE(deleted.first().first().toULongLong(), second->id());
    // Five tiles were stored; only 0,1 had no other set to keep it.
    QCOMPARE(_count(QStringLiteral("SELECT COUNT(*) FROM Tiles")), 4);
    QCOMPARE(_count(QStringLiteral("SELECT COUNT(*) FROM TilesDownload")), 0);
    QCOMPARE(_count(QStringLiteral("SELECT COUNT(*) FROM SetTiles WHERE setID = %1").arg(second->id())), 0);
    // The default set and A remain.
    QCOMPARE(_count(QStringLiteral("SELECT COUNT(*) FROM TileSets")), 2);
}

void tst_KVXTileSetOperations::failedDeleteChangesNothing()
{
    KVXCachedTileSet* const set = _create(areaRecord(QStringLiteral("A"), google, 17, 0, 1, 0, 0));
    QVERIFY(set);
    // Makes the delete fail at the TileSets row. ABORT undoes just the failing statement and
    // leaves the transaction open, so earlier deletes are restored only if the worker rolls back
    // itself.
    QVERIFY(_db->exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON TileSets BEGIN SELECT RAISE(ABORT, 'kept'); "
                                     "END")));
    // Has to be announced before the task runs. Qt Test also fails the test if the announced
    // message never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("delete tile set")));
    auto* const task = new KVXDeleteTileSetTask(set->id());
    QSignalSpy deleted(task, &KVXDeleteTileSetTask::tileSetDeleted);
    QSignalSpy error(task, &KVXMapTask::error);
    KVXMapEngine::instance()->addTask(task);
    QTRY_VERIFY_WITH_TIMEOUT(!error.isEmpty(), 10000);
    // The signal's first argument is the task type, the second the text.
    QCOMPARE(error.first().at(1).toString(), QStringLiteral("Error deleting tile set"));
    QCOMPARE(deleted.count(), 0);
    // The statements before the failing one were rolled back.
    QCOMPARE(_count(QStringLiteral("SELECT COUNT(*) FROM TilesDownload WHERE setID = %1").arg(set->id())), 2);
    QVERIFY(_db->exec(QStringLiteral("DROP TRIGGER keep")));
}

void tst_KVXTileSetOperations::takenNames()
{
    QVERIFY(_create(areaRecord(QStringLiteral("Alps"), google, 15, 0, 0, 0, 0)));
    // All sets here cover the same single tile, so a refusal can come only from the name.
    KVXCachedTileSet* const other = _create(areaRecord(QStringLiteral("Andes"), google, 15, 0, 0, 0, 0));
    QVERIFY(other);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("add tileSet into TileSets")));
    QString error;
    // Calls createSet directly because no set is expected, and to receive the error text.
    QVERIFY(!createSet(areaRecord(QStringLiteral("Alps"), google, 15, 0, 0, 0, 0), &error));
    QCOMPARE(error, QStringLiteral("Error saving tile set"));

    auto* const rename = new KVXRenameTileSetTask(other->id(), QStringLiteral("Alps"));
    QSignalSpy renameError(rename, &KVXMapTask::error);
    KVXMapEngine::instance()->addTask(rename);
    QTRY_VERIFY_WITH_TIMEOUT(!renameError.isEmpty(), 10000);
    QCOMPARE(renameError.first().at(0).value<KVXMapTask::TaskType>(), KVXMapTask::taskRenameTileSet);
    QCOMPARE(renameError.first().at(1).toString(), QStringLiteral("Error renaming tile set"));

    KVXMapEngine::instance()->addTask(new KVXRenameTileSetTask(other->id(), QStringLiteral("Ural")));
    // The fetch is queued behind the rename, so finding the new name also shows that the refused
    // rename did not block a later one.
    QVERIFY(_fetched(QStringLiteral("Ural")));
}

void tst_KVXTileSetOperations::listOrder()
{
    // Created in an order that differs from the expected one, as does an order that ignores case
    // (a, b, C).
    for (const char* name : { "b", "C", "a" }) {
        QVERIFY(_create(areaRecord(QLatin1String(name), google, 15, 0, 0, 0, 0)));
    }
    QStringList names;
    for (KVXCachedTileSet* set : fetchSets()) {
        _sets << set;
        names << set->name();
    }
    // SQLite's binary order: capitals first.
    QCOMPARE(names,
        (QStringList {
            QStringLiteral("Default Tile Set"), QStringLiteral("C"), QStringLiteral("a"), QStringLiteral("b") }));
    // _sets holds the three created sets followed by the four listed ones, seven in total, so
    // index 7 - 4 = 3 is the head of the list.
    QVERIFY(_sets.at(_sets.size() - 4)->defaultSet());
}

void tst_KVXTileSetOperations::totalsFollowSets()
{
    QSignalSpy totals(KVXMapEngine::instance(), &KVXMapEngine::updateTotals);
    for (int x = 0; x < 4; x++) {
        storeTile(google, x, 0, 18, pngBytes(50));
    }
    sync(*KVXMapEngine::instance());
    // The arguments are the count and size of all tiles, then of those in the default set alone: 4
    // x 50 = 200 bytes for both. The signal may arrive after sync returns, hence the retry; the
    // empty check protects last().
    QTRY_VERIFY(!totals.isEmpty() && totals.last() == (QVariantList { 4u, 200ull, 4u, 200ull }));
    // Two of them join a set: they no longer count as the map view's own tiles.
    QVERIFY(_create(areaRecord(QStringLiteral("A"), google, 18, 0, 1, 0, 0)));
    sync(*KVXMapEngine::instance());
    // Columns 0 and 1 now belong to A too, leaving two tiles and 100 bytes for the default set;
    // the overall totals stay.
    QTRY_VERIFY(totals.last() == (QVariantList { 4u, 200ull, 2u, 100ull }));
    KVXCachedTileSet* const fetchedDefault = fetchSets().value(0);
    _sets << fetchedDefault;
    // The default set reports every cached tile as saved, but as its total only the two that no
    // other set holds.
    QCOMPARE(fetchedDefault->savedTileCount(), 4u);
    QCOMPARE(fetchedDefault->totalTileCount(), 2u);
}

void tst_KVXTileSetOperations::answersSurviveEarlyDelete()
{
    // Qt Quick delivers deferred deletes ahead of other posted events; a task deleted before its
    // queued answer still hands the set over.
    auto* const set = new KVXCachedTileSet(QStringLiteral("A"));
    set->applyRecord(areaRecord(QStringLiteral("A"), google, 15, 0, 0, 0, 0));
    // A QPointer turns null when its object is destroyed, which is how the loop below sees that a
    // task is gone.
    QPointer<KVXMapTask> create = new KVXCreateTileSetTask(set);
    QPointer<KVXMapTask> fetch = new KVXFetchTileSetTask;
    QList<KVXCachedTileSet*> received;
    connect(static_cast<KVXCreateTileSetTask*>(create.data()), &KVXCreateTileSetTask::tileSetSaved, this,
        [&received](KVXCachedTileSet* s) { received << s; });
    connect(static_cast<KVXFetchTileSetTask*>(fetch.data()), &KVXFetchTileSetTask::tileSetFetched, this,
        [&received](KVXCachedTileSet* s) { received << s; });
    KVXMapEngine::instance()->addTask(create);
    KVXMapEngine::instance()->addTask(fetch);
    QElapsedTimer elapsed;
    elapsed.start();
    // Dispatches deferred deletes and no other event, so a queued signal is not delivered by this
    // loop. The sets can reach the lambdas only if the answer is given by the time the task is
    // destroyed. The time limit keeps a lost task from hanging the test.
    while ((create || fetch) && elapsed.elapsed() < 10000) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::yieldCurrentThread();
    }
    QVERIFY(!create && !fetch);
    // Collected before the comparisons, so that cleanup deletes the sets even if one of them
    // fails.
    _sets << received;
    QCOMPARE(received.size(), 3); // the new set, then the default set and the new one listed
    // The saved set must be the very object given to the task, not a copy.
    QCOMPARE(received.first(), set);
    QVERIFY(set->id() > 1);
}

// Provides a QCoreApplication, whose event handling the queued signals and deferred deletes need,
// without requiring a display.
QTEST_GUILESS_MAIN(tst_KVXTileSetOperations)
#include "tst_KVXTileSetOperations.moc"
