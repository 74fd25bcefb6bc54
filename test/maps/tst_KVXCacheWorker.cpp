// The tile cache worker on a real SQLite file: the schema and the default set, save and fetch with
// their set links, refusals before the database is usable, files that cannot be used (kept, never
// deleted), the thread's idle end and restart (also when a task arrives while it is ending), the
// placeholder purge, stop, and the totals.

#include "KVXTileCacheDatabase.h"
#include "KVXTileSetTask.h"
#include "TileCacheTestFixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QSemaphore>
#include <QtCore/QSettings>

#include <QtTest/QtTest>
#include <algorithm>
#include <atomic>

using namespace MapsTest;

namespace {

// Holds the worker in the next task it starts once hold is set: inTask is released when it is held
// there, and it goes on when release is.
struct TaskHold {
    // Both semaphores start at zero. The test waits on this one before it queues further tasks or
    // drops a receiver, so what it does next happens while the worker is blocked.
    QSemaphore inTask;
    QSemaphore release;
    // Atomic, since the test's thread sets it while the worker's thread reads it. Set it only
    // after a sync, or an earlier task takes the hold in place of the intended one.
    std::atomic<bool> hold { false };

    // The hook captures this, so the TaskHold has to outlive the engine it is given to. The tests
    // declare it before the engine, which is therefore destroyed first.
    KVXCacheWorker::TestHooks hooks()
    {
        KVXCacheWorker::TestHooks hooks;
        hooks.beforeTask = [this] {
            // The exchange reads and clears the flag in one step, so one task is held for each
            // time it is set and the tasks behind it pass straight through.
            if (hold.exchange(false)) {
                // Report before blocking: the test releases the worker only after it has acquired
                // inTask, so the reverse order would leave both threads waiting for each other.
                inTask.release();
                release.acquire();
            }
        };
        return hooks;
    }
};

} // namespace

// Each test runs its own engine on a cache file in a new temporary directory, and looks at the
// result through the tasks' signals or through a second SQLite connection to the same file. Tasks
// run in the order they were queued, so a sync after a row of saves means that those saves are in
// the file. Where timing matters, semaphores in the worker's test hooks hold its thread at a known
// point; no test relies on a sleep.
class tst_KVXCacheWorker : public QObject
{
    Q_OBJECT

private slots:
    // Has to come before the first QSettings() in init(): it moves the home directory and the
    // settings file into a temporary directory, so the purge key is not written to the user's own
    // settings.
    void initTestCase() { initProcess(QStringLiteral("TalvenkoCacheWorkerTest")); }
    void init();
    void cleanup();
    void newFileSchema();
    void reopenAddsNothing();
    void unusableFileKept_data();
    void unusableFileKept();
    void noCacheDirectory();
    void refusedBeforeInitialised();
    void saveBindsAndLinks();
    void duplicateSaveLinksRequestedSet();
    void fetchStoredAndMissing();
    void threadEndsWhenIdleAndRestarts();
    void taskWhileThreadEnds();
    void stopDeletesQueuedUnrun();
    void batchDeletedAfterAnswers();
    void fetchesAnsweredInOrder_data();
    void fetchesAnsweredInOrder();
    void fetchAnswerNeedsNoDeferredDelete();
    void fetchForDestroyedReceiver();
    void fetchBuffersReusedOnlyWhenLetGo();
    void placeholderPurgeOnce();
    void placeholderPurgeTakesItsSetLinks();
    void updateTimeout_data();
    void updateTimeout();
    void totals();
    void savedDuringTotalsPass();
    void runningTilesPendingAfterOpen();
    void exchangeEndsWithoutCache_data();
    void exchangeEndsWithoutCache();

private:
    // An engine whose worker is configured but not started; until _init() its tasks are refused.
    // The idle time and the hooks are set here because the thread may reach a hook point as soon
    // as the database is opened. Whatever the hooks capture must outlive the engine.
    std::unique_ptr<KVXMapEngine> _makeEngine(int idleMs = 5000, const KVXCacheWorker::TestHooks& hooks = {})
    {
        auto engine = std::make_unique<KVXMapEngine>();
        engine->worker()->setIdleTimeout(idleMs);
        engine->worker()->setTestHooks(hooks);
        return engine;
    }
    // A QVERIFY that fails here leaves this helper alone: the failure is recorded, but the calling
    // test carries on with its next statement.
    void _init(KVXMapEngine& engine)
    {
        // Waits until the worker reports the database valid or failed, at most ten seconds, and
        // passes only when it is valid.
        QVERIFY(initDatabase(engine, _path()));
        sync(engine);
    }
    // For tests that do not care about the thread's end: with five seconds of idle time it
    // normally stays up between two steps. Tests that need it to end take _makeEngine(20).
    std::unique_ptr<KVXMapEngine> _startEngine(int idleMs = 5000)
    {
        auto engine = _makeEngine(idleMs);
        _init(*engine);
        return engine;
    }
    QString _path() const { return _dir->filePath(QStringLiteral("kvxMapCache.db")); }

    // Replaced in init() and removed in cleanup(). The engines are locals of the tests, so they
    // are gone before the directory is deleted.
    std::unique_ptr<QTemporaryDir> _dir;
};

void tst_KVXCacheWorker::init()
{
    // The pattern matches a warning with any text, so an unexpected one fails the test. A test
    // that provokes warnings must announce each with ignoreMessage beforehand.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _dir = std::make_unique<QTemporaryDir>();
    // Marks the placeholder purge as done, so that starting a worker deletes no tiles. Repeated
    // for each test because the settings file lasts for the whole process and the purge tests
    // remove the key.
    QSettings().setValue(QLatin1String(KVXCacheWorker::bingNoTileDoneKey), true);
}

void tst_KVXCacheWorker::cleanup()
{
    _dir.reset();
}

