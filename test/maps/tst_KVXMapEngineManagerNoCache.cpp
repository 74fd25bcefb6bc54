// The offline map manager while no tile cache is open (no map has opened it, or it cannot be): an
// import is refused at once and the action ends with the reason, instead of the view waiting for
// an end that never comes. A process of its own, since the process-wide cache opens only once.

#include "KVXCacheWorker.h"
#include "KVXMapEngine.h"
#include "KVXMapEngineManager.h"
#include "MapsTestFixture.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

class tst_KVXMapEngineManagerNoCache : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void importEndsWithTheRefusal_data();
    void importEndsWithTheRefusal();
};

void tst_KVXMapEngineManagerNoCache::initTestCase()
{
    MapsTest::initProcess(QStringLiteral("TalvenkoMapEngineManagerNoCacheTest"));
    KVXCacheWorker* const worker = KVXMapEngine::instance()->worker();
    QVERIFY(!worker->isValid());
    // A refused import reloads the set list, which opens the cache when no file is named yet: the
    // next row would then meet an open cache whenever the worker thread got there first.
    worker->setDatabaseFile(QStringLiteral("/nonexistent-kvx-test/never-opened.db"));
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
    QVERIFY2(manager.errorMessage().contains(QStringLiteral("the tile cache is not open")),
        qPrintable(manager.errorMessage()));
}

QTEST_MAIN(tst_KVXMapEngineManagerNoCache)
#include "tst_KVXMapEngineManagerNoCache.moc"
