// The map engine keeps the map view's own tiles (unique to the default set) within
// maxCacheDiskSize: the threshold, the oldest unique tile first, tiles of offline sets never,
// at most 128 a pass, one prune on its way at a time, and pruning that goes on after a refused or
// failed pass. Its destructor is bounded by the running task.

#include "MapsSettings.h"
#include "TileCacheTestFixture.h"

#include <QtCore/QDeadlineTimer>
#include <QtTest/QtTest>

using namespace MapsTest;

namespace {

constexpr quint64 megabyte = 1024 * 1024;

void reportTotals(KVXMapEngine& engine, quint64 defaultSize)
{
    QMetaObject::invokeMethod(&engine, "_updateTotals", Qt::DirectConnection, Q_ARG(uint, 0u), Q_ARG(qulonglong, 0ull),
        Q_ARG(uint, 0u), Q_ARG(qulonglong, defaultSize));
}

} // namespace

class tst_KVXMapEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initProcess(QStringLiteral("TalvenkoMapEngineTest")); }
    void init();
    void cleanup();
    void pruneThreshold_data();
    void pruneThreshold();
    void onePruneInFlight();
    void atMost128APass();
    void refusedPruneDoesNotStopPruning();
    void failedPrunePassDoesNotStopPruning();
    void totalsForwarded();
    void destructorBounded();

private:
    Fact* _limit() { return SettingsManager::instance()->mapsSettings()->maxCacheDiskSize(); }
    QString _path() const { return _dir->filePath(QStringLiteral("kvxMapCache.db")); }
    std::unique_ptr<KVXMapEngine> _engine()
    {
        auto engine = std::make_unique<KVXMapEngine>();
        if (initDatabase(*engine, _path())) {
            sync(*engine);
        }
        return engine;
    }
    // Tiles saved with the given sizes, dated 1, 2, 3, … in that order.
    void _saveDated(KVXMapEngine& engine, const QList<QPair<QString, int>>& tiles)
    {
        for (const auto& [hash, size] : tiles) {
            engine.addTask(new KVXSaveTileTask(cacheTile(hash, QByteArray(size, 'x'))));
        }
        sync(engine);
        TestDatabase db(_path());
        for (int i = 0; i < tiles.size(); i++) {
            QVERIFY(db.exec(QStringLiteral("UPDATE Tiles SET date = ? WHERE hash = ?"), { i + 1, tiles.at(i).first }));
        }
    }

    std::unique_ptr<QTemporaryDir> _dir;
};

void tst_KVXMapEngine::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _dir = std::make_unique<QTemporaryDir>();
    QSettings().setValue(QLatin1String(KVXCacheWorker::bingNoTileDoneKey), true);
    _limit()->setRawValue(1024);
}

void tst_KVXMapEngine::cleanup()
{
    _dir.reset();
}

void tst_KVXMapEngine::pruneThreshold_data()
{
    QTest::addColumn<int>("extraBytes");
    QTest::addColumn<QStringList>("remaining");
    QTest::newRow("at the limit") << 0 << QStringList({ "offline", "oldest", "middle", "newest" });
    QTest::newRow("one byte over") << 1 << QStringList({ "offline", "middle", "newest" });
}

void tst_KVXMapEngine::pruneThreshold()
{
    QFETCH(int, extraBytes);
    QFETCH(QStringList, remaining);
    const auto engine = _engine();
    {
        TestDatabase db(_path());
        QVERIFY(db.exec(QStringLiteral("INSERT INTO TileSets(setID, name) VALUES(7, ?)"), { QStringLiteral("Alps") }));
    }
    // "offline" is the oldest but also held by an offline set: it never counts and is never pruned.
    const int quarter = int(megabyte / 4);
    _saveDated(*engine,
        { { "offline", quarter }, { "oldest", quarter }, { "middle", quarter },
            { "newest", 2 * quarter + extraBytes } });
    engine->addTask(new KVXSaveTileTask(cacheTile(QStringLiteral("offline"), QByteArray(quarter, 'x'), 7)));
    sync(*engine);

    QSignalSpy totals(engine.get(), &KVXMapEngine::updateTotals);
    _limit()->setRawValue(1);
    sync(*engine);
    QTRY_VERIFY(!totals.isEmpty());
    QCOMPARE(totals.first().at(3).toULongLong(), megabyte + extraBytes);
    QTRY_VERIFY(!engine->pruning());
    sync(*engine);

    TestDatabase db(_path());
    QStringList hashes;
    for (const QVariantList& row : db.rows(QStringLiteral("SELECT hash FROM Tiles ORDER BY date"))) {
        hashes << row.first().toString();
    }
    QCOMPARE(hashes, remaining);
    // A pruned tile leaves no membership behind.
    QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM SetTiles WHERE tileID NOT IN (SELECT tileID FROM Tiles)"))
                 .toInt(),
        0);
}