// Compares the stored SQL text exactly, so a changed default or even a changed space fails. Rowid
// order is the order of creation. The indexes SQLite makes by itself for UNIQUE columns have no
// SQL text, and the query's IS NOT NULL leaves them out.
void tst_KVXCacheWorker::newFileSchema()
{
    const auto engine = _startEngine();
    QVERIFY(engine->worker()->isValid());
    TestDatabase db(_path());
    // SQLite keeps each statement's text without "IF NOT EXISTS".
    const QList<QVariantList> objects
        = db.rows(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid"));
    QStringList sql;
    for (const QVariantList& object : objects) {
        sql << object.at(2).toString();
    }
    const QStringList expected = {
        "CREATE TABLE Tiles (tileID INTEGER PRIMARY KEY NOT NULL, hash TEXT NOT NULL UNIQUE, format TEXT NOT NULL, "
        "tile BLOB NULL, size INTEGER, type INTEGER, date INTEGER DEFAULT 0)",
        "CREATE INDEX hash ON Tiles ( hash, size, type ) ",
        "CREATE TABLE TileSets (setID INTEGER PRIMARY KEY NOT NULL, name TEXT NOT NULL UNIQUE, typeStr TEXT, "
        "topleftLat REAL DEFAULT 0.0, topleftLon REAL DEFAULT 0.0, bottomRightLat REAL DEFAULT 0.0, bottomRightLon "
        "REAL DEFAULT 0.0, minZoom INTEGER DEFAULT 3, maxZoom INTEGER DEFAULT 3, type INTEGER DEFAULT -1, numTiles "
        "INTEGER DEFAULT 0, defaultSet INTEGER DEFAULT 0, date INTEGER DEFAULT 0)",
        "CREATE TABLE SetTiles (setID INTEGER, tileID INTEGER)",
        "CREATE TABLE TilesDownload (setID INTEGER, hash TEXT NOT NULL UNIQUE, type INTEGER, x INTEGER, y INTEGER, z "
        "INTEGER, state INTEGER DEFAULT 0)",
    };
    // Compared by position: tables and indexes added to the schema later belong after these five,
    // in the second comparison.
    QCOMPARE(sql.mid(0, 5), expected);
    // After the five, only the membership and age indexes.
    QCOMPARE(sql.mid(5),
        QStringList({ "CREATE INDEX SetTilesSetID ON SetTiles ( setID )",
            "CREATE INDEX SetTilesTileID ON SetTiles ( tileID )", "CREATE INDEX TilesDate ON Tiles ( date )" }));
    const QList<QVariantList> sets = db.rows(QStringLiteral("SELECT name, defaultSet, date FROM TileSets"));
    QCOMPARE(sets.size(), 1);
    QCOMPARE(sets.first().at(0).toString(), QStringLiteral("Default Tile Set"));
    QCOMPARE(sets.first().at(1).toInt(), 1);
    // The date is in seconds since the epoch; a minute of tolerance covers a slow run.
    QVERIFY(qAbs(sets.first().at(2).toLongLong() - QDateTime::currentSecsSinceEpoch()) < 60);
}

// Opens the same file twice and compares the whole schema as one joined string, so an added,
// dropped or altered object shows up alike.
void tst_KVXCacheWorker::reopenAddsNothing()
{
    QString before;
    {
        // The block ends this run before the next one starts: the test's connection closes first,
        // then the engine is destroyed.
        const auto engine = _startEngine();
        TestDatabase db(_path());
        before
            = db.rows(QStringLiteral("SELECT group_concat(sql, ';') FROM sqlite_master")).value(0).value(0).toString();
    }
    const auto engine = _startEngine();
    TestDatabase db(_path());
    QCOMPARE(db.value(QStringLiteral("SELECT group_concat(sql, ';') FROM sqlite_master")).toString(), before);
    // A second default set would be a row and not a schema object, so the comparison above could
    // not notice it.
    QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM TileSets")).toInt(), 1);
}

// Each row is a file that fails at a certain stage of the opening, recognised by the warning. With
// an empty prepare list the raw bytes are written as they are; otherwise the statements build a
// real SQLite file.
void tst_KVXCacheWorker::unusableFileKept_data()
{
    QTest::addColumn<QStringList>("prepare");
    QTest::addColumn<QByteArray>("rawBytes");
    QTest::addColumn<QString>("warning");
    QTest::newRow("not SQLite") << QStringList() << QByteArray("this is no database, but the operator's file\n")
                                << "Map Cache SQL error (create Tiles db):";
    // Tables and indexes share one set of names in SQLite, so an index called Tiles makes the
    // creation of the table fail, even with IF NOT EXISTS.
    QTest::newRow("an index named Tiles")
        << QStringList({ "CREATE TABLE Other (a)", "CREATE INDEX Tiles ON Other (a)" }) << QByteArray()
        << "Map Cache SQL error (create Tiles db):";
    // Same clash, but further on: Tiles and TileSets can still be created before SetTiles fails,
    // so the file may already have been changed when it is given up.
    QTest::newRow("an index named SetTiles")
        << QStringList({ "CREATE TABLE Other (a)", "CREATE INDEX SetTiles ON Other (a)" }) << QByteArray()
        << "Map Cache SQL error (create SetTiles db):";
    // The table exists, so its creation is skipped and nothing fails until the default set is
    // inserted into columns that are not there, such as defaultSet.
    QTest::newRow("tile sets without their columns")
        << QStringList({ "CREATE TABLE TileSets (setID INTEGER PRIMARY KEY, name TEXT)" }) << QByteArray()
        << "Map Cache SQL error (Creating default tile set):";
}

// Prepares a file the worker cannot use, lets the worker fail on it, and then checks that the file
// was renamed and not deleted, that the operator was told its new name, and that later tasks are
// refused with an error.
void tst_KVXCacheWorker::unusableFileKept()
{
    QFETCH(QStringList, prepare);
    QFETCH(QByteArray, rawBytes);
    QFETCH(QString, warning);
    if (prepare.isEmpty()) {
        QFile file(_path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(rawBytes);
    } else {
        // Scoped to this branch, so the connection is closed before the bytes are read and the
        // worker opens the file.
        TestDatabase db(_path());
        for (const QString& statement : prepare) {
            QVERIFY(db.exec(statement));
        }
    }
    QFile original(_path());
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray originalBytes = original.readAll();
    original.close();
    // Guards the test itself: SQLite takes an empty file for a new database, so nothing would fail
    // below.
    QVERIFY(!originalBytes.isEmpty());

    // Its constructor registers it as the application backend, so it has to exist before the
    // worker can report; declared before the engine, it also outlives it.
    RecordingAppBackend app;
    // These are demands as well as exceptions: the test fails if an announced message does not
    // come. The text is escaped because its parentheses would otherwise be read as a regular
    // expression group.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(warning)));
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^Map Cache: unusable tile cache file moved aside")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Failed To Init Database$")));
    KVXMapEngine engine;
    // Connected before the start, since with ten milliseconds of idle time the thread can be over
    // very soon.
    QSignalSpy finished(engine.worker(), &QThread::finished);
    engine.worker()->setIdleTimeout(10);
    // True here says no more than that the start was accepted. That the file is unusable is found
    // out on the worker's thread and read from isFailed() once it has ended.
    QVERIFY(engine.initDatabase(_path()));
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(engine.worker()->isFailed());
    QVERIFY(!engine.worker()->isValid());

    const QStringList aside = QDir(_dir->path()).entryList({ QStringLiteral("kvxMapCache.db.bad-*") }, QDir::Files);
    QCOMPARE(aside.size(), 1);
    // No fresh database is put in the old one's place during this run; the worker stays failed.
    QVERIFY(!QFile::exists(_path()));
    if (prepare.isEmpty()) {
        // Bytes that are not SQLite must come through unchanged. The prepared databases are not
        // compared byte for byte, as the worker may have added tables before it failed.
        QFile kept(_dir->filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), originalBytes);
    } else {
        // What the operator had is still in the file that was moved aside.
        TestDatabase kept(_dir->filePath(aside.first()));
        // The third word of the first statement is the object's name: "CREATE TABLE Other (a)"
        // split at spaces gives CREATE, TABLE, Other.
        const QString firstObject = prepare.first().section(QLatin1Char(' '), 2, 2);
        QCOMPARE(
            kept.value(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = '%1'").arg(firstObject)).toInt(),
            1);
    }
    // Waited for, because the message may reach the backend after the thread has finished.
    QTRY_COMPARE(app.messages.size(), 1);
    QVERIFY(app.messages.first().contains(aside.first()));

    // The map goes on from the network: tasks are refused, not lost.
    QCOMPARE(MapsTest::fetch(engine, QStringLiteral("x")).error, QStringLiteral("Database Not Initialized"));
}

