// The offline maps part of the map settings page in the real root window: the list of tile sets in
// their states (the default set, failed, downloading) with their actions, and the editor of a new
// set with its map, estimate and limits. Tiles come only from the tests' responder on 127.0.0.1.
// With KVX_SCREENSHOT_DIR set, each state is saved as a PNG at 1920x1080 and 1280x800.

#include "KVXApplication.h"
#include "KVXCacheWorker.h"
#include "KVXCachedTileSet.h"
#include "KVXDeviceInfo.h"
#include "KVXMapEngine.h"
#include "KVXMapEngineManager.h"
#include "KVXTestApp.h"
#include "MapProviderServers.h"
#include "QmlObjectListModel.h"
#include "TestHttpServer.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtQml/QQmlApplicationEngine>
#include <QtQml/QQmlComponent>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <memory>

class tst_OfflineMapsView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // The responder has no tiles: the map's failed tiles and the sets' failed downloads warn (the
    // elevation set's held requests, answered with a picture once the responder lets go, among them).
    void init()
    {
        QTest::failOnWarning(QRegularExpression(
            QStringLiteral("^(?!PulseAudioService: |No default source "
                           "available|KVXLocation::QGeoTiledMapReply|_networkReply|startDownload|getJsonFromData)")));
    }
    void listShowsSetStates();
    void editorEstimatesAndLimits();

private:
    QQuickItem* _loadPage();
    void _shoot(const QString& name);
    KVXCachedTileSet* _set(const QString& name);
    QString _names() const;

    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<TestArguments> _args;
    std::unique_ptr<KVXApplication> _app;
    std::unique_ptr<TestHttpServer> _server;
    QQuickWindow* _window = nullptr;
    QQuickItem* _pageItem = nullptr;
};

void tst_OfflineMapsView::initTestCase()
{
    useTestRuntimeDirectory();
    useTestCredentialStore();
    QStandardPaths::setTestModeEnabled(true);
    _dir = std::make_unique<QTemporaryDir>();
    // The tile cache lives under the home directory: one of the test's own.
    qputenv("HOME", QFile::encodeName(_dir->path()));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, _dir->path());
    // Tiles come from the responder alone, which the map may reach.
    KVXDeviceInfo::setInternetAvailableProvider([] { return true; });
    _args = std::make_unique<TestArguments>();
    _app = std::make_unique<KVXApplication>(_args->argc, _args->argv(), false);
    // The responder after the application object, whose event loop serves it.
    _server = std::make_unique<TestHttpServer>();
    QVERIFY(_server->listen());
    for (int family = 0; family < MapProviderServers::ServerCount; family++) {
        MapProviderServers::setBaseUrl(MapProviderServers::Server(family), _server->url(QString()));
    }
    _app->setUp();
    _window = KVXApplication::rootQuickWindow();
    QVERIFY(_window);
}

void tst_OfflineMapsView::cleanupTestCase()
{
    _app->tearDown();
    _app.reset();
    _args.reset();
    _server.reset();
    _dir.reset();
}

QQuickItem* tst_OfflineMapsView::_loadPage()
{
    // The first-run prompts go first (each follows the one before once that closes), then the
    // settings view shows the map page as the operator reaches it.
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

void tst_OfflineMapsView::_shoot(const QString& name)
{
    const QByteArray directory = qgetenv("KVX_SCREENSHOT_DIR");
    for (const QSize& size : { QSize(1920, 1080), QSize(1280, 800) }) {
        _window->resize(size);
        QTest::qWait(200); // let layouts, tiles and the window settle before the grab
        const QImage image = _window->grabWindow();
        QVERIFY(!image.isNull());
        if (!directory.isEmpty()) {
            image.save(
                QDir(QString::fromLocal8Bit(directory))
                    .filePath(QStringLiteral("offline-%1-%2x%3.png").arg(name).arg(size.width()).arg(size.height())));
        }
    }
}

QString tst_OfflineMapsView::_names() const
{
    QStringList names;
    for (QObject* object : KVXMapEngineManager::instance()->tileSets()->objectList()) {
        names << object->property("name").toString();
    }
    return names.join(QLatin1String(", "));
}

KVXCachedTileSet* tst_OfflineMapsView::_set(const QString& name)
{
    for (QObject* object : KVXMapEngineManager::instance()->tileSets()->objectList()) {
        if (object->property("name").toString() == name) {
            return static_cast<KVXCachedTileSet*>(object);
        }
    }
    return nullptr;
}

void tst_OfflineMapsView::listShowsSetStates()
{
    _window->show();
    _pageItem = _loadPage();
    QVERIFY(_pageItem);
    KVXMapEngineManager* const manager = KVXMapEngineManager::instance();
    // The page loads the list; the cache opens first.
    QTRY_VERIFY_WITH_TIMEOUT(manager->tileSets()->count() >= 1, 10000);

    // One set whose tiles all fail (the responder has none), one still downloading (held).
    manager->setFetchElevation(false);
    manager->updateForCurrentView(7.96, 46.56, 7.99, 46.54, 13, 14, QStringLiteral("Google Street Map"));
    manager->startDownload(QStringLiteral("Interlaken"), QStringLiteral("Google Street Map"));
    QTRY_VERIFY_WITH_TIMEOUT(_set(QStringLiteral("Interlaken")) && _set(QStringLiteral("Interlaken"))->errorCount() > 0
            && !_set(QStringLiteral("Interlaken"))->downloading(),
        20000);
    _server->setHolding(true);
    manager->setFetchElevation(true);
    manager->updateForCurrentView(7.90, 46.60, 8.00, 46.50, 12, 14, QStringLiteral("Bing Satellite"));
    manager->startDownload(QStringLiteral("Jungfrau Region"), QStringLiteral("Bing Satellite"));
    QTRY_VERIFY_WITH_TIMEOUT(
        _set(QStringLiteral("Jungfrau Region")) && _set(QStringLiteral("Jungfrau Region"))->downloading(), 20000);
    QTRY_VERIFY2_WITH_TIMEOUT(
        _set(QStringLiteral("Jungfrau Region Elevation")), qPrintable(manager->errorMessage()), 20000);
    _shoot(QStringLiteral("list"));
    QCOMPARE(manager->tileSets()->count(), 4);
}

void tst_OfflineMapsView::editorEstimatesAndLimits()
{
    auto* const editor = _pageItem->findChild<QObject*>(QStringLiteral("offlineMapEditor"));
    QVERIFY(editor);
    // The map shows tiles of the responder's.
    _server->setHolding(false);
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(QColor(0x9c, 0xb8, 0x8a));
    QPainter painter(&tile);
    painter.setPen(QColor(0x6f, 0x8c, 0x5e));
    painter.drawRect(0, 0, 255, 255);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    _server->setFallbackResponse({ 200, png });
    QMetaObject::invokeMethod(editor, "open");
    QTRY_VERIFY(editor->property("opened").toBool());
    // The default range (13 to 19) over the editor's area is beyond the limit; the count grows as the
    // estimate runs, so wait for it rather than read it at its first value.
    QTRY_VERIFY(editor->property("_tooManyTiles").toBool());
    _shoot(QStringLiteral("editor"));
    QMetaObject::invokeMethod(editor, "close");
}

QTEST_APPLESS_MAIN(tst_OfflineMapsView)
#include "tst_OfflineMapsView.moc"