void tst_KVXMapEngine::onePruneInFlight()
{
    const auto engine = _engine();
    _saveDated(*engine, { { "first", 10 }, { "second", 10 }, { "third", 10 } });
    _limit()->setRawValue(1);
    // Two reports over the limit before the first prune is answered: one prune, one tile.
    reportTotals(*engine, megabyte + 1);
    QVERIFY(engine->pruning());
    reportTotals(*engine, megabyte + 1);
    QTRY_VERIFY(!engine->pruning());
    sync(*engine);
    TestDatabase db(_path());
    QCOMPARE(
        db.value(QStringLiteral("SELECT group_concat(hash) FROM Tiles")).toString(), QStringLiteral("second,third"));
}

void tst_KVXMapEngine::atMost128APass()
{
    const auto engine = _engine();
    QList<QPair<QString, int>> tiles;
    for (int i = 0; i < 130; i++) {
        tiles.append({ QStringLiteral("tile%1").arg(i, 3, 10, QLatin1Char('0')), 10 });
    }
    _saveDated(*engine, tiles);
    reportTotals(*engine, 1024 * megabyte + 100000);
    QTRY_VERIFY(!engine->pruning());
    sync(*engine);
    TestDatabase db(_path());
    QCOMPARE(
        db.value(QStringLiteral("SELECT group_concat(hash) FROM Tiles")).toString(), QStringLiteral("tile128,tile129"));
}

void tst_KVXMapEngine::refusedPruneDoesNotStopPruning()
{
    KVXMapEngine engine; // never initialised: every prune is refused
    _limit()->setRawValue(1);
    reportTotals(engine, megabyte + 1);
    QVERIFY(!engine.pruning());
    reportTotals(engine, megabyte + 1);
    QVERIFY(!engine.pruning());
}

void tst_KVXMapEngine::failedPrunePassDoesNotStopPruning()
{
    const auto engine = _engine();
    _saveDated(*engine, { { "first", 10 }, { "second", 10 }, { "third", 10 } });
    _limit()->setRawValue(1);
    {
        // The pass's oldest-first SELECT cannot run on this file.
        TestDatabase db(_path());
        QVERIFY(db.exec(QStringLiteral("ALTER TABLE Tiles RENAME COLUMN date TO dated")));
    }
    reportTotals(*engine, megabyte + 1);
    QVERIFY(engine->pruning());
    QTRY_VERIFY(!engine->pruning());
    {
        TestDatabase db(_path());
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM Tiles")).toInt(), 3);
        QVERIFY(db.exec(QStringLiteral("ALTER TABLE Tiles RENAME COLUMN dated TO date")));
    }

    // The next report over the limit prunes again.
    reportTotals(*engine, megabyte + 1);
    QVERIFY(engine->pruning());
    QTRY_VERIFY(!engine->pruning());
    sync(*engine);
    TestDatabase db(_path());
    QCOMPARE(
        db.value(QStringLiteral("SELECT group_concat(hash) FROM Tiles")).toString(), QStringLiteral("second,third"));
}

void tst_KVXMapEngine::totalsForwarded()
{
    const auto engine = _engine();
    QSignalSpy totals(engine.get(), &KVXMapEngine::updateTotals);
    engine->addTask(new KVXSaveTileTask(cacheTile(QStringLiteral("a"), QByteArray(123, 'a'))));
    sync(*engine);
    const QVariantList expected = { 1u, 123ull, 1u, 123ull };
    QTRY_VERIFY(!totals.isEmpty() && totals.last() == expected);
}

void tst_KVXMapEngine::destructorBounded()
{
    // An idle wait of a minute: only the stop can end the thread within half of it, however slow
    // the machine.
    constexpr int idleMsecs = 60000;
    auto engine = std::make_unique<KVXMapEngine>();
    engine->worker()->setIdleTimeout(idleMsecs);
    QVERIFY(initDatabase(*engine, _path()));
    sync(*engine);
    QVERIFY(engine->worker()->isRunning());
    const QDeadlineTimer halfTheIdleWait(idleMsecs / 2);
    engine.reset();
    QVERIFY2(!halfTheIdleWait.hasExpired(), "the worker waited out its idle time instead of ending at the stop");
}

QTEST_GUILESS_MAIN(tst_KVXMapEngine)
#include "tst_KVXMapEngine.moc"