// Without a path the worker ends as failed, just as with an unusable file: tasks get the same
// refusal, and nothing is created in the test's directory.
void tst_KVXCacheWorker::noCacheDirectory()
{
    QTest::ignoreMessage(QtCriticalMsg, "Could not find suitable cache directory.");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Failed To Init Database$")));
    KVXMapEngine engine;
    QSignalSpy finished(engine.worker(), &QThread::finished);
    engine.worker()->setIdleTimeout(10);
    QVERIFY(engine.initDatabase(QString()));
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(engine.worker()->isFailed());
    QCOMPARE(MapsTest::fetch(engine, QStringLiteral("x")).error, QStringLiteral("Database Not Initialized"));
    QVERIFY(QDir(_dir->path()).isEmpty());
}

// Covers an engine that was never initialised. The refusal still consumes the task: the caller
// gets false, must not delete the task, and cannot count on it existing after the next turn of the
// event loop.
void tst_KVXCacheWorker::refusedBeforeInitialised()
{
    KVXMapEngine engine;
    QPointer<KVXMapTask> task = new KVXFetchTileTask(QStringLiteral("h"));
    QSignalSpy error(task.data(), &KVXMapTask::error);
    QVERIFY(!engine.addTask(task));
    // Checked without waiting, so the error is emitted inside addTask. A caller has to connect to
    // the signal before adding the task or it misses a refusal.
    QCOMPARE(error.size(), 1);
    QCOMPARE(error.first().at(0).value<KVXMapTask::TaskType>(), KVXMapTask::taskFetchTile);
    QCOMPARE(error.first().at(1).toString(), QStringLiteral("Database Not Initialized"));
    // The deletion is deferred, so it takes a running event loop to see the pointer cleared.
    QTRY_VERIFY(task.isNull());
    QVERIFY(!engine.worker()->isRunning());
}

void tst_KVXCacheWorker::saveBindsAndLinks()
{
    const auto engine = _startEngine();
    // Fifteen bytes: the byte 0x89, the letters PNG, and eleven more for " tile bytes". The first
    // is not valid UTF-8 on its own, so a blob stored as text would not compare equal.
    const QByteArray bytes("\x89PNG tile bytes", 15);
    engine->addTask(new KVXSaveTileTask(cacheTile(QStringLiteral("0000000001000000020000000303"), bytes)));
    // The same key again with other bytes: the first stays, and no second tile or link appears.
    engine->addTask(new KVXSaveTileTask(cacheTile(QStringLiteral("0000000001000000020000000303"), "other")));
    sync(*engine);

    TestDatabase db(_path());
    const QList<QVariantList> tiles
        = db.rows(QStringLiteral("SELECT tileID, hash, format, tile, size, type, date FROM Tiles"));
    QCOMPARE(tiles.size(), 1);
    const QVariantList& tile = tiles.first();
    QCOMPARE(tile.at(1).toString(), QStringLiteral("0000000001000000020000000303"));
    QCOMPARE(tile.at(2).toString(), QStringLiteral("png"));
    QCOMPARE(tile.at(3).toByteArray(), bytes);
    QCOMPARE(tile.at(4).toInt(), bytes.size());
    // The column is declared INTEGER but holds the map type's name. SQLite keeps text that is no
    // number as text in such a column.
    QCOMPARE(tile.at(5).toString(), QStringLiteral("Google Street Map"));
    QVERIFY(qAbs(tile.at(6).toLongLong() - QDateTime::currentSecsSinceEpoch()) < 60);
    // The id is looked up rather than assumed, so the link check holds whatever id the default set
    // was given.
    const QVariant defaultSet = db.value(QStringLiteral("SELECT setID FROM TileSets WHERE defaultSet = 1"));
    QCOMPARE(db.rows(QStringLiteral("SELECT setID, tileID FROM SetTiles")),
        QList<QVariantList>({ { defaultSet, tile.at(0) } }));
}

// Saving a tile that is already cached stores no second copy but still links it to the set that
// was asked for. Expected here are one tile and two links: set 1, the default set as the first row
// of a new file, and set 7, although set 7 asked twice.
void tst_KVXCacheWorker::duplicateSaveLinksRequestedSet()
{
    const auto engine = _startEngine();
    {
        // Adds a set with a known id directly, without going through a tile set task; the unnamed
        // columns take their defaults.
        TestDatabase db(_path());
        QVERIFY(db.exec(QStringLiteral("INSERT INTO TileSets(setID, name) VALUES(7, ?)"), { QStringLiteral("Alps") }));
    }
    const QString hash = QStringLiteral("0000000001000000020000000304");
    engine->addTask(new KVXSaveTileTask(cacheTile(hash, "map view tile")));
    // The offline set asks for a tile the map view cached: it joins the set, once.
    engine->addTask(new KVXSaveTileTask(cacheTile(hash, "map view tile", 7)));
    engine->addTask(new KVXSaveTileTask(cacheTile(hash, "map view tile", 7)));
    sync(*engine);

    TestDatabase db(_path());
    QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM Tiles")).toInt(), 1);
    QCOMPARE(
        db.rows(QStringLiteral("SELECT setID FROM SetTiles ORDER BY setID")), QList<QVariantList>({ { 1 }, { 7 } }));
}

