// The QML Map of the "Korvane" plug-in in an offscreen window (software scene graph): the
// responder's solid tiles at the pixels they belong to, tilesLoaded once they are all drawn, a
// bound MapPolygon filling its area (its texture no larger than it, none while hidden, nor for
// lines with no leg), the zoom kept within 2 to 23, coordinates to pixels and back, and a second
// window after the engine was
// made anew painting the same tiles from the SQLite cache without a request.

#include "KVXGeoMap.h"
#include "KVXMapViewQmlTypes.h"
#include "MapViewTestFixture.h"
#include "QGeoTileFetcher.h"
#include "QGeoTileFetcherKVX.h"
#include "QGeoTiledMappingManagerEngine.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPolygonF>
#include <QtGui/QStandardItemModel>
#include <QtPositioning/QGeoCoordinate>
#include <QtPositioning/QGeoShape>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

using namespace MapsTest;

namespace {

// Centre (0, 0) at zoom 2: the four tiles of rows and columns 1 and 2 meet in the window's centre.
const char* mapQml = R"(
import QtQuick
import QtPositioning
import Korvane.Location

Item {
    width: 512; height: 512
    property alias map: map
    property var square: [QtPositioning.coordinate(40, -40), QtPositioning.coordinate(40, -10),
                          QtPositioning.coordinate(10, -10), QtPositioning.coordinate(10, -40)]
    Map {
        id: map
        objectName: "map"
        anchors.fill: parent
        plugin: Plugin { name: "Korvane" }
        center: QtPositioning.coordinate(0, 0)
        zoomLevel: 2
        MapPolygon { objectName: "polygon"; path: square; color: "#0000ff"; border.width: 0 }
    }
}
)";

struct MapWindow {
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* root = nullptr;
    QQuickItem* map = nullptr;

    bool create()
    {
        QQmlComponent component(&engine);
        component.setData(mapQml, QUrl(QStringLiteral("qrc:/tst_KVXGeoMap.qml")));
        root = qobject_cast<QQuickItem*>(component.create());
        if (!root) {
            qWarning() << component.errors();
            return false;
        }
        window = std::make_unique<QQuickWindow>();
        root->setParentItem(window->contentItem());
        window->resize(512, 512);
        window->show();
        map = root->findChild<QQuickItem*>(QStringLiteral("map"));
        return map && QTest::qWaitForWindowExposed(window.get());
    }
    QImage grab() { return window->grabWindow(); }
    ~MapWindow() { delete root; }
};

// A leg of a segment-lines model, as a flight-path segment offers it.
class TestLeg : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QGeoCoordinate coordinate1 READ coordinate1 NOTIFY coordinate1Changed)
    Q_PROPERTY(QGeoCoordinate coordinate2 READ coordinate2 NOTIFY coordinate2Changed)
    Q_PROPERTY(bool collision READ collision NOTIFY collisionChanged)

public:
    TestLeg(const QGeoCoordinate& from, const QGeoCoordinate& to)
        : _from(from)
        , _to(to)
    {
    }
    QGeoCoordinate coordinate1() const { return _from; }
    QGeoCoordinate coordinate2() const { return _to; }
    bool collision() const { return _collision; }
    void setCoordinate1(const QGeoCoordinate& from)
    {
        _from = from;
        emit coordinate1Changed();
    }
    void setCoordinate2(const QGeoCoordinate& to)
    {
        _to = to;
        emit coordinate2Changed();
    }
    void setCollision(bool collision)
    {
        _collision = collision;
        emit collisionChanged();
    }

signals:
    void coordinate1Changed();
    void coordinate2Changed();
    void collisionChanged();

private:
    QGeoCoordinate _from;
    QGeoCoordinate _to;
    bool _collision = false;
};

// A zigzag of 40 legs over the map's middle, each ending where the next starts, drawn by a
// MapSegmentLines in red (green where a leg collides) with an arrow head half way along each.
struct ZigzagLines {
    QStandardItemModel model;
    QList<TestLeg*> legs;
    std::unique_ptr<QQuickItem> item;

