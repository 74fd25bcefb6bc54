// The offline maps part of the map settings page in the real root window when the tile cache
// cannot be opened (a folder stands where its database file goes): the page says that the sets
// cannot be shown instead of saying, for ever, that they are loading. Tiles come only from the
// tests' responder on 127.0.0.1.
// With KVX_SCREENSHOT_DIR set, the page is saved as a PNG at 1920x1080 and 1280x800.

#include "KVXApplication.h"
#include "KVXCacheWorker.h"
#include "KVXDeviceInfo.h"
#include "KVXMapEngine.h"
#include "KVXMapEngineManager.h"
#include "KVXTestApp.h"
#include "OfflineMapsTestSupport.h"
#include "MapProviderServers.h"
#include "QmlObjectListModel.h"
#include "TestHttpServer.h"

#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <memory>

class tst_OfflineMapsUnreadableCache : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pageSaysTheSetsCannotBeShown();

private:

    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<TestArguments> _args;
    std::unique_ptr<KVXApplication> _app;
    std::unique_ptr<TestHttpServer> _server;
    QQuickWindow* _window = nullptr;
};

void tst_OfflineMapsUnreadableCache::initTestCase()
{
    useTestRuntimeDirectory();
    useTestCredentialStore();
    QStandardPaths::setTestModeEnabled(true);
    _dir = std::make_unique<QTemporaryDir>();
    qputenv("HOME", QFile::encodeName(_dir->path()));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, _dir->path());
    // The cache's folder is there, but its database file is a folder: SQLite cannot open it.
    const QString cacheFolder
        = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/KVXMapCache300");
    QVERIFY(QDir().mkpath(cacheFolder + QStringLiteral("/kvxMapCache.db")));
    KVXDeviceInfo::setInternetAvailableProvider([] { return true; });
    _args = std::make_unique<TestArguments>();
    _app = std::make_unique<KVXApplication>(_args->argc, _args->argv(), false);
    keepUdpAutoConnectOff();
    _server = std::make_unique<TestHttpServer>();
    QVERIFY(_server->listen());
    for (int family = 0; family < MapProviderServers::ServerCount; family++) {
        MapProviderServers::setBaseUrl(MapProviderServers::Server(family), _server->url(QString()));
    }
    _app->setUp();
    _window = KVXApplication::rootQuickWindow();
    QVERIFY(_window);
}

void tst_OfflineMapsUnreadableCache::cleanupTestCase()
{
    _app->tearDown();
    _app.reset();
    _args.reset();
    _server.reset();
    _dir.reset();
}

void tst_OfflineMapsUnreadableCache::pageSaysTheSetsCannotBeShown()
{
    _window->show();
    QQuickItem* const page = OfflineMapsTest::loadPage(_window);
    QVERIFY(page);
    KVXCacheWorker* const worker = KVXMapEngine::instance()->worker();
    QTRY_VERIFY_WITH_TIMEOUT(worker->isFailed(), 10000);
    KVXMapEngineManager* const manager = KVXMapEngineManager::instance();
    QTRY_VERIFY_WITH_TIMEOUT(manager->tileSetsUnavailable(), 10000);
    QCOMPARE(manager->tileSets()->count(), 0);

    auto* const note = _window->findChild<QQuickItem*>(QStringLiteral("tileSetsListNote"));
    QVERIFY(note);
    QTRY_VERIFY(note->isVisible());
    QCOMPARE(note->property("text").toString(),
        QStringLiteral("The offline tile sets cannot be shown: the tile cache cannot be read."));
    // It wraps within the page rather than running past its edge.
    QVERIFY(note->width() > 0);
    QVERIFY(note->mapToItem(page, QPointF(note->width(), 0)).x() <= page->width() + 0.5);
    OfflineMapsTest::shoot(_window, QStringLiteral("unreadable-cache"));
}

QTEST_APPLESS_MAIN(tst_OfflineMapsUnreadableCache)
#include "tst_OfflineMapsUnreadableCache.moc"