void tst_KVXCacheWorker::fetchStoredAndMissing()
{
    const auto engine = _startEngine();
    // Asked for before it is saved, under the key used again below: a miss comes as an error, and
    // it must not keep the later fetch from finding the tile.
    FetchResult missing = MapsTest::fetch(*engine, QStringLiteral("0000000001000000020000000305"));
    QVERIFY(!missing.tile);
    QCOMPARE(missing.error, QStringLiteral("Tile not in cache database"));

    auto* const stored
        = new KVXCacheTile(QStringLiteral("0000000001000000020000000305"), "jpeg bytes", "jpg", "Bing Satellite", 9);
    engine->addTask(new KVXSaveTileTask(stored));
    const FetchResult found = MapsTest::fetch(*engine, QStringLiteral("0000000001000000020000000305"));
    QVERIFY(found.tile);
    QCOMPARE(found.tile->hash, QStringLiteral("0000000001000000020000000305"));
    QCOMPARE(found.tile->image, QByteArray("jpeg bytes"));
    QCOMPARE(found.tile->format, QStringLiteral("jpg"));
    QCOMPARE(found.tile->type, QStringLiteral("Bing Satellite"));
    // The tile was saved for set 9, yet the answer names the default set: a fetch does not report
    // which set a tile was saved for.
    QCOMPARE(found.tile->set, KVXCacheTile::defaultSet);
}

// With an idle time of 20 ms the thread ends by itself, and the next task starts it again on the
// same file. The absence of the -wal file shows each time that the database was closed along with
// the thread.
void tst_KVXCacheWorker::threadEndsWhenIdleAndRestarts()
{
    const auto engine = _makeEngine(20);
    KVXCacheWorker* const worker = engine->worker();
    QSignalSpy finished(worker, &QThread::finished);
    _init(*engine);
    QTRY_VERIFY(!worker->isRunning());
    // At least one end, not exactly one: the thread may already have ended between the opening and
    // the sync, and been started again by it.
    const qsizetype ends = finished.size();
    QVERIFY(ends >= 1);
    // The last connection to close folds the write-ahead log back and removes it: the thread let go of the file.
    QVERIFY(!QFile::exists(_path() + QStringLiteral("-wal")));

    // The thread is not running at this point, so adding the task has to start it. The fetch that
    // follows also shows that the reopened file holds what was just saved.
    engine->addTask(new KVXSaveTileTask(cacheTile(QStringLiteral("h1"), "bytes")));
    QVERIFY(MapsTest::fetch(*engine, QStringLiteral("h1")).tile);
    QTRY_VERIFY(!worker->isRunning());
    QVERIFY(finished.size() > ends);
    QVERIFY(!QFile::exists(_path() + QStringLiteral("-wal")));
}

// Catches the gap between the worker's decision to end and the end of its thread. atExitPoint
// holds the thread in that gap, a fetch is queued, and beforeRestartWait lets the thread go, so
// that the fetch has to be served by a restart.
void tst_KVXCacheWorker::taskWhileThreadEnds()
{
    QSemaphore atExit;
    QSemaphore release;
    std::atomic<bool> holdOnce { true };
    KVXCacheWorker::TestHooks hooks;
    hooks.atExitPoint = [&] {
        // Holds the first end alone. Later ones, including the one when the engine is destroyed,
        // must pass, as nobody may be left to release them.
        if (holdOnce.exchange(false)) {
            atExit.release();
            release.acquire();
        }
    };
    // Nothing else releases the held thread. If adding a task did not come by this point, the
    // fetch below would time out with "no answer".
    hooks.beforeRestartWait = [&] { release.release(); };
    const auto engine = _makeEngine(20, hooks);
    _init(*engine);

    // The thread has decided to end and is held there; a task enqueued now must still run.
    QVERIFY(atExit.tryAcquire(1, 10000));
    // A thread that has decided to end still counts as running, so isRunning() by itself does not
    // mean that a newly queued task will be picked up.
    QVERIFY(engine->worker()->isRunning());
    const FetchResult result = MapsTest::fetch(*engine, QStringLiteral("absent"));
    // The ordinary answer for a missing tile: the task ran against an open database and was
    // neither refused nor dropped.
    QCOMPARE(result.error, QStringLiteral("Tile not in cache database"));
}

void tst_KVXCacheWorker::batchDeletedAfterAnswers()
{
    // Tasks waiting one behind the other run as one batch and go back to the GUI thread together:
    // each is still destroyed there, after its own answer, and none is left behind.
    TaskHold held;
    QSemaphore& inTask = held.inTask;
    QSemaphore& release = held.release;
    std::atomic<bool>& hold = held.hold;
    const auto engine = _makeEngine(5000, held.hooks());
    _init(*engine);
    for (const char* hash : { "a", "b" }) {
        engine->addTask(new KVXSaveTileTask(cacheTile(QLatin1String(hash), QByteArray(hash) + " bytes")));
    }
    sync(*engine);

    hold = true;
    // This fetch is there to be held. While the worker is blocked in it, the three fetches below
    // pile up behind it and are found waiting together.
    engine->addTask(new KVXFetchTileTask(QStringLiteral("a")));
    QVERIFY(inTask.tryAcquire(1, 10000));
    QStringList events;
    QList<QPointer<KVXMapTask>> tasks;
    // Declared after the list the slots write to, so it is destroyed first and its connections end
    // before the list does. As it lives in the test's thread, the slots are delivered there.
    QObject context;
    const QStringList hashes { "a", "missing", "b" };
    for (const QString& hash : hashes) {
        auto* const task = new KVXFetchTileTask(hash);
        connect(task, &KVXFetchTileTask::tileFetched, &context,
            [&events, hash](const KVXCacheTile& tile) { events << hash + QStringLiteral(" answered ") + tile.image; });
        connect(task, &KVXMapTask::error, &context, [&events, hash](KVXMapTask::TaskType, const QString& text) {
            events << hash + QStringLiteral(" ") + text;
        });
        connect(task, &QObject::destroyed, &context, [&events, hash] {
            events << hash
                    + (QThread::currentThread() == qApp->thread() ? QStringLiteral(" deleted")
                                                                  : QStringLiteral(" deleted elsewhere"));
        });
        tasks << task;
        QVERIFY(engine->addTask(task));
    }
    release.release();
    QTRY_VERIFY(
        std::all_of(tasks.cbegin(), tasks.cend(), [](const QPointer<KVXMapTask>& task) { return task.isNull(); }));
    // All three answers come before the first deletion, and both follow the queue's order. The
    // miss in the middle does not break up the batch: its error takes the same place an answer
    // would.
    QCOMPARE(events,
        QStringList({ "a answered a bytes", "missing Tile not in cache database", "b answered b bytes", "a deleted",
            "missing deleted", "b deleted" }));
}

