// The offline map manager while no tile cache is open (no map has opened it, or it cannot be): an
// import is refused at once and the action ends with the reason, instead of the view waiting for
// an end that never comes. A process of its own, since the process-wide cache opens only once.

#include "KVXCacheWorker.h"
#include "KVXMapEngine.h"
#include "KVXMapEngineManager.h"
#include "MapsTestFixture.h"
#include "QmlObjectListModel.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

class tst_KVXMapEngineManagerNoCache : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listSaysItCannotBeRead();
    void importEndsWithTheRefusal_data();
    void importEndsWithTheRefusal();
};

void tst_KVXMapEngineManagerNoCache::initTestCase()
{
    MapsTest::initProcess(QStringLiteral("TalvenkoMapEngineManagerNoCacheTest"));
    KVXCacheWorker* const worker = KVXMapEngine::instance()->worker();
    QVERIFY(!worker->isValid());
    // A set list loaded here opens the cache when no file is named yet: the next test would then
    // meet an open cache whenever the worker thread got there first. A file in a folder that does not
    // exist never opens, and the cache is then known to have failed.
    QTest::ignoreMessage(
        QtCriticalMsg, QRegularExpression(QStringLiteral("^Map Cache SQL error \\(init\\(\\) open db\\)")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Failed To Init Database")));
    QVERIFY(KVXMapEngine::instance()->initDatabase(QStringLiteral("/nonexistent-kvx-test/never-opened.db")));
    QTRY_VERIFY(worker->isFailed());
    QVERIFY(!worker->isValid());
}

void tst_KVXMapEngineManagerNoCache::listSaysItCannotBeRead()
{
    // The set list of a cache that did not open: said as such, not left loading; a new load asks again.
    KVXMapEngineManager manager;
    QSignalSpy unavailable(&manager, &KVXMapEngineManager::tileSetsUnavailableChanged);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^taskError Error in task: Fetch Tile Set")));
    manager.loadTileSets();
    QTRY_VERIFY(manager.tileSetsUnavailable());
    QCOMPARE(manager.tileSets()->count(), 0);
    QVERIFY2(manager.errorMessage().contains(QStringLiteral("Database Not Initialized")),
        qPrintable(manager.errorMessage()));
    QCOMPARE(unavailable.count(), 1);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^taskError Error in task: Fetch Tile Set")));
    manager.loadTileSets();
    QVERIFY(manager.tileSetsUnavailable());
    QCOMPARE(unavailable.count(), 3);
}

void tst_KVXMapEngineManagerNoCache::importEndsWithTheRefusal_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("merge") << false;
    QTest::newRow("replace the cache") << true;
}

void tst_KVXMapEngineManagerNoCache::importEndsWithTheRefusal()
{
    QFETCH(bool, replace);
    KVXMapEngineManager manager;
    manager.setImportReplace(replace);
    QTemporaryDir dir;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^taskError")));
    QVERIFY(manager.importSets(dir.filePath(QStringLiteral("sets.kvxtiledb"))));
    QCOMPARE(manager.importAction(), KVXMapEngineManager::ActionNone);
    // The reason is the import's own, not that of a list reload after it.
    QVERIFY2(manager.errorMessage().contains(QStringLiteral("the tile cache is not open")),
        qPrintable(manager.errorMessage()));
    QVERIFY(!manager.tileSetsUnavailable());
}

QTEST_MAIN(tst_KVXMapEngineManagerNoCache)
#include "tst_KVXMapEngineManagerNoCache.moc"