    bool create(MapWindow& view)
    {
        QList<QGeoCoordinate> points;
        for (int i = 0; i <= 40; i++) {
            points << QGeoCoordinate(i % 2 ? 20 : -20, -60 + 3.0 * i);
        }
        model.setItemRoleNames({ { Qt::UserRole + 1, "object" } });
        for (int i = 0; i + 1 < points.size(); i++) {
            legs << new TestLeg(points[i], points[i + 1]);
            auto* const row = new QStandardItem();
            row->setData(QVariant::fromValue<QObject*>(legs.last()), Qt::UserRole + 1);
            model.appendRow(row);
        }
        QQmlComponent component(&view.engine);
        component.setData(R"(
            import Korvane.Location
            MapSegmentLines {
                color: "#ff0000"; alternateColor: "#00ff00"; alternateProperty: "collision"
                lineWidth: 3; arrowPosition: 8
            })",
            QUrl(QStringLiteral("qrc:/tst_KVXGeoMapLines.qml")));
        item.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!item) {
            qWarning() << component.errors();
            return false;
        }
        item->setParentItem(view.map);
        item->setProperty("model", QVariant::fromValue<QObject*>(&model));
        return true;
    }
    ~ZigzagLines()
    {
        item.reset();
        qDeleteAll(legs);
    }
};

QColor tileColour(int x, int y)
{
    // Each of the 16 tiles of zoom 2 a colour of its own.
    return QColor(40 + 60 * x, 40 + 60 * y, 90);
}

} // namespace

class tst_KVXGeoMap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void tilesAndPolygon();
    void tilesLoaded();
    void itemCoversWhatItDraws();
    void emptyLinesHaveNoTexture();
    void zoomWithinRange_data();
    void zoomWithinRange();
    void coordinatesRoundTrip();
    void movedLegsDrawnInPlace();
    void changedTilesMatchWholeDrawing_data();
    void changedTilesMatchWholeDrawing();

private:
    void _serveZoomTwo();
    std::unique_ptr<TestHttpServer> _server;
};

void tst_KVXGeoMap::initTestCase()
{
    initProcess(QStringLiteral("TalvenkoMapViewTest"));
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QVERIFY(initMapEngine());
    registerMapViewQmlTypes();
}

void tst_KVXGeoMap::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _server = std::make_unique<TestHttpServer>();
    QVERIFY(_server->listen());
    pointServersAt(*_server);
    _serveZoomTwo();
}

void tst_KVXGeoMap::cleanup()
{
    restoreServers();
    _server.reset();
}

void tst_KVXGeoMap::_serveZoomTwo()
{
    for (int zoom = 2; zoom <= 3; zoom++) {
        for (int x = 0; x < (1 << zoom); x++) {
            for (int y = 0; y < (1 << zoom); y++) {
                const QString path = QGeoTileFetcherKVX::tileNetworkRequest(1, x, y, zoom).url().path();
                _server->setResponse(path, { 200, solidPng(tileColour(x % 4, y % 4)) });
            }
        }
    }
}

