// The offline maps part of the map settings page in the real root window: the list of tile sets in
// their states (the default set, failed, downloading) with their actions, and the editor of a new
// set with its map, estimate and limits, and a set carried out to a file and back through the rows'
// file dialogs. Tiles come only from the tests' responder on 127.0.0.1.
// With KVX_SCREENSHOT_DIR set, each state is saved as a PNG at 1920x1080 and 1280x800.

#include "AppSettings.h"
#include "KVXApplication.h"
#include "KVXCacheWorker.h"
#include "KVXCachedTileSet.h"
#include "KVXDeviceInfo.h"
#include "KVXMapEngine.h"
#include "KVXMapEngineManager.h"
#include "KVXSqliteConnection.h"
#include "KVXSqliteStatement.h"
#include "KVXTestApp.h"
#include "OfflineMapsTestSupport.h"
#include "MapProviderServers.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "TestHttpServer.h"

#include <QtCore/QBuffer>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtCore/QSet>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtPositioning/QGeoCoordinate>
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
    void wholeEarthProposalFits();
    void takenElevationNameRefused();
    void editorEstimatesAndLimits();
    // The map types are more than the opened list shows: the wheel turned over the list reaches the
    // last of them, which a click then chooses.
    void mapTypeListScrollsWithWheel_data();
    void mapTypeListScrollsWithWheel();
    void exportAndImportThroughTheDialogs();
    void typedExportNameAndReplaceQuestion();