// The rows vary the number of fetches and the size of the tiles. A size of 0 stores no tile at
// all, so that fetch must come back as a miss.
void tst_KVXCacheWorker::fetchesAnsweredInOrder_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("tileBytes");
    QTest::newRow("one lone fetch") << 1 << 100;
    QTest::newRow("one lone fetch of a missing tile") << 1 << 0;
    // More than one group of answers by count, and more than one batch.
    QTest::newRow("burst of small tiles") << 300 << 100;
    // Groups cut by the tiles' bytes, a few tiles each.
    QTest::newRow("burst of large tiles") << 40 << 40 * 1024;
}

void tst_KVXCacheWorker::fetchesAnsweredInOrder()
{
    // Every fetch is answered once, in order, and deleted on the GUI thread after its own answer,
    // with nothing queued behind the last one: the answers may not wait for a later task.
    QFETCH(int, count);
    QFETCH(int, tileBytes);
    const auto engine = _startEngine();
    // Zero-padded to 28 characters, the length of the tile keys in the tests above: 7 becomes 27
    // zeros and a 7.
    const auto hashOf = [](int i) { return QStringLiteral("%1").arg(i, 28, 10, QLatin1Char('0')); };
    // Neighbouring tiles get different letters, so an answer carrying the next tile's bytes is
    // reported as wrong. The letters repeat after 26 tiles.
    const auto bytesOf = [tileBytes](int i) { return QByteArray(tileBytes, char('a' + i % 26)); };
    // Every seventh tile is missing, and so is every tile of an empty size.
    const auto stored = [tileBytes](int i) { return tileBytes > 0 && i % 7 != 3; };
    // Tiles 3, 10, 17 and so on are left out, which makes 43 misses among 300 fetches and 6 among
    // 40. A lone fetch asks for tile 0, which is stored unless the size is 0.
    for (int i = 0; i < count; i++) {
        if (stored(i)) {
            engine->addTask(new KVXSaveTileTask(cacheTile(hashOf(i), bytesOf(i))));
        }
    }
    sync(*engine);

    QStringList events;
    QStringList expected;
    QList<QPointer<KVXMapTask>> tasks;
    QObject context;
    for (int i = 0; i < count; i++) {
        auto* const task = new KVXFetchTileTask(hashOf(i));
        const QString name = QString::number(i);
        connect(task, &KVXFetchTileTask::tileFetched, &context, [&events, name, i, bytesOf](const KVXCacheTile& tile) {
            events << name + (tile.image == bytesOf(i) ? QStringLiteral(" found") : QStringLiteral(" wrong bytes"));
        });
        // A different task type puts extra words into the event, so it cannot match the expected
        // text.
        connect(task, &KVXMapTask::error, &context, [&events, name](KVXMapTask::TaskType type, const QString& text) {
            events << name + (type == KVXMapTask::taskFetchTile ? QStringLiteral(" ") : QStringLiteral(" other type "))
                    + text;
        });
        connect(task, &QObject::destroyed, &context, [&events, name] {
            events << name
                    + (QThread::currentThread() == qApp->thread() ? QStringLiteral(" deleted")
                                                                  : QStringLiteral(" deleted elsewhere"));
        });
        tasks << task;
        // Built in the order of queueing, so comparing the lists checks the order of the answers
        // as well as their content.
        expected << name + (stored(i) ? QStringLiteral(" found") : QStringLiteral(" Tile not in cache database"));
        QVERIFY(engine->addTask(task));
    }
    // Waits for the deletions, not the answers. The longer limit allows for 300 fetches on a slow
    // machine.
    QTRY_VERIFY_WITH_TIMEOUT(
        std::all_of(tasks.cbegin(), tasks.cend(), [](const QPointer<KVXMapTask>& task) { return task.isNull(); }),
        30000);
    QStringList answers;
    for (const QString& event : std::as_const(events)) {
        if (!event.contains(QLatin1String(" deleted"))) {
            answers << event;
        }
    }
    QCOMPARE(answers, expected);
    // The answers' order is fixed but the deletions may fall between them, so each is checked
    // against its own answer. A deletion that never came gives index -1 and fails too. Whole
    // strings are compared, so "7 deleted" is not found in "17 deleted".
    for (int i = 0; i < count; i++) {
        const qsizetype deleted = events.indexOf(QString::number(i) + QStringLiteral(" deleted"));
        QVERIFY2(deleted > events.indexOf(expected.at(i)), qPrintable(expected.at(i)));
    }
    // One answer and one deletion per task: a task answered twice would raise the count.
    QCOMPARE(events.size(), 2 * count);
}

void tst_KVXCacheWorker::fetchAnswerNeedsNoDeferredDelete()
{
    // Qt Quick delivers deferred deletes ahead of other posted events: a fetch's answer must neither
    // wait for them nor be lost when they come first.
    QSemaphore atExit;
    KVXCacheWorker::TestHooks hooks;
    // Releases at each end of the thread without blocking it, so the test can wait for an end
    // without running the event loop.
    hooks.atExitPoint = [&atExit] { atExit.release(); };
    const auto engine = _makeEngine(20, hooks);
    _init(*engine);
    engine->addTask(new KVXSaveTileTask(cacheTile(QStringLiteral("t"), "tile bytes")));
    sync(*engine);
    QVERIFY(atExit.tryAcquire(1, 10000));
    // The thread must be fully over, so that the fetch below is served by a new start whose end
    // can be told apart.
    QVERIFY(engine->worker()->wait(10000));
    // The thread may have ended more than once so far.
    atExit.tryAcquire(atExit.available());

    QPointer<KVXFetchTileTask> task = new KVXFetchTileTask(QStringLiteral("t"));
    // tryAcquire and the selective sendPostedEvents below deliver no ordinary posted events, so
    // this spy stays empty until QTRY_VERIFY runs the event loop.
    QSignalSpy fetched(task.data(), &KVXFetchTileTask::tileFetched);
    engine->addTask(task);
    // The thread ends only after it has handed the fetch back.
    QVERIFY(atExit.tryAcquire(1, 10000));
    // Delivers the deferred deletes and nothing else, the order the test is about. If the worker
    // had asked for the task's deletion right behind its answer, the task would die here with the
    // answer undelivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(task);
    QCOMPARE(fetched.size(), 0);
    // Now the event loop runs freely: the answer arrives first and the deletion follows from it,
    // with no further task needed to push either along.
    QTRY_VERIFY(!task);
    QCOMPARE(fetched.size(), 1);
    QCOMPARE(fetched.first().at(0).value<KVXCacheTile>().image, QByteArray("tile bytes"));
}

