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
    QQuickItem* _loadPage();
    void _shoot(const QString& name);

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

QQuickItem* tst_OfflineMapsUnreadableCache::_loadPage()
{
    // The first-run prompts go first, then the settings view shows the map page.
    const auto prompt = [this] { return _window->property("_currentPrompt").value<QObject*>(); };
    for (int i = 0; i < 10 && QTest::qWaitFor([&prompt] { return prompt() != nullptr; }, i == 0 ? 5000 : 1000); i++) {
        QObject* const shown = prompt();
        QMetaObject::invokeMethod(shown, "close");
        if (!QTest::qWaitFor([&prompt, shown] { return prompt() != shown; }, 5000)) {
            qWarning() << "a first-run prompt does not close";
        }
    }
    const bool shown
        = QMetaObject::invokeMethod(_window, "showSettingsTool", Q_ARG(QVariant, QVariant(QStringLiteral("Maps"))));
    if (!shown) {
        qWarning() << "the settings view cannot be shown";
    }
    QQuickItem* page = nullptr;
    const bool found = QTest::qWaitFor(
        [this, &page] {
            QObject* const editor = _window->findChild<QObject*>(QStringLiteral("offlineMapEditor"));
            page = editor ? qobject_cast<QQuickItem*>(editor->parent()) : nullptr;
            return page != nullptr;
        },
        10000);
    return found ? page : nullptr;
}

void tst_OfflineMapsUnreadableCache::_shoot(const QString& name)
{
    const QByteArray directory = qgetenv("KVX_SCREENSHOT_DIR");
    for (const QSize& size : { QSize(1920, 1080), QSize(1280, 800) }) {
        _window->resize(size);
        QTest::qWait(200); // let layouts and the window settle before the grab
        const QImage image = _window->grabWindow();
        QVERIFY(!image.isNull());
        if (!directory.isEmpty()) {
            image.save(
                QDir(QString::fromLocal8Bit(directory))
                    .filePath(QStringLiteral("offline-%1-%2x%3.png").arg(name).arg(size.width()).arg(size.height())));
        }
    }
}

void tst_OfflineMapsUnreadableCache::pageSaysTheSetsCannotBeShown()
{
    _window->show();
    QQuickItem* const page = _loadPage();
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
    _shoot(QStringLiteral("unreadable-cache"));
}

QTEST_APPLESS_MAIN(tst_OfflineMapsUnreadableCache)
#include "tst_OfflineMapsUnreadableCache.moc"