void tst_KVXGeoMap::tilesAndPolygon()
{
    // The window's quarters show tiles (1,1), (2,1), (1,2) and (2,2).
    const auto quartersShown = [](const QImage& image) {
        return image.pixelColor(100, 100) == tileColour(1, 1) && image.pixelColor(312, 200) == tileColour(2, 1)
            && image.pixelColor(200, 312) == tileColour(1, 2) && image.pixelColor(312, 312) == tileColour(2, 2);
    };
    {
        MapWindow view;
        QVERIFY(view.create());
        QTRY_VERIFY_WITH_TIMEOUT(quartersShown(view.grab()), 10000);
        // All sixteen tiles of zoom 2 are in view; every one answered before the window goes.
        KVXLocation::QGeoTileFetcher* const fetcher
            = qobject_cast<KVXGeoMap*>(view.map)->plugin()->mappingEngine()->tileFetcher();
        QTRY_VERIFY(_server->requests().size() == 16 && fetcher->queuedCount() == 0 && fetcher->inFlightCount() == 0);
        // The polygon from 40 N 40 W to 10 N 10 W: its middle is blue, below it the tile shows.
        const QImage image = view.grab();
        QPointF middle;
        QMetaObject::invokeMethod(
            view.map, "fromCoordinate", Q_RETURN_ARG(QPointF, middle), Q_ARG(QGeoCoordinate, QGeoCoordinate(25, -25)));
        QCOMPARE(image.pixelColor(middle.toPoint()), QColor(Qt::blue));
        QCOMPARE(image.pixelColor(middle.toPoint() + QPoint(0, 80)), tileColour(1, 2));
    }
    const int requests = int(_server->requests().size());
    QCOMPARE(requests, 16);
    sync(*KVXMapEngine::instance());

    // A new window and engine: every tile from the SQLite cache, no request.
    MapWindow again;
    QVERIFY(again.create());
    QTRY_VERIFY_WITH_TIMEOUT(quartersShown(again.grab()), 10000);
    QCOMPARE(int(_server->requests().size()), requests);
}