void tst_KVXCacheWorker::fetchForDestroyedReceiver()
{
    TaskHold held;
    QSemaphore& inTask = held.inTask;
    QSemaphore& release = held.release;
    std::atomic<bool>& hold = held.hold;
    const auto engine = _makeEngine(5000, held.hooks());
    _init(*engine);
    engine->addTask(new KVXSaveTileTask(cacheTile(QStringLiteral("t"), "tile bytes")));
    sync(*engine);

    hold = true;
    QPointer<KVXFetchTileTask> orphan = new KVXFetchTileTask(QStringLiteral("t"));
    bool orphanAnswered = false;
    // The receiver is the connection's context, so destroying it disconnects the slot. The task
    // itself belongs to the engine and is not affected.
    auto receiver = std::make_unique<QObject>();
    connect(orphan.data(), &KVXFetchTileTask::tileFetched, receiver.get(),
        [&orphanAnswered](const KVXCacheTile&) { orphanAnswered = true; });
    engine->addTask(orphan);
    QVERIFY(inTask.tryAcquire(1, 10000));
    // Gone while its fetch runs, as a map reply the view dropped.
    receiver.reset();
    // Not before the receiver is gone, or the fetch could be answered while there was still
    // someone to take it.
    release.release();
    const FetchResult after = MapsTest::fetch(*engine, QStringLiteral("t"));
    QVERIFY(after.tile);
    QCOMPARE(after.tile->image, QByteArray("tile bytes"));
    // A task nobody listens to is still deleted after its turn.
    QTRY_VERIFY(!orphan);
    QVERIFY(!orphanAnswered);
}

void tst_KVXCacheWorker::fetchBuffersReusedOnlyWhenLetGo()
{
    // The worker reads tiles into the buffers of answers no receiver kept. A kept answer's bytes
    // stay as they were, and a buffer used again holds the new tile's bytes alone, also when the
    // new tile is shorter.
    const auto engine = _startEngine();
    const auto hashOf = [](int i) { return QStringLiteral("%1").arg(i, 28, 10, QLatin1Char('0')); };
    // Tiles 0 to 7 of 30 KB, 8 to 15 a little shorter, so that they fit the first ones' buffers.
    const auto bytesOf = [](int i) { return QByteArray(i < 8 ? 30 * 1024 : 20 * 1024, char('a' + i)); };
    for (int i = 0; i < 16; i++) {
        engine->addTask(new KVXSaveTileTask(cacheTile(hashOf(i), bytesOf(i))));
    }
    sync(*engine);

    struct Answer {
        // Kept for comparing addresses and never read through, since the buffer may be filled with
        // another tile by then.
        const char* memory = nullptr;
        QByteArray bytes;
    };
    // Fetches the tiles first to last and notes where each answer's bytes lay. With keep, the
    // answer shares the tile's QByteArray and so holds on to the buffer; without it, the bytes are
    // copied out and the buffer is let go when the slot returns.
    const auto fetchAll = [&engine, &hashOf](int first, int last, bool keep) {
        QList<Answer> answers;
        QObject context;
        for (int i = first; i <= last; i++) {
            auto* const task = new KVXFetchTileTask(hashOf(i));
            connect(task, &KVXFetchTileTask::tileFetched, &context, [&answers, keep](const KVXCacheTile& tile) {
                answers.append({ tile.image.constData(),
                    keep ? tile.image : QByteArray(tile.image.constData(), tile.image.size()) });
            });
            engine->addTask(task);
        }
        // The macro returns without a value when it fails, which a lambda returning a list does
        // not allow; the inner lambda returns nothing and takes that return.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(int(answers.size()), last - first + 1, 10000); }();
        sync(*engine);
        return answers;
    };

    // Held until the end of the test, so the buffers of tiles 0 to 3 stay shared throughout the
    // fetches that follow.
    const QList<Answer> kept = fetchAll(0, 3, true);
    const QList<Answer> letGo = fetchAll(4, 7, false);
    const QList<Answer> again = fetchAll(8, 15, false);
    QSet<const char*> keptMemory;
    QSet<const char*> letGoMemory;
    for (const Answer& answer : kept) {
        keptMemory.insert(answer.memory);
    }
    for (const Answer& answer : letGo) {
        letGoMemory.insert(answer.memory);
    }
    int reused = 0;
    for (int i = 0; i < again.size(); i++) {
        // The first of these is tile 8, which must be 20480 times the letter i. Bytes left over
        // from a 30 KB tile would show as a wrong length or wrong letters.
        QCOMPARE(again.at(i).bytes, bytesOf(8 + i));
        QVERIFY(!keptMemory.contains(again.at(i).memory));
        reused += letGoMemory.contains(again.at(i).memory) ? 1 : 0;
    }
    // Some reuse is enough. How many buffers are free when a tile is read depends on how far the
    // receivers have got, so no exact number is asked for.
    QVERIFY(reused > 0);
    // Checked last, after the other tiles have been read, when any write into a kept buffer would
    // have happened.
    for (int i = 0; i < kept.size(); i++) {
        QCOMPARE(kept.at(i).bytes, bytesOf(i));
    }
}

void tst_KVXCacheWorker::stopDeletesQueuedUnrun()
{
    TaskHold held;
    QSemaphore& inTask = held.inTask;
    QSemaphore& release = held.release;
    std::atomic<bool>& hold = held.hold;
    // The idle time is longer than the three seconds the test later waits for the thread, so a
    // stopped thread that still sat out its idle time would fail the test.
    const auto engine = _makeEngine(5000, held.hooks());
    _init(*engine);

    hold = true;
    auto* const running = new KVXFetchTileTask(QStringLiteral("a"));
    QSignalSpy runningError(running, &KVXMapTask::error);
    engine->addTask(running);
    QVERIFY(inTask.tryAcquire(1, 10000));

    QList<QPointer<KVXMapTask>> queued;
    // Shared pointers because a QSignalSpy is a QObject and cannot be copied into a list. Each spy
    // outlives the task it watches.
    QList<std::shared_ptr<QSignalSpy>> spies;
    for (int i = 0; i < 3; i++) {
        auto* const task = new KVXFetchTileTask(QStringLiteral("b"));
        spies << std::make_shared<QSignalSpy>(task, &KVXMapTask::error);
        queued << task;
        QVERIFY(engine->addTask(task));
    }
    // Returns while a task is still held in the worker, so it does not wait for the running one.
    // The queued tasks are destroyed before it returns, as the check without an event loop shows:
    // pointers to them are dangling from here on.
    engine->worker()->stop();
    for (const QPointer<KVXMapTask>& task : queued) {
        QVERIFY(task.isNull());
    }
    release.release();
    // The worker may report before the spy starts waiting, so count rather than wait for a new one.
    QTRY_COMPARE(runningError.size(), 1);
    // Stopped, the thread ends without its idle wait.
    QVERIFY(engine->worker()->wait(3000));
    // Delivers whatever was posted, so an error sent late for one of the deleted tasks would be
    // counted by its spy.
    QCoreApplication::processEvents();
    for (const auto& spy : spies) {
        QCOMPARE(spy->size(), 0);
    }
}