private:
    // A tile the responder answers every request with.
    static QByteArray _tilePicture();
    QQuickItem* _item(const char* objectName) const;
    // A shown item of the editor (a popup) by its name.
    QQuickItem* _popupItem(const char* objectName) const;
    // Scrolls the page to the item and clicks it with the mouse, as the operator does.
    void _click(QQuickItem* item);
    // The file dialog drawn, where the window has no dialog of the platform's: a popup whose items
    // are in the overlay, so not among the window's children alone.
    QObject* _shownFileDialog() const;
    // Browse on the row, then the file chosen in the dialog that opens.
    void _browse(const char* button, const QString& file, int fileMode);
    // Types the text into the focused field, key by key.
    void _type(const QString& text)
    {
        for (const QChar c : text) {
            QTest::keyClick(_window, c.toLatin1());
        }
    }
    KVXCachedTileSet* _set(const QString& name);
    // The state line of the set's row in the list, as the operator reads it.
    QString _stateLine(const QString& name) const;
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
    keepUdpAutoConnectOff();
    // The responder after the application object, whose event loop serves it.
    _server = std::make_unique<TestHttpServer>();
    QVERIFY(_server->listen());
    for (int family = 0; family < MapProviderServers::ServerCount; family++) {
        MapProviderServers::setBaseUrl(MapProviderServers::Server(family), _server->url(QString()));
    }
    {
        // The data folder with a "#" in its name, as an operator's folders may have: the dialogs
        // must still start in it.
        const QString dataFolder = QDir(_dir->path()).filePath(QStringLiteral("maps #1"));
        QVERIFY(QDir().mkpath(dataFolder));
        QSettings().setValue(QStringLiteral("savePath"), dataFolder);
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

QString tst_OfflineMapsView::_names() const
{
    QStringList names;
    for (QObject* object : KVXMapEngineManager::instance()->tileSets()->objectList()) {
        names << object->property("name").toString();
    }
    return names.join(QLatin1String(", "));
}

QByteArray tst_OfflineMapsView::_tilePicture()
{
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
    return png;
}

QQuickItem* tst_OfflineMapsView::_item(const char* objectName) const
{
    return _window->findChild<QQuickItem*>(QLatin1String(objectName));
}

void tst_OfflineMapsView::_click(QQuickItem* item)
{
    QVERIFY(item);
    QQuickItem* flickable = item->parentItem();
    while (flickable && !flickable->inherits("QQuickFlickable")) {
        flickable = flickable->parentItem();
    }
    QVERIFY(flickable);
    const QPointF inContent = item->mapToItem(
        flickable->property("contentItem").value<QQuickItem*>(), QPointF(item->width() / 2, item->height() / 2));
    const qreal top = qBound(0.0, inContent.y() - flickable->height() / 2,
        qMax(0.0, flickable->property("contentHeight").toReal() - flickable->height()));
    flickable->setProperty("contentY", top);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QVERIFY2(QRectF(QPointF(0, 0), flickable->size()).contains(flickable->mapFromScene(centre)),
        "the item is out of the page's view");
    QTest::mouseClick(_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

QObject* tst_OfflineMapsView::_shownFileDialog() const
{
    QList<QObject*> pending { _window->contentItem() };
    pending += _window->children();
    QSet<QObject*> seen;
    while (!pending.isEmpty()) {
        QObject* const object = pending.takeFirst();
        if (!object || seen.contains(object)) {
            continue;
        }
        seen.insert(object);
        if (object->inherits("QQuickFileDialogImpl") && object->property("visible").toBool()) {
            return object;
        }
        pending += object->children();
        if (auto* const item = qobject_cast<QQuickItem*>(object)) {
            for (QQuickItem* const child : item->childItems()) {
                pending.append(child);
            }
        }
    }
    return nullptr;
}

void tst_OfflineMapsView::_browse(const char* button, const QString& file, int fileMode)
{
    QObject* const dialog = _window->findChild<QObject*>(QStringLiteral("tileSetFileDialog"));
    QVERIFY(dialog);
    _click(_item(button));
    if (QTest::currentTestFailed()) {
        return;
    }
    QTRY_VERIFY(dialog->property("visible").toBool());
    QCOMPARE(dialog->property("fileMode").toInt(), fileMode);
    QCOMPARE(dialog->property("nameFilters").toStringList(),
        QStringList({ QStringLiteral("Tile Set Files (*.kvxtiledb)"), QStringLiteral("All Files (*)") }));
    // The application's save folder, where the operator keeps what the program writes.
    QCOMPARE(dialog->property("currentFolder").toUrl(),
        QUrl::fromLocalFile(SettingsManager::instance()->appSettings()->savePath()->rawValue().toString()));
    // The file is chosen in the dialog drawn (the quick implementation), which the dialog reads on
    // its acceptance.
    QObject* impl = nullptr;
    QTRY_VERIFY((impl = _shownFileDialog()));
    QVERIFY(impl->setProperty("selectedFile", QUrl::fromLocalFile(file)));
    QVERIFY(QMetaObject::invokeMethod(impl, "accept"));
    QTRY_VERIFY(!dialog->property("visible").toBool());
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

QString tst_OfflineMapsView::_stateLine(const QString& name) const
{
    // The rows are the list's delegates: found through the items, not the objects.
    QList<QQuickItem*> lines;
    QList<QQuickItem*> pending { _pageItem };
    while (!pending.isEmpty()) {
        QQuickItem* const item = pending.takeFirst();
        if (item->objectName() == QLatin1String("tileSetState")) {
            lines.append(item);
        }
        pending += item->childItems();
    }
    for (QQuickItem* const line : std::as_const(lines)) {
        QQuickItem* row = line;
        while (row && !row->property("tileSet").isValid()) {
            row = row->parentItem();
        }
        auto* const set = row ? row->property("tileSet").value<KVXCachedTileSet*>() : nullptr;
        if (set && set->name() == name && line->isVisible()) {
            return line->property("text").toString();
        }
    }
    return QString();
}

void tst_OfflineMapsView::listShowsSetStates()
{
    _window->show();
    _pageItem = OfflineMapsTest::loadPage(_window);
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
    // The row says why its tiles failed: the responder's answer, whose reason phrase is "Status".
    QTRY_COMPARE(_stateLine(QStringLiteral("Interlaken")),
        QStringLiteral("Incomplete, %1 tiles failed: the server answered 404 Status")
            .arg(_set(QStringLiteral("Interlaken"))->errorCountStr()));
    _server->setHolding(true);
    manager->setFetchElevation(true);
    manager->updateForCurrentView(7.90, 46.60, 8.00, 46.50, 12, 14, QStringLiteral("Bing Satellite"));
    manager->startDownload(QStringLiteral("Jungfrau Region"), QStringLiteral("Bing Satellite"));
    QTRY_VERIFY_WITH_TIMEOUT(
        _set(QStringLiteral("Jungfrau Region")) && _set(QStringLiteral("Jungfrau Region"))->downloading(), 20000);
    QTRY_VERIFY2_WITH_TIMEOUT(
        _set(QStringLiteral("Jungfrau Region Elevation")), qPrintable(manager->errorMessage()), 20000);
    OfflineMapsTest::shoot(_window, QStringLiteral("list"));
    QCOMPARE(manager->tileSets()->count(), 4);
}

void tst_OfflineMapsView::wholeEarthProposalFits()
{
    QVERIFY(_pageItem);
    KVXMapEngineManager* const manager = KVXMapEngineManager::instance();
    QVERIFY(manager->fetchElevation());
    // The flight map as a first start leaves it: the whole earth. Even the shallowest stored level
    // (13) and the frame's elevation tiles are far beyond the limit there.
    QQuickItem* const flyMap = _item("flyViewMap");
    QVERIFY(flyMap);
    flyMap->setProperty("zoomLevel", 2.0);
    flyMap->setProperty("center", QVariant::fromValue(QGeoCoordinate(0, 0)));

    auto* const editor = _pageItem->findChild<QObject*>(QStringLiteral("offlineMapEditor"));
    QVERIFY(editor);
    _click(_item("addNewSetButton"));
    QTRY_VERIFY(editor->property("opened").toBool());
    const auto closeEditor = qScopeGuard([this, editor] {
        QMetaObject::invokeMethod(editor, "close");
        QTRY_VERIFY(!editor->property("visible").toBool());
    });
    QQuickItem* map = nullptr;
    QTRY_VERIFY((map = _popupItem("offlineMapEditorMap")));
    QQuickItem* const download = _popupItem("offlineDownloadButton");
    QVERIFY(download);
    // The proposal comes closer around the same centre until the stored range fits. (The estimate
    // the editor shows before its own is the last set's: only a closer map is the proposal's.)
    QTRY_VERIFY_WITH_TIMEOUT(map->property("zoomLevel").toDouble() > 2.0 && !editor->property("_proposing").toBool()
            && download->isEnabled(),
        15000);
    QVERIFY(!editor->property("_tooManyTiles").toBool());
    QVERIFY(manager->tileCount() > 0);
    QVERIFY(manager->tileCount() <= quint64(editor->property("_maxTiles").toDouble()));
    QVERIFY(map->property("center").value<QGeoCoordinate>().distanceTo(QGeoCoordinate(0, 0)) < 1.0);
    QCOMPARE(_popupItem("offlineMinZoomSlider")->property("value").toDouble(), 13.0);
    OfflineMapsTest::shoot(_window, QStringLiteral("editor-whole-earth"));
}

void tst_OfflineMapsView::takenElevationNameRefused()
{
    QVERIFY(_pageItem);
    KVXMapEngineManager* const manager = KVXMapEngineManager::instance();
    // The map set gone, its elevation set stays under its name.
    manager->deleteTileSet(_set(QStringLiteral("Jungfrau Region")));
    QTRY_VERIFY_WITH_TIMEOUT(!_set(QStringLiteral("Jungfrau Region")), 10000);
    QVERIFY(_set(QStringLiteral("Jungfrau Region Elevation")));
    manager->setFetchElevation(true);
    // Over the same region, where the stored range fits as it is.
    QQuickItem* const flyMap = _item("flyViewMap");
    QVERIFY(flyMap);
    flyMap->setProperty("zoomLevel", 12.0);
    flyMap->setProperty("center", QVariant::fromValue(QGeoCoordinate(46.55, 7.95)));

    auto* const editor = _pageItem->findChild<QObject*>(QStringLiteral("offlineMapEditor"));
    QVERIFY(editor);
    _click(_item("addNewSetButton"));
    QTRY_VERIFY(editor->property("opened").toBool());
    // Closed also when a check fails, so that the tests after this one find the page as it was.
    const auto closeEditor = qScopeGuard([this, editor] {
        KVXMapEngineManager::instance()->setFetchElevation(true);
        QMetaObject::invokeMethod(editor, "close");
        QTRY_VERIFY(!editor->property("visible").toBool());
    });
    QQuickItem* const download = _popupItem("offlineDownloadButton");
    QVERIFY(download);
    QQuickItem* field = nullptr;
    QTRY_VERIFY((field = _popupItem("offlineSetNameField")));
    QTRY_VERIFY(manager->tileCount() > 0);
    QTRY_VERIFY(download->isEnabled());
    QVERIFY(!_popupItem("offlineSetNameTaken"));
    QVERIFY(!editor->property("_nameTaken").toBool());

    // The operator names the new set as the old one: its elevation set could not be made.
    QTest::mouseClick(_window, Qt::LeftButton, Qt::NoModifier,
        field->mapToScene(QPointF(field->width() / 2, field->height() / 2)).toPoint());
    QTRY_VERIFY(field->hasActiveFocus());
    QTest::keyClick(_window, Qt::Key_A, Qt::ControlModifier);
    _type(QStringLiteral("Jungfrau Region"));
    QCOMPARE(field->property("text").toString(), QStringLiteral("Jungfrau Region"));
    QQuickItem* taken = nullptr;
    QTRY_VERIFY((taken = _popupItem("offlineSetNameTaken")));
    QCOMPARE(taken->property("text").toString(), QStringLiteral("A set named \"Jungfrau Region Elevation\" exists"));
    QVERIFY(!download->isEnabled());
    OfflineMapsTest::shoot(_window, QStringLiteral("editor-elevation-name-taken"));

    // Without elevation data nothing stands in the way.
    QQuickItem* const elevationBox = _popupItem("offlineElevationBox");
    QVERIFY(elevationBox);
    QTest::mouseClick(_window, Qt::LeftButton, Qt::NoModifier,
        elevationBox->mapToScene(QPointF(elevationBox->height() / 2, elevationBox->height() / 2)).toPoint());
    QTRY_VERIFY(!manager->fetchElevation());
    QTRY_VERIFY(!_popupItem("offlineSetNameTaken"));
    QVERIFY(!editor->property("_nameTaken").toBool());
    // The pictures' window sizes changed the framed area: the tile limit alone decides now.
    QTRY_COMPARE(download->isEnabled(), !editor->property("_tooManyTiles").toBool());
}

QQuickItem* tst_OfflineMapsView::_popupItem(const char* objectName) const
{
    // The editor is a popup: its items hang below the window's overlay.
    QList<QQuickItem*> pending { _window->contentItem() };
    while (!pending.isEmpty()) {
        QQuickItem* const item = pending.takeFirst();
        if (item->objectName() == QLatin1String(objectName) && item->isVisible()) {
            return item;
        }
        pending += item->childItems();
    }
    return nullptr;
}

void tst_OfflineMapsView::editorEstimatesAndLimits()
{
    auto* const editor = _pageItem->findChild<QObject*>(QStringLiteral("offlineMapEditor"));
    QVERIFY(editor);
    // The map shows tiles of the responder's.
    _server->setHolding(false);
    _server->setFallbackResponse({ 200, _tilePicture() });
    // Where the operator left the flight map.
    QQuickItem* const flyMap = _item("flyViewMap");
    QVERIFY(flyMap);
    const QGeoCoordinate flown(-33.8587, 151.2140);
    flyMap->setProperty("zoomLevel", 11.0);
    flyMap->setProperty("center", QVariant::fromValue(flown));

    _click(_item("addNewSetButton"));
    QTRY_VERIFY(editor->property("opened").toBool());
    QQuickItem* map = nullptr;
    QTRY_VERIFY((map = _popupItem("offlineMapEditorMap")));
    QVERIFY(map->property("center").value<QGeoCoordinate>().distanceTo(flown) < 1.0);
    QCOMPARE(map->property("zoomLevel").toDouble(), 11.0);
    // The stored range (13 to 19) over the framed area is beyond the limit: the first proposal cuts
    // it at its deep end until it fits, and Download is ready.
    KVXMapEngineManager* const manager = KVXMapEngineManager::instance();
    QQuickItem* const download = _popupItem("offlineDownloadButton");
    QVERIFY(download);
    QQuickItem* const maxZoom = _popupItem("offlineMaxZoomSlider");
    QVERIFY(maxZoom);
    QTRY_VERIFY(maxZoom->property("value").toDouble() < 19.0);
    QVERIFY(manager->tileCount() > 0);
    QVERIFY(manager->tileCount() <= quint64(editor->property("_maxTiles").toDouble()));
    QVERIFY(!editor->property("_tooManyTiles").toBool());
    QVERIFY(download->isEnabled());
    OfflineMapsTest::shoot(_window, QStringLiteral("editor"));

    // The operator takes the range to its deepest level: beyond the limit, refused.
    const QPointF end = maxZoom->mapToScene(QPointF(maxZoom->width() - 2, maxZoom->height() / 2));
    QTest::mouseClick(_window, Qt::LeftButton, Qt::NoModifier, end.toPoint());
    QTRY_COMPARE(maxZoom->property("value").toDouble(), 20.0);
    QTRY_VERIFY(editor->property("_tooManyTiles").toBool());
    QVERIFY(!download->isEnabled());
    OfflineMapsTest::shoot(_window, QStringLiteral("editor-too-many"));

    // Without a network the editor's map says why it stays grey.
    KVXDeviceInfo::setInternetAvailableProvider([] { return false; });
    map->setProperty("center", QVariant::fromValue(QGeoCoordinate(64.1466, -21.9426)));
    QTRY_VERIFY_WITH_TIMEOUT(_popupItem("mapOfflineNotice"), 10000);
    OfflineMapsTest::shoot(_window, QStringLiteral("editor-offline"));
    KVXDeviceInfo::setInternetAvailableProvider([] { return true; });
    map->setProperty("center", QVariant::fromValue(QGeoCoordinate(35.68, 139.76)));
    QTRY_VERIFY_WITH_TIMEOUT(!_popupItem("mapOfflineNotice"), 10000);
    QMetaObject::invokeMethod(editor, "close");
}

void tst_OfflineMapsView::mapTypeListScrollsWithWheel_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1920x1080") << QSize(1920, 1080);
    QTest::newRow("1280x800") << QSize(1280, 800);
}

void tst_OfflineMapsView::mapTypeListScrollsWithWheel()
{
    QFETCH(QSize, size);
    QVERIFY(_pageItem);
    auto* const editor = _pageItem->findChild<QObject*>(QStringLiteral("offlineMapEditor"));
    QVERIFY(editor);
    const QStringList types = KVXMapEngineManager::instance()->mapList();
    QVERIFY(types.size() > 2);
    _window->resize(size);
    QTRY_COMPARE(_window->size(), size);
    _click(_item("addNewSetButton"));
    QTRY_VERIFY(editor->property("opened").toBool());
    // Whatever fails here, the tests after it find the page as it was.
    QPointer<QObject> listPopup;
    const auto closeAll = qScopeGuard([&listPopup, editor] {
        if (listPopup) {
            QMetaObject::invokeMethod(listPopup, "close");
        }
        QMetaObject::invokeMethod(editor, "close");
    });
    QQuickItem* const box = _popupItem("offlineMapTypeBox");
    QVERIFY(box);
    QVERIFY(editor->property("mapType").toString() != types.last());
    QTest::mouseClick(_window, Qt::LeftButton, Qt::NoModifier,
        box->mapToScene(QPointF(box->width() / 2, box->height() / 2)).toPoint());
    auto* const popup = box->property("popup").value<QObject*>();
    QVERIFY(popup);
    listPopup = popup;
    QTRY_VERIFY(popup->property("opened").toBool());
    auto* const list = popup->property("contentItem").value<QQuickItem*>();
    QVERIFY(list);
    // The list does not fit the window: the rest lies below what it shows.
    QTRY_VERIFY(list->height() > 0);
    QVERIFY2(list->property("contentHeight").toReal() > list->height() + 1, "the whole list shows at once");
    const QRectF shown = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    QVERIFY(QRectF(0, 0, _window->width(), _window->height()).contains(shown));

    const QPoint over = shown.center().toPoint();
    for (int turn = 0; turn < 60 && !list->property("atYEnd").toBool(); turn++) {
        QWheelEvent wheel(QPointF(over), _window->mapToGlobal(QPointF(over)), QPoint(), QPoint(0, -120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        // A list takes a wheel step only after the one before it in time, as a real wheel's steps come.
        wheel.setTimestamp(ulong(QDeadlineTimer::current().deadline()));
        QCoreApplication::sendEvent(_window, &wheel);
        // A wheel step flicks the list: the next turn follows once it has moved, or after a while if
        // that step was lost; the loop's end check says whether the list got to its end.
        const qreal before = list->property("contentY").toReal();
        (void)QTest::qWaitFor([list, before] { return list->property("contentY").toReal() != before; }, 500);
    }
    QTRY_VERIFY2(list->property("atYEnd").toBool(), "the wheel does not reach the end of the list");
    QTRY_VERIFY(!list->property("moving").toBool());
    QVERIFY(popup->property("opened").toBool());
    const QByteArray directory = qgetenv("KVX_SCREENSHOT_DIR");
    if (!directory.isEmpty()) {
        _window->grabWindow().save(
            QDir(QString::fromLocal8Bit(directory))
                .filePath(QStringLiteral("offline-map-types-end-%1x%2.png").arg(size.width()).arg(size.height())));
    }

    // The last type shows at the foot of the list, and a click chooses it.
    QQuickItem* last = nullptr;
    QVERIFY(QMetaObject::invokeMethod(
        list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, last), Q_ARG(int, int(types.size() - 1))));
    QVERIFY(last);
    const QRectF lastRect = last->mapRectToScene(QRectF(0, 0, last->width(), last->height()));
    QVERIFY(list->mapRectToScene(QRectF(0, 0, list->width(), list->height())).contains(lastRect));
    QTest::mouseClick(_window, Qt::LeftButton, Qt::NoModifier, lastRect.center().toPoint());
    QTRY_VERIFY(!popup->property("opened").toBool());
    QCOMPARE(editor->property("mapType").toString(), types.last());
    QMetaObject::invokeMethod(editor, "close");
    QTRY_VERIFY(!editor->property("visible").toBool());
    // With the list closed the editor is modal again.
    QVERIFY(editor->property("modal").toBool());
}

void tst_OfflineMapsView::exportAndImportThroughTheDialogs()
{
    if (!_pageItem) {
        _window->show();
        _pageItem = OfflineMapsTest::loadPage(_window);
    }
    QVERIFY(_pageItem);
    KVXMapEngineManager* const manager = KVXMapEngineManager::instance();
    QTRY_VERIFY_WITH_TIMEOUT(manager->tileSets()->count() >= 1, 10000);
    // A set whose tiles have all come, far from every other set and from the map's own tiles, so
    // that its tiles are its own alone.
    _server->setHolding(false);
    _server->setFallbackResponse({ 200, _tilePicture() });
    manager->setFetchElevation(false);
    manager->updateForCurrentView(-72.98, -50.94, -72.96, -50.96, 14, 14, QStringLiteral("Google Street Map"));
    manager->startDownload(QStringLiteral("Torres del Paine"), QStringLiteral("Google Street Map"));
    QTRY_VERIFY_WITH_TIMEOUT(
        _set(QStringLiteral("Torres del Paine")) && _set(QStringLiteral("Torres del Paine"))->complete(), 20000);
    const uint tiles = _set(QStringLiteral("Torres del Paine"))->savedTileCount();
    QVERIFY(tiles > 0);
    manager->selectNone();
    _set(QStringLiteral("Torres del Paine"))->setSelected(true);

    const QString file = QDir(SettingsManager::instance()->appSettings()->savePath()->rawValue().toString())
                             .filePath(QStringLiteral("Patagonia.kvxtiledb"));
    QVERIFY(!QFile::exists(file));
    _browse("exportBrowseButton", file, 2);
    if (QTest::currentTestFailed()) {
        return;
    }
    QCOMPARE(_item("exportPathField")->property("text").toString(), file);
    OfflineMapsTest::shoot(_window, QStringLiteral("export-chosen"));
    _click(_item("exportButton"));
    if (QTest::currentTestFailed()) {
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(manager->importAction(), KVXMapEngineManager::ActionDone, 20000);
    QCOMPARE(manager->errorMessage(), QString());
    {
        // The file holds the selected set alone, with its tiles.
        KVXSqliteConnection exported;
        QVERIFY2(exported.open(file, KVXSqliteConnection::ReadOnly), qPrintable(exported.lastError()));
        KVXSqliteStatement sets(exported, "SELECT name, numTiles, defaultSet FROM TileSets");
        QVERIFY(sets.exec() && sets.next());
        QCOMPARE(sets.stringValue(0), QStringLiteral("Torres del Paine"));
        QCOMPARE(sets.int64Value(1), qint64(tiles));
        QCOMPARE(sets.int64Value(2), 0);
        QVERIFY(!sets.next() && !sets.failed());
        KVXSqliteStatement stored(exported, "SELECT COUNT(*) FROM Tiles A JOIN SetTiles B ON A.tileID = B.tileID");
        QVERIFY(stored.exec() && stored.next());
        QCOMPARE(stored.int64Value(0), qint64(tiles));
    }

    // Gone from the cache with its tiles, it comes back from the file.
    manager->deleteTileSet(_set(QStringLiteral("Torres del Paine")));
    QTRY_VERIFY_WITH_TIMEOUT(!_set(QStringLiteral("Torres del Paine")), 10000);
    manager->setImportReplace(false);
    _browse("importBrowseButton", file, 0);
    if (QTest::currentTestFailed()) {
        return;
    }
    QCOMPARE(_item("importPathField")->property("text").toString(), file);
    _click(_item("importButton"));
    if (QTest::currentTestFailed()) {
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(manager->importAction(), KVXMapEngineManager::ActionDone, 20000);
    QCOMPARE(manager->errorMessage(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(_set(QStringLiteral("Torres del Paine")), 10000);
    QTRY_COMPARE(_set(QStringLiteral("Torres del Paine"))->savedTileCount(), tiles);
    QVERIFY(_set(QStringLiteral("Torres del Paine"))->complete());
    OfflineMapsTest::shoot(_window, QStringLiteral("imported"));
}

void tst_OfflineMapsView::typedExportNameAndReplaceQuestion()
{
    QVERIFY(_pageItem);
    KVXMapEngineManager* const manager = KVXMapEngineManager::instance();
    QTRY_VERIFY_WITH_TIMEOUT(_set(QStringLiteral("Torres del Paine")), 10000);
    manager->selectNone();
    _set(QStringLiteral("Torres del Paine"))->setSelected(true);

    // A bare name typed: the file lands in the save folder with the tile set ending.
    QQuickItem* const exportField = _item("exportPathField");
    _click(exportField);
    if (QTest::currentTestFailed()) {
        return;
    }
    QTest::keyClick(_window, Qt::Key_A, Qt::ControlModifier);
    _type(QStringLiteral("Andes"));
    QCOMPARE(exportField->property("text").toString(), QStringLiteral("Andes"));
    _click(_item("exportButton"));
    const QString expected = QDir(SettingsManager::instance()->appSettings()->savePath()->rawValue().toString())
                                 .filePath(QStringLiteral("Andes.kvxtiledb"));
    QTRY_COMPARE_WITH_TIMEOUT(manager->importAction(), KVXMapEngineManager::ActionDone, 20000);
    QVERIFY(QFile::exists(expected));
    QCOMPARE(exportField->property("text").toString(), expected);

    // Importing with "Replace the cache" ticked first asks, naming the sets that would go; Cancel
    // leaves every set.
    const QString before = _names();
    QQuickItem* const importField = _item("importPathField");
    _click(importField);
    QTest::keyClick(_window, Qt::Key_A, Qt::ControlModifier);
    _type(expected);
    _click(_item("replaceCacheBox"));
    QTRY_VERIFY(manager->importReplace());
    _click(_item("importButton"));
    QObject* const question = _pageItem->findChild<QObject*>(QStringLiteral("replaceCacheQuestion"));
    QVERIFY(question);
    QTRY_VERIFY(question->property("opened").toBool());
    const QString asked = question->property("text").toString();
    QVERIFY2(asked.contains(QStringLiteral("Interlaken")) && asked.contains(QStringLiteral("Torres del Paine")),
        qPrintable(asked));
    OfflineMapsTest::shoot(_window, QStringLiteral("replace-question"));
    QQuickItem* cancel = nullptr;
    QTRY_VERIFY((cancel = _popupItem("dialogButton_Cancel")));
    QTest::mouseClick(_window, Qt::LeftButton, Qt::NoModifier,
        cancel->mapToScene(QPointF(cancel->width() / 2, cancel->height() / 2)).toPoint());
    QTRY_VERIFY(!question->property("visible").toBool());
    QCOMPARE(manager->importAction(), KVXMapEngineManager::ActionDone);
    QCOMPARE(_names(), before);
    _click(_item("replaceCacheBox"));
    QTRY_VERIFY(!manager->importReplace());
}

QTEST_APPLESS_MAIN(tst_OfflineMapsView)
#include "tst_OfflineMapsView.moc"