// A grab may wait for tilesLoaded: then every tile in view is drawn; a camera move clears it until
// the new view's tiles are drawn.
void tst_KVXGeoMap::tilesLoaded()
{
    MapWindow view;
    QVERIFY(view.create());
    QSignalSpy changed(view.map, SIGNAL(tilesLoadedChanged()));
    QTRY_VERIFY_WITH_TIMEOUT(view.map->property("tilesLoaded").toBool(), 10000);
    QImage image = view.grab();
    QCOMPARE(image.pixelColor(100, 100), tileColour(1, 1));
    QCOMPARE(image.pixelColor(312, 312), tileColour(2, 2));

    view.map->setProperty("zoomLevel", 3.0);
    QVERIFY(!view.map->property("tilesLoaded").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(view.map->property("tilesLoaded").toBool(), 10000);
    image = view.grab();
    // (The polygon covers the north-west quarter's middle now.)
    QCOMPARE(image.pixelColor(100, 412), tileColour(3, 0));
    QCOMPARE(image.pixelColor(312, 312), tileColour(0, 0));
    QCOMPARE(changed.size(), 3);
}

// A map item paints into a texture of the part of the map it draws on (every frame blends that
// texture over the map): a polygon covers its own bounds, on whole pixels, and follows them when
// the camera moves or its path changes; hidden (a plan's thousands of hidden loiter circles) or
// with nothing to draw it has no size, so no texture.
void tst_KVXGeoMap::itemCoversWhatItDraws()
{
    MapWindow view;
    QVERIFY(view.create());
    auto* const polygon = view.root->findChild<QQuickItem*>(QStringLiteral("polygon"));
    QVERIFY(polygon);
    // The bounds of the polygon's corners on the screen, and the item's own rectangle.
    const auto cornersOnScreen = [&view](const QVariantList& path) {
        QPolygonF corners;
        for (const QVariant& corner : path) {
            QPointF point;
            QMetaObject::invokeMethod(view.map, "fromCoordinate", Q_RETURN_ARG(QPointF, point),
                Q_ARG(QGeoCoordinate, corner.value<QGeoCoordinate>()));
            corners << point;
        }
        return corners.boundingRect();
    };
    const auto itemRect = [polygon] { return QRectF(polygon->position(), polygon->size()); };
    const auto coversOnly = [&](const QRectF& drawn) {
        const QRectF rect = itemRect();
        // A few pixels of antialiasing round it, nothing more; whole pixels; inside the map.
        return rect.contains(drawn) && drawn.adjusted(-4, -4, 4, 4).contains(rect) && rect == rect.toAlignedRect()
            && QRectF(QPointF(0, 0), view.map->size()).contains(rect);
    };
    const QVariantList square = view.root->property("square").toList();
    QVERIFY2(coversOnly(cornersOnScreen(square)), qPrintable(QDebug::toString(itemRect())));
    view.map->setProperty("zoomLevel", 3.0);
    QVERIFY2(coversOnly(cornersOnScreen(square)), qPrintable(QDebug::toString(itemRect())));

    // A path reaching out of the view: the item stops at the map's edges.
    QVariantList wide = square;
    wide[1] = QVariant::fromValue(QGeoCoordinate(40, 170));
    polygon->setProperty("path", wide);
    QVERIFY(itemRect().right() == view.map->width() && itemRect().left() > 0);

    polygon->setProperty("path", QVariantList());
    QCOMPARE(polygon->size(), QSizeF());
    polygon->setProperty("path", square);
    QVERIFY(coversOnly(cornersOnScreen(square)));

    polygon->setVisible(false);
    QCOMPARE(polygon->size(), QSizeF());
    view.map->setProperty("zoomLevel", 2.0);
    QCOMPARE(polygon->size(), QSizeF());
    polygon->setVisible(true);
    QVERIFY(coversOnly(cornersOnScreen(square)));
    // Hidden with the map (another view shown) as well.
    view.map->setVisible(false);
    QCOMPARE(polygon->size(), QSizeF());
    view.map->setVisible(true);
    QVERIFY(coversOnly(cornersOnScreen(square)));
}

// Lines with no leg to draw (a plan's lines of incomplete patterns, mostly) take no texture either,
// until legs come.
void tst_KVXGeoMap::emptyLinesHaveNoTexture()
{
    MapWindow view;
    QVERIFY(view.create());
    QQmlComponent component(&view.engine);
    component.setData("import Korvane.Location\nMapSegmentLines { lineWidth: 2 }",
        QUrl(QStringLiteral("qrc:/tst_KVXGeoMapEmptyLines.qml")));
    std::unique_ptr<QQuickItem> lines(qobject_cast<QQuickItem*>(component.create()));
    QVERIFY2(lines, qPrintable(component.errorString()));
    lines->setParentItem(view.map);
    QCOMPARE(lines->size(), QSizeF());

    lines->setProperty("lines",
        QVariantList { QVariant::fromValue(QGeoCoordinate(10, -10)), QVariant::fromValue(QGeoCoordinate(20, 10)) });
    QCOMPARE(lines->size(), view.map->size());
    QCOMPARE(lines->property("segmentCount").toInt(), 1);

    // Legs from a model, all of them removed again.
    QStandardItemModel model;
    model.setItemRoleNames({ { Qt::UserRole + 1, "object" } });
    TestLeg leg(QGeoCoordinate(-10, -10), QGeoCoordinate(-20, 10));
    auto* const row = new QStandardItem();
    row->setData(QVariant::fromValue<QObject*>(&leg), Qt::UserRole + 1);
    model.appendRow(row);
    lines->setProperty("lines", QVariantList());
    lines->setProperty("model", QVariant::fromValue<QObject*>(&model));
    QCOMPARE(lines->size(), view.map->size());
    QCOMPARE(lines->property("segmentCount").toInt(), 1);
    model.removeRow(0);
    QCOMPARE(lines->size(), QSizeF());
    QCOMPARE(lines->property("segmentCount").toInt(), 0);
}

void tst_KVXGeoMap::zoomWithinRange_data()
{
    QTest::addColumn<double>("asked");
    QTest::addColumn<double>("kept");
    QTest::newRow("below") << 0.5 << 2.0;
    QTest::newRow("inside") << 7.25 << 7.25;
    QTest::newRow("above") << 30.0 << 23.0;
}

void tst_KVXGeoMap::zoomWithinRange()
{
    QFETCH(double, asked);
    QFETCH(double, kept);
    MapWindow view;
    QVERIFY(view.create());
    view.map->setProperty("zoomLevel", asked);
    QCOMPARE(view.map->property("zoomLevel").toDouble(), kept);
    QCOMPARE(view.map->property("tilt").toDouble(), 0.0);
}

void tst_KVXGeoMap::coordinatesRoundTrip()
{
    MapWindow view;
    QVERIFY(view.create());
    view.map->setProperty("zoomLevel", 10.5);
    view.map->setProperty("center", QVariant::fromValue(QGeoCoordinate(47.39, 8.54)));
    QPointF point;
    QMetaObject::invokeMethod(
        view.map, "fromCoordinate", Q_RETURN_ARG(QPointF, point), Q_ARG(QGeoCoordinate, QGeoCoordinate(47.39, 8.54)));
    QCOMPARE(point, QPointF(256, 256));
    QGeoCoordinate back;
    QMetaObject::invokeMethod(
        view.map, "toCoordinate", Q_RETURN_ARG(QGeoCoordinate, back), Q_ARG(QPointF, QPointF(100, 400)));
    QPointF again;
    QMetaObject::invokeMethod(view.map, "fromCoordinate", Q_RETURN_ARG(QPointF, again), Q_ARG(QGeoCoordinate, back));
    QVERIFY(qAbs(again.x() - 100) < 1e-6 && qAbs(again.y() - 400) < 1e-6);
    const QGeoShape region = view.map->property("visibleRegion").value<QGeoShape>();
    QVERIFY(region.contains(QGeoCoordinate(47.39, 8.54)));
    QVERIFY(!region.contains(QGeoCoordinate(47.39, 9.54)));
}

// A path of many legs where one leg's end moves (a plan waypoint dragged), or turns to the
// alternate colour, is drawn again only around that leg; the window then shows exactly what a
// drawing of every leg shows, arrow heads included.
void tst_KVXGeoMap::movedLegsDrawnInPlace()
{
    MapWindow view;
    QVERIFY(view.create());
    QTRY_VERIFY_WITH_TIMEOUT(view.map->property("tilesLoaded").toBool(), 10000);

    ZigzagLines zigzag;
    QVERIFY(zigzag.create(view));
    QList<TestLeg*>& legs = zigzag.legs;
    QQuickItem* const lines = zigzag.item.get();
    QCOMPARE(lines->property("segmentCount").toInt(), 40);
    const QImage before = view.grab();

    // The 11th point dragged twice in one pass, and a leg far from it marked.
    const QGeoCoordinate moved(-5, -25);
    for (const QGeoCoordinate& point : { QGeoCoordinate(0, -30), moved }) {
        legs[9]->setCoordinate2(point);
        legs[10]->setCoordinate1(point);
    }
    legs[30]->setCollision(true);
    const QImage inPlace = view.grab();
    QVERIFY(inPlace != before);
    QPointF movedPoint;
    QMetaObject::invokeMethod(
        view.map, "fromCoordinate", Q_RETURN_ARG(QPointF, movedPoint), Q_ARG(QGeoCoordinate, moved));
    QCOMPARE(inPlace.pixelColor(movedPoint.toPoint()), QColor(Qt::red));

    // Everything drawn anew.
    lines->update();
    const QImage whole = view.grab();
    QCOMPARE(inPlace, whole);
}

// The legs are drawn in tiles and only the tiles a changed leg reaches are drawn again: whatever
// the change, what shows must be what drawing everything anew shows, and a leg's old place must
// be left clear.
void tst_KVXGeoMap::changedTilesMatchWholeDrawing_data()
{
    QTest::addColumn<int>("leg");
    QTest::addColumn<QGeoCoordinate>("from");
    QTest::addColumn<QGeoCoordinate>("to");
    QTest::addColumn<bool>("collision");
    QTest::addColumn<bool>("oldPlaceClear");
    // Rows taken out of and put into the model ahead of the leg before it moves: the leg's row
    // has another number by then.
    QTest::addColumn<bool>("rowsShifted");
    // A short leg's end dragged across the window, through many tiles.
    QTest::newRow("end across the map") << 5 << QGeoCoordinate(20, -45) << QGeoCoordinate(-60, 150) << false << false
                                        << false;
    // A whole leg moved out of the zigzag onto empty map.
    QTest::newRow("leg onto empty map") << 12 << QGeoCoordinate(-45, -85) << QGeoCoordinate(-50, -70) << false << true
                                        << false;
    // A leg made to cross the whole window diagonally, then in the alternate colour.
    QTest::newRow("long diagonal") << 20 << QGeoCoordinate(70, -170) << QGeoCoordinate(-70, 170) << true << true
                                   << false;
    // A leg of no length, drawn as nothing but its caps.
    QTest::newRow("leg of no length") << 30 << QGeoCoordinate(-40, 60) << QGeoCoordinate(-40, 60) << false << true
                                      << false;
    QTest::newRow("after rows ahead changed") << 12 << QGeoCoordinate(-45, -85) << QGeoCoordinate(-50, -70) << false
                                              << true << true;
}

void tst_KVXGeoMap::changedTilesMatchWholeDrawing()
{
    QFETCH(int, leg);
    QFETCH(QGeoCoordinate, from);
    QFETCH(QGeoCoordinate, to);
    QFETCH(bool, collision);
    QFETCH(bool, oldPlaceClear);
    QFETCH(bool, rowsShifted);
    MapWindow view;
    QVERIFY(view.create());
    // The map below a bar, as in the views: the tiles are placed in the map's own pixels.
    view.root->setY(48);
    view.root->setClip(true);
    QTRY_VERIFY_WITH_TIMEOUT(view.map->property("tilesLoaded").toBool(), 10000);
    ZigzagLines zigzag;
    QVERIFY(zigzag.create(view));
    QList<TestLeg*>& legs = zigzag.legs;
    QQuickItem* const lines = zigzag.item.get();
    if (rowsShifted) {
        // A leg of its own moved once first, so that its row is looked up before the rows change.
        legs[3]->setCoordinate2(legs[3]->coordinate2());
        view.grab();
        zigzag.model.removeRows(0, 3);
        auto* const row = new QStandardItem();
        row->setData(QVariant::fromValue<QObject*>(legs[1]), Qt::UserRole + 1);
        zigzag.model.insertRow(0, row);
    }
    const QImage before = view.grab();
    const auto pixelOf = [&view](const QGeoCoordinate& coordinate) {
        QPointF point;
        QMetaObject::invokeMethod(
            view.map, "fromCoordinate", Q_RETURN_ARG(QPointF, point), Q_ARG(QGeoCoordinate, coordinate));
        return view.map->mapToScene(point);
    };
    const QPoint oldMiddle = ((pixelOf(legs[leg]->coordinate1()) + pixelOf(legs[leg]->coordinate2())) / 2).toPoint();
    QCOMPARE(before.pixelColor(oldMiddle), QColor(Qt::red));

    legs[leg]->setCoordinate1(from);
    legs[leg]->setCoordinate2(to);
    if (collision) {
        legs[leg]->setCollision(true);
    }
    const QImage changed = view.grab();
    QVERIFY(changed != before);
    if (oldPlaceClear) {
        QCOMPARE_NE(changed.pixelColor(oldMiddle), QColor(Qt::red));
    }
    if (from != to) {
        // The middle of the leg's new place, far from both ends for the long ones.
        const QPoint newMiddle = ((pixelOf(from) + pixelOf(to)) / 2).toPoint();
        QCOMPARE(changed.pixelColor(newMiddle), collision ? QColor(Qt::green) : QColor(Qt::red));
    }
    // Every tile drawn anew.
    lines->setProperty("color", QColor("#ff0001"));
    QVERIFY(view.grab() != changed);
    lines->setProperty("color", QColor("#ff0000"));
    QCOMPARE(view.grab(), changed);
}

QTEST_MAIN(tst_KVXGeoMap)
#include "tst_KVXGeoMap.moc"