// The purge belongs to the start of the worker's thread and depends on a key in the settings. The
// test lets the thread end, removes the key, and has the next fetch start it again; after that the
// key is back and the same bytes can be stored undisturbed.
void tst_KVXCacheWorker::placeholderPurgeOnce()
{
    QFile resource(QLatin1String(KVXCacheWorker::bingNoTileResource));
    QVERIFY(resource.open(QIODevice::ReadOnly));
    const QByteArray placeholder = resource.readAll();
    QVERIFY(placeholder.startsWith("\x89PNG"));
    QByteArray sameLength = placeholder;
    // Flips some bits of one byte near the end. XOR with a value other than zero always changes
    // the byte, so this tile has the placeholder's length but not its content, and must survive.
    sameLength[sameLength.size() - 20] = char(sameLength.at(sameLength.size() - 20) ^ 0x55);

    const auto engine = _makeEngine(20);
    _init(*engine);
    engine->addTask(new KVXSaveTileTask(cacheTile(QStringLiteral("placeholder"), placeholder)));
    engine->addTask(new KVXSaveTileTask(cacheTile(QStringLiteral("same length"), sameLength)));
    engine->addTask(new KVXSaveTileTask(cacheTile(QStringLiteral("other"), "other bytes")));
    sync(*engine);
    // The thread has to be down before the key is removed, so that the next fetch brings a new
    // start.
    QTRY_VERIFY(!engine->worker()->isRunning());

    // The next start of the thread purges once the key is gone.
    QSettings().remove(QLatin1String(KVXCacheWorker::bingNoTileDoneKey));
    // The first task after the start already misses the tile, so the purge runs before the waiting
    // tasks.
    QVERIFY(!MapsTest::fetch(*engine, QStringLiteral("placeholder")).tile);
    QVERIFY(MapsTest::fetch(*engine, QStringLiteral("same length")).tile);
    QVERIFY(MapsTest::fetch(*engine, QStringLiteral("other")).tile);
    QCOMPARE(QSettings().value(QLatin1String(KVXCacheWorker::bingNoTileDoneKey)).toBool(), true);

    // Saved after the purge has marked itself done. The thread ends and starts once more before
    // the last fetch, and this time the tile has to stay.
    engine->addTask(new KVXSaveTileTask(cacheTile(QStringLiteral("placeholder again"), placeholder)));
    sync(*engine);
    QTRY_VERIFY(!engine->worker()->isRunning());
    QVERIFY(MapsTest::fetch(*engine, QStringLiteral("placeholder again")).tile);
}

void tst_KVXCacheWorker::placeholderPurgeTakesItsSetLinks()
{
    QFile resource(QLatin1String(KVXCacheWorker::bingNoTileResource));
    QVERIFY(resource.open(QIODevice::ReadOnly));
    const QByteArray placeholder = resource.readAll();

    const auto engine = _makeEngine(20);
    _init(*engine);
    {
        TestDatabase db(_path());
        QVERIFY(db.exec(QStringLiteral("INSERT INTO TileSets(setID, name) VALUES(7, ?)"), { QStringLiteral("Alps") }));
    }
    engine->addTask(new KVXSaveTileTask(cacheTile(QStringLiteral("kept"), "kept bytes", 7)));
    // Saved last, so it holds the highest id: the one SQLite hands out again once it is gone.
    engine->addTask(new KVXSaveTileTask(cacheTile(QStringLiteral("placeholder"), placeholder, 7)));
    sync(*engine);
    QTRY_VERIFY(!engine->worker()->isRunning());

    QSettings().remove(QLatin1String(KVXCacheWorker::bingNoTileDoneKey));
    QVERIFY(!MapsTest::fetch(*engine, QStringLiteral("placeholder")).tile);
    TestDatabase db(_path());
    // Counts links whose tile is gone; the purge has to remove them along with the tile.
    QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM SetTiles WHERE tileID NOT IN (SELECT tileID FROM Tiles)"))
                 .toInt(),
        0);

    // A map tile saved afterwards may take the freed id; the offline set still holds its one tile.
    engine->addTask(new KVXSaveTileTask(cacheTile(QStringLiteral("map view"), "map bytes")));
    sync(*engine);
    // In this new file "kept" has id 1 and the placeholder had id 2. SQLite gives a new row the
    // highest id plus one, so "map view" can get 2 again. A link from set 7 to tile 2 left behind
    // would then pull the map tile into the offline set and make the count 2.
    QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM SetTiles WHERE setID = 7")).toInt(), 1);
    QCOMPARE(db.value(QStringLiteral("SELECT hash FROM Tiles JOIN SetTiles USING(tileID) WHERE setID = 7")).toString(),
        QStringLiteral("kept"));
}

// The rows sit on both sides of the two limits. Below 25 queued tasks the result is 2, above 100
// it is 5, and from 25 to 100 the current value stays.
void tst_KVXCacheWorker::updateTimeout_data()
{
    QTest::addColumn<int>("queued");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty") << 0 << 5 << 2;
    QTest::newRow("24 queued") << 24 << 5 << 2;
    QTest::newRow("25 queued keeps 5") << 25 << 5 << 5;
    QTest::newRow("100 queued keeps 2") << 100 << 2 << 2;
    QTest::newRow("100 queued keeps 5") << 100 << 5 << 5;
    QTest::newRow("101 queued") << 101 << 2 << 5;
}

// The band in the middle keeps the value from flipping back and forth: once above 100 has made it
// 5, it stays 5 at 60 queued tasks and drops to 2 only at 24 or fewer. The function needs no
// engine.
void tst_KVXCacheWorker::updateTimeout()
{
    QFETCH(int, queued);
    QFETCH(int, current);
    QFETCH(int, expected);
    QCOMPARE(KVXCacheWorker::nextUpdateTimeout(queued, current), expected);
}

void tst_KVXCacheWorker::totals()
{
    const auto engine = _startEngine();
    {
        TestDatabase db(_path());
        QVERIFY(db.exec(QStringLiteral("INSERT INTO TileSets(setID, name) VALUES(7, ?)"), { QStringLiteral("Alps") }));
    }
    engine->addTask(new KVXSaveTileTask(cacheTile(QStringLiteral("a"), QByteArray(10, 'a'))));
    engine->addTask(new KVXSaveTileTask(cacheTile(QStringLiteral("b"), QByteArray(20, 'b'))));
    // Already cached for the default set, so this adds a link and no bytes: "b" counts once in the
    // totals but no longer belongs to the default set alone.
    engine->addTask(new KVXSaveTileTask(cacheTile(QStringLiteral("b"), QByteArray(20, 'b'), 7)));
    engine->addTask(new KVXSaveTileTask(cacheTile(QStringLiteral("c"), QByteArray(40, 'c'), 7)));
    QSignalSpy totals(engine.get(), &KVXMapEngine::updateTotals);
    sync(*engine);
    // All three tiles; of them only "a" belongs to the default set alone.
    const QVariantList expected = { 3u, 70ull, 1u, 10ull };
    // The signal carries the count and size of all tiles, then those of the default set alone: 10
    // + 20 + 40 = 70 bytes in three tiles. Totals may also be sent while the saves are still
    // running, so the latest one is what counts.
    QTRY_VERIFY(!totals.isEmpty() && totals.last() == expected);
}

// Tiles saved while the worker is still counting the file must enter the totals exactly once. The
// count is held by a hook, three saves are queued, and the final totals are compared with the
// file.
void tst_KVXCacheWorker::savedDuringTotalsPass()
{
    {
        // A file with tiles from before: the first start counts them.
        const auto engine = _startEngine();
        engine->addTask(new KVXSaveTileTask(cacheTile(QStringLiteral("old"), QByteArray(100, 'o'))));
        sync(*engine);
    }
    QSemaphore inPass;
    QSemaphore release;
    std::atomic<bool> holdOnce { true };
    KVXCacheWorker::TestHooks hooks;
    hooks.duringTotals = [&] {
        if (holdOnce.exchange(false)) {
            inPass.release();
            release.acquire();
        }
    };
    const auto engine = _makeEngine(5000, hooks);
    QSignalSpy totals(engine.get(), &KVXMapEngine::updateTotals);
    // Waits for the database alone; _init() would also queue a fetch before the count is known to
    // be held.
    QVERIFY(initDatabase(*engine, _path()));
    QVERIFY(inPass.tryAcquire(1, 30000));
    // Queued while the count is held: one alone, then several one behind the other.
    for (const char* hash : { "new 1", "new 2", "new 3" }) {
        QVERIFY(engine->addTask(new KVXSaveTileTask(cacheTile(QLatin1String(hash), QByteArray(10, 'n')))));
    }
    release.release();
    sync(*engine);

    // One old tile of 100 bytes and three new ones of 10 give four tiles and 130 bytes, all in the
    // default set alone. Saves missed by the count would leave 100, and saves counted twice would
    // give 160.
    const QVariantList expected = { 4u, 130ull, 4u, 130ull };
    QTRY_VERIFY_WITH_TIMEOUT(!totals.isEmpty() && totals.last() == expected, 30000);
    for (const char* hash : { "old", "new 1", "new 2", "new 3" }) {
        QVERIFY2(MapsTest::fetch(*engine, QLatin1String(hash)).tile, hash);
    }
    // The running sums agree with a count of the file.
    TestDatabase db(_path());
    QCOMPARE(db.value(QStringLiteral("SELECT SUM(size) FROM Tiles")).toULongLong(), 130ull);
}

void tst_KVXCacheWorker::runningTilesPendingAfterOpen()
{
    // Rows still marked running belong to downloads of an earlier run; the open makes them pending.
    {
        // The row is inserted after this engine has opened the file, so it still says running when
        // the block ends, and the change is the work of the second open.
        auto engine = _startEngine();
        TestDatabase db(_path());
        QVERIFY(db.exec(QStringLiteral("INSERT INTO TilesDownload(setID, hash, type, x, y, z, state) VALUES(5, 'h', 1, "
                                       "0, 0, 1, 1)")));
    }
    auto engine = _startEngine();
    TestDatabase db(_path());
    QCOMPARE(db.value(QStringLiteral("SELECT state FROM TilesDownload")).toInt(), 0);
}

void tst_KVXCacheWorker::exchangeEndsWithoutCache_data()
{
    QTest::addColumn<bool>("exporting");
    QTest::newRow("export") << true;
    QTest::newRow("import") << false;
}

// An export or import that cannot reach the cache still has to report its end, or a view waiting
// for it would wait forever. As no warning is announced, the failed opening must not log one
// either.
void tst_KVXCacheWorker::exchangeEndsWithoutCache()
{
    QFETCH(bool, exporting);
    const auto engine = _makeEngine(20);
    _init(*engine);
    // The file must be closed before it is replaced, and the opening that fails has to be a new
    // start of the thread.
    QTRY_VERIFY(!engine->worker()->isRunning());
    // The cache file is gone and a folder stands in its place: the next start of the thread cannot
    // open it, and the task queued meanwhile runs without a cache.
    QVERIFY(QFile::remove(_path()));
    QVERIFY(QDir().mkpath(_path()));
    // One branch is cast to the base class because the two task types are otherwise unrelated to
    // the conditional operator; the other then converts by itself.
    KVXMapTask* const task = exporting
        ? static_cast<KVXMapTask*>(new KVXExportTileTask({}, _dir->filePath(QStringLiteral("out.kvxtiledb"))))
        : new KVXImportTileTask(_dir->filePath(QStringLiteral("in.kvxtiledb")), false);
    QSignalSpy error(task, &KVXMapTask::error);
    // The signal is looked up by name at run time in the object's actual class, so one spy serves
    // both task types through the base pointer.
    QSignalSpy completed(task, SIGNAL(actionCompleted()));
    // Accepted although the cache can no longer be opened: the engine was initialised earlier, so
    // the failure reaches the task when it runs and not as a refusal here.
    QVERIFY(engine->addTask(task));
    // The view waits for the end of its export or import: it comes after the error.
    QTRY_COMPARE(completed.count(), 1);
    // Not waited for: the error must already be there when the completion has arrived.
    QCOMPARE(error.count(), 1);
    QCOMPARE(error.first().at(1).toString(), QStringLiteral("No Cache Database"));
}

// Runs the tests with a QCoreApplication and no windows. Its event loop, in the main thread, is
// what delivers the queued answers and the deferred deletions.
QTEST_GUILESS_MAIN(tst_KVXCacheWorker)
#include "tst_KVXCacheWorker.moc"
