// The shapes a plan is drawn with, edited on the plan map of the booted main window with the mouse:
// a survey's area by its vertex handles (the ring stays clockwise, even after a vertex is dragged
// across the opposite edge), its centre handle and its vertex menu, and the starting rectangle
// laid down in one model reset; the pattern's entry and exit markers select it by a click, also while
// its area is edited, when a drag from them moves the corner under them; an ArduPilot takeoff, whose
// command has no position, shows its "T" at the launch and is dragged there. With KVX_SCREENSHOT_DIR set the handles
// and the vertex menu are saved at 1920x1080 and 1280x800.

#include "AppSettings.h"
#include "CorridorScanComplexItem.h"
#include "KVXMapPolygon.h"
#include "KVXMapPolyline.h"
#include "PlanViewTestSupport.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "TakeoffMissionItem.h"
#include "TransectStyleComplexItem.h"

#include <QtTest/QSignalSpy>

using FlyViewTest::VehicleConnection;
using namespace PlanViewTest;

namespace {

const QGeoCoordinate origin(47.3977, 8.5456);

constexpr int firmwarePX4 = 12;
constexpr int firmwareArduPilot = 3;
constexpr int classMultiRotor = 2;

// Twice the signed area in the plane of longitude (east) and latitude (north): below 0 is clockwise.
double signedArea(const QList<QGeoCoordinate>& ring)
{
    double sum = 0;
    for (int i = 0; i < ring.count(); i++) {
        const QGeoCoordinate& a = ring[i];
        const QGeoCoordinate& b = ring[(i + 1) % ring.count()];
        sum += a.longitude() * b.latitude() - b.longitude() * a.latitude();
    }
    return sum;
}

} // namespace

class tst_PlanViewShapes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void basicAreaIsOneReset();
    void vertexDragKeepsClockwise_data();
    void vertexDragKeepsClockwise();
    void centreDragMovesTheArea();
    void vertexMenuDeletes();
    void corridorVertexMenuDeletes();
    void markersSelectThePattern_data();
    void markersSelectThePattern();
    void dragFromEntryMarkerMovesCorner();
    void takeoffWithoutPositionShowsTAtLaunch();
    void handleScreens_data();
    void handleScreens();

private:
    PlanMasterController* master() const { return planMaster(_app.window); }
    MissionController* mission() const { return master()->missionController(); }
    QQuickItem* map() const { return FlyViewTest::findItem(_app.window, QStringLiteral("planViewMap")); }
    QQuickItem* visibleItem(const QString& name) const { return PlanViewTest::visibleItem(_app.window, name); }
    void click(QQuickItem* item) { QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, centreOf(item)); }
    bool clickAction(const QString& actionName) { return PlanViewTest::clickToolStripAction(_app.window, actionName); }
    QQuickItem* labelled(const char* className, const QString& text) const;
    void drag(const QPoint& from, const QPoint& to);
    QPoint screenPoint(const QGeoCoordinate& coordinate) const;
    // A pattern from the pattern panel by its button's text.
    TransectStyleComplexItem* addPattern(const QString& label);
    // A survey from the pattern panel, not yet given its area.
    TransectStyleComplexItem* addSurvey() { return addPattern(QStringLiteral("Survey")); }
    // The survey's "Basic" rectangle.
    KVXMapPolygon* surveyWithBasicArea(TransectStyleComplexItem** survey = nullptr);
    QQuickItem* vertexMarker(KVXMapPolygon* polygon, int vertex) const;
    // The middle of a map marker's badge, where the operator takes it.
    static QPoint markerCentre(QQuickItem* marker)
    {
        return centreOf(marker->property("sourceItem").value<QQuickItem*>());
    }

    FlyViewTest::App _app;
    PlanTileServer _tiles;
    std::unique_ptr<VehicleConnection> _connection;
};

void tst_PlanViewShapes::initTestCase()
{
    QVERIFY(bootPlanApp(_app, _tiles, origin));
}

void tst_PlanViewShapes::cleanupTestCase()
{
    _connection.reset();
    _app.shutDown();
}

void tst_PlanViewShapes::init()
{
    QVERIFY(beginPlanTest(_app.window));
    AppSettings* const settings = SettingsManager::instance()->appSettings();
    settings->offlineEditingFirmwareClass()->setRawValue(firmwarePX4);
    settings->offlineEditingVehicleClass()->setRawValue(classMultiRotor);
    map()->setProperty("center", QVariant::fromValue(origin));
    map()->setProperty("zoomLevel", 16.0);
    QQuickItem* missionTab = nullptr;
    QTRY_VERIFY((missionTab = labelled("QQuickTabButton", QStringLiteral("Mission"))));
    click(missionTab);
}

void tst_PlanViewShapes::cleanup()
{
    QVERIFY(endPlanTest(_app.window, _connection));
    _app.window->resize(1280, 800);
    QTRY_COMPARE(map()->width(), 1280.0);
    FlyViewTest::settle(_app.window);
}

QQuickItem* tst_PlanViewShapes::labelled(const char* className, const QString& text) const
{
    return qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [className, &text](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        return item && item->isVisible() && object->inherits(className) && object->property("text").toString() == text;
    }));
}

void tst_PlanViewShapes::drag(const QPoint& from, const QPoint& to)
{
    QTest::mousePress(_app.window, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 8; step++) {
        QTest::mouseMove(_app.window, from + (to - from) * step / 8);
    }
    QTest::mouseRelease(_app.window, Qt::LeftButton, Qt::NoModifier, to);
}

QPoint tst_PlanViewShapes::screenPoint(const QGeoCoordinate& coordinate) const
{
    QPointF local;
    QMetaObject::invokeMethod(map(), "fromCoordinate", Q_RETURN_ARG(QPointF, local), Q_ARG(QGeoCoordinate, coordinate));
    return map()->mapToScene(local).toPoint();
}

TransectStyleComplexItem* tst_PlanViewShapes::addPattern(const QString& label)
{
    // A pattern comes after the takeoff, whose launch is a click on the map.
    if (!mission()->takeoffMissionItem()) {
        if (!clickAction(QStringLiteral("takeoffAction"))
            || !QTest::qWaitFor([this] { return visibleItem(QStringLiteral("takeoffLaunchClick")); })) {
            qWarning("no takeoff");
            return nullptr;
        }
        QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, mapPoint(_app.window, 0.45, 0.6));
        if (!QTest::qWaitFor(
                [this] { return mission()->takeoffMissionItem() && !mission()->takeoffMissionItem()->wizardMode(); })) {
            qWarning("takeoff not placed");
            return nullptr;
        }
    }
    const int before = mission()->visualItems()->count();
    if (!clickAction(QStringLiteral("patternAction"))) {
        qWarning("no pattern action");
        return nullptr;
    }
    QQuickItem* button = nullptr;
    if (!QTest::qWaitFor([&] { return (button = labelled("QQuickButton", label)); })) {
        qWarning() << "no" << label << "button";
        return nullptr;
    }
    click(button);
    if (!QTest::qWaitFor([&] { return mission()->visualItems()->count() == before + 1; })) {
        return nullptr;
    }
    QmlObjectListModel* const items = mission()->visualItems();
    return items->objectAt<TransectStyleComplexItem*>(items->count() - 1);
}

KVXMapPolygon* tst_PlanViewShapes::surveyWithBasicArea(TransectStyleComplexItem** surveyOut)
{
    TransectStyleComplexItem* const survey = addSurvey();
    if (!survey) {
        return nullptr;
    }
    QQuickItem* basic = nullptr;
    if (!QTest::qWaitFor([&] { return (basic = visibleItem(QStringLiteral("polygonBasic"))); })) {
        return nullptr;
    }
    click(basic);
    KVXMapPolygon* const polygon = survey->surveyAreaPolygon();
    if (!QTest::qWaitFor([&] { return polygon->count() == 4 && !survey->visualTransectPoints().isEmpty(); })) {
        return nullptr;
    }
    // Transects end on the area's border, not beyond it.
    survey->turnAroundDistance()->setRawValue(0.0);
    FlyViewTest::settle(_app.window);
    if (surveyOut) {
        *surveyOut = survey;
    }
    return polygon;
}

QQuickItem* tst_PlanViewShapes::vertexMarker(KVXMapPolygon* polygon, int vertex) const
{
    const QGeoCoordinate wanted = polygon->vertexCoordinate(vertex);
    for (QQuickItem* marker : mapItems(_app.window, QStringLiteral("planPolygonVertex"))) {
        if (marker->property("coordinate").value<QGeoCoordinate>() == wanted) {
            return marker;
        }
    }
    return nullptr;
}

// "Basic" lays the rectangle down as one reset of the vertex model, not a clear and then an append.
void tst_PlanViewShapes::basicAreaIsOneReset()
{
    TransectStyleComplexItem* const survey = addSurvey();
    QVERIFY(survey);
    KVXMapPolygon* const polygon = survey->surveyAreaPolygon();
    QSignalSpy resets(&polygon->pathModel(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&polygon->pathModel(), &QAbstractItemModel::rowsInserted);
    QQuickItem* basic = nullptr;
    QTRY_VERIFY((basic = visibleItem(QStringLiteral("polygonBasic"))));
    click(basic);
    QTRY_COMPARE(polygon->count(), 4);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(inserted.count(), 0);
    QTRY_COMPARE(mapItems(_app.window, QStringLiteral("planPolygonVertex")).count(), 4);
}

void tst_PlanViewShapes::vertexDragKeepsClockwise_data()
{
    // Where the first vertex (the rectangle's north-west corner) is dropped, as fractions of the
    // rectangle: x east from its west side, y south from its north side.
    QTest::addColumn<QPointF>("drop");
    QTest::addColumn<bool>("transectsInside");

    QTest::newRow("outwards to the north-west") << QPointF(-0.3, -0.3) << true;
    QTest::newRow("across the opposite edge") << QPointF(0.5, 1.7) << false;
}

// After any vertex drag the ring is clockwise again, so the transects are laid inside the area.
void tst_PlanViewShapes::vertexDragKeepsClockwise()
{
    QFETCH(QPointF, drop);
    QFETCH(bool, transectsInside);

    TransectStyleComplexItem* survey = nullptr;
    KVXMapPolygon* const polygon = surveyWithBasicArea(&survey);
    QVERIFY(polygon);
    QVERIFY(signedArea(polygon->pathCoordinates()) < 0);

    const QPoint northWest = screenPoint(polygon->vertexCoordinate(0));
    const QPoint southEast = screenPoint(polygon->vertexCoordinate(2));
    QQuickItem* const marker = vertexMarker(polygon, 0);
    QVERIFY(marker);
    QCOMPARE(markerCentre(marker), northWest);
    const QPoint target(northWest.x() + int((southEast.x() - northWest.x()) * drop.x()),
        northWest.y() + int((southEast.y() - northWest.y()) * drop.y()));
    QVERIFY(QRect(QPoint(0, 0), _app.window->size()).contains(target));
    const QList<QGeoCoordinate> before = polygon->pathCoordinates();
    drag(northWest, target);

    QTRY_VERIFY(polygon->pathCoordinates() != before);
    QCOMPARE(polygon->count(), 4);
    QVERIFY2(signedArea(polygon->pathCoordinates()) < 0, "the ring is left counter-clockwise");
    QCOMPARE(polygon->property("centerDrag").toBool(), false);
    if (transectsInside) {
        // Each transect's middle lies inside the area.
        QTRY_VERIFY(!survey->visualTransectPoints().isEmpty());
        const QVariantList points = survey->visualTransectPoints();
        for (int i = 0; i + 1 < points.count(); i += 2) {
            const QGeoCoordinate a = points[i].value<QGeoCoordinate>();
            const QGeoCoordinate b = points[i + 1].value<QGeoCoordinate>();
            const QGeoCoordinate middle = a.atDistanceAndAzimuth(a.distanceTo(b) / 2, a.azimuthTo(b));
            QVERIFY2(polygon->containsCoordinate(middle), qPrintable(QStringLiteral("transect %1").arg(i / 2)));
        }
    }
}

// The centre handle moves every vertex by the same step, with the area's transects following.
void tst_PlanViewShapes::centreDragMovesTheArea()
{
    TransectStyleComplexItem* survey = nullptr;
    KVXMapPolygon* const polygon = surveyWithBasicArea(&survey);
    QVERIFY(polygon);
    QQuickItem* handle = nullptr;
    QTRY_VERIFY((handle = mapItems(_app.window, QStringLiteral("planPolygonCenter")).value(0)));
    const QPoint from = markerCentre(handle);
    QCOMPARE(from, screenPoint(polygon->center()));

    const QList<QGeoCoordinate> before = polygon->pathCoordinates();
    const QGeoCoordinate centreBefore = polygon->center();
    const QVariantList transectsBefore = survey->visualTransectPoints();
    QSignalSpy dragFlag(polygon, &KVXMapPolygon::centerDragChanged);
    drag(from, from + QPoint(90, 60));

    QTRY_COMPARE(dragFlag.count(), 2); // set at the press, cleared at the release
    QCOMPARE(polygon->property("centerDrag").toBool(), false);
    const QList<QGeoCoordinate> after = polygon->pathCoordinates();
    QCOMPARE(after.count(), 4);
    const double step = centreBefore.distanceTo(polygon->center());
    const double azimuth = centreBefore.azimuthTo(polygon->center());
    QVERIFY(step > 20);
    QVERIFY(azimuth > 90 && azimuth < 180); // right and down: south-east
    for (int i = 0; i < after.count(); i++) {
        QVERIFY(qAbs(before[i].distanceTo(after[i]) - step) < 0.5);
        QVERIFY(qAbs(before[i].azimuthTo(after[i]) - azimuth) < 1);
    }
    QCOMPARE(markerCentre(handle), screenPoint(polygon->center()));
    QTRY_VERIFY(survey->visualTransectPoints() != transectsBefore);
    QVERIFY(signedArea(after) < 0);
}

// A click on a vertex selects it and offers to delete it; a triangle keeps its three.
void tst_PlanViewShapes::vertexMenuDeletes()
{
    KVXMapPolygon* const polygon = surveyWithBasicArea();
    QVERIFY(polygon);
    const QGeoCoordinate kept0 = polygon->vertexCoordinate(0);
    const QGeoCoordinate removed = polygon->vertexCoordinate(1);

    QQuickItem* marker = vertexMarker(polygon, 1);
    QVERIFY(marker);
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, markerCentre(marker));
    QTRY_COMPARE(polygon->selectedVertex(), 1);
    QQuickItem* remove = nullptr;
    QTRY_VERIFY((remove = visibleItem(QStringLiteral("polygonDeleteVertex"))));
    QVERIFY(remove->isEnabled());
    FlyViewTest::settle(_app.window);
    click(remove);
    QTRY_COMPARE(polygon->count(), 3);
    QCOMPARE(polygon->vertexCoordinate(0), kept0);
    QVERIFY(!polygon->pathCoordinates().contains(removed));
    QTRY_COMPARE(polygon->selectedVertex(), -1);
    QTRY_COMPARE(mapItems(_app.window, QStringLiteral("planPolygonVertex")).count(), 3);

    marker = vertexMarker(polygon, 0);
    QVERIFY(marker);
    QTRY_VERIFY(!visibleItem(QStringLiteral("polygonDeleteVertex")));
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, markerCentre(marker));
    QTRY_VERIFY((remove = visibleItem(QStringLiteral("polygonDeleteVertex"))));
    QVERIFY(!remove->isEnabled());
    QTest::keyClick(_app.window, Qt::Key_Escape);
    QTRY_VERIFY(!visibleItem(QStringLiteral("polygonDeleteVertex")));
    QCOMPARE(polygon->count(), 3);
}

// A click on a vertex of the corridor's centre line offers "Delete Vertex", which the line allows
// down to its last two vertices.
void tst_PlanViewShapes::corridorVertexMenuDeletes()
{
    auto* const corridor = qobject_cast<CorridorScanComplexItem*>(addPattern(QStringLiteral("Corridor Scan")));
    QVERIFY(corridor);
    KVXMapPolyline* const line = corridor->corridorPolyline();
    QTRY_COMPARE(line->count(), 2);
    // The entry and exit markers sit beside the line's ends, clear of their vertex handles.
    corridor->corridorWidth()->setRawValue(300.0);
    QTRY_COMPARE(mapItems(_app.window, QStringLiteral("planPolylineVertex")).count(), 2);
    line->splitSegment(0);
    QTRY_COMPARE(mapItems(_app.window, QStringLiteral("planPolylineVertex")).count(), 3);
    FlyViewTest::settle(_app.window);
    const QGeoCoordinate first = line->vertexCoordinate(0);
    const QGeoCoordinate middle = line->vertexCoordinate(1);
    const auto markerAt = [this](const QGeoCoordinate& coordinate) -> QQuickItem* {
        for (QQuickItem* marker : mapItems(_app.window, QStringLiteral("planPolylineVertex"))) {
            if (marker->property("coordinate").value<QGeoCoordinate>() == coordinate) {
                return marker;
            }
        }
        return nullptr;
    };

    QQuickItem* marker = markerAt(middle);
    QVERIFY(marker);
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, markerCentre(marker));
    QTRY_COMPARE(line->selectedVertex(), 1);
    QQuickItem* remove = nullptr;
    QTRY_VERIFY((remove = visibleItem(QStringLiteral("polylineDeleteVertex"))));
    QVERIFY(remove->isEnabled());
    FlyViewTest::settle(_app.window);
    click(remove);
    QTRY_COMPARE(line->count(), 2);
    QCOMPARE(line->vertexCoordinate(0), first);
    QVERIFY(!line->coordinateList().contains(middle));
    QTRY_COMPARE(line->selectedVertex(), -1);
    QTRY_COMPARE(mapItems(_app.window, QStringLiteral("planPolylineVertex")).count(), 2);

    // Two vertices are the least a line has: the entry is offered but disabled.
    QTRY_VERIFY(!visibleItem(QStringLiteral("polylineDeleteVertex")));
    marker = markerAt(first);
    QVERIFY(marker);
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, markerCentre(marker));
    QTRY_VERIFY((remove = visibleItem(QStringLiteral("polylineDeleteVertex"))));
    QVERIFY(!remove->isEnabled());
    QTest::keyClick(_app.window, Qt::Key_Escape);
    QTRY_VERIFY(!visibleItem(QStringLiteral("polylineDeleteVertex")));
    QCOMPARE(line->count(), 2);
}

void tst_PlanViewShapes::markersSelectThePattern_data()
{
    QTest::addColumn<QString>("marker");
    QTest::newRow("entry") << "transectEntryMarker";
    QTest::newRow("exit") << "transectExitMarker";
}

// A click on either marker selects the pattern by its first number whenever the visuals are
// interactive, also while its area is edited, and leaves the area as it was.
void tst_PlanViewShapes::markersSelectThePattern()
{
    QFETCH(QString, marker);

    TransectStyleComplexItem* survey = nullptr;
    KVXMapPolygon* const polygon = surveyWithBasicArea(&survey);
    QVERIFY(polygon);
    QQuickItem* const area = visibleItem(QStringLiteral("transectAreaPolygon"));
    QVERIFY(area && area->parentItem());
    QSignalSpy clicked(area->parentItem(), SIGNAL(clicked(int)));
    QVERIFY(clicked.isValid());
    QTRY_COMPARE(mapItems(_app.window, QStringLiteral("planPolygonVertex")).count(), 4);
    FlyViewTest::settle(_app.window);
    QQuickItem* target = nullptr;
    QTRY_VERIFY((target = mapItems(_app.window, marker).value(0)));
    const QList<QGeoCoordinate> before = polygon->pathCoordinates();
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, markerCentre(target));

    QTRY_COMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toInt(), survey->sequenceNumber());
    QTRY_VERIFY(survey->isCurrentItem());
    QCOMPARE(polygon->pathCoordinates(), before);
}

// With the area edited the entry marker lies over a corner handle; a drag that starts on the marker
// takes that corner along.
void tst_PlanViewShapes::dragFromEntryMarkerMovesCorner()
{
    KVXMapPolygon* const polygon = surveyWithBasicArea();
    QVERIFY(polygon);
    QQuickItem* entry = nullptr;
    QTRY_VERIFY((entry = mapItems(_app.window, QStringLiteral("transectEntryMarker")).value(0)));
    const QPoint from = markerCentre(entry);
    int corner = -1;
    for (int i = 0; i < polygon->count(); i++) {
        if ((screenPoint(polygon->vertexCoordinate(i)) - from).manhattanLength() < 6) {
            corner = i;
        }
    }
    QVERIFY2(corner >= 0, "the entry marker lies on no corner");
    const QGeoCoordinate before = polygon->vertexCoordinate(corner);
    drag(from, from + QPoint(-60, 40));
    QTRY_VERIFY(polygon->vertexCoordinate(corner) != before);
    QVERIFY((screenPoint(polygon->vertexCoordinate(corner)) - (from + QPoint(-60, 40))).manhattanLength() < 8);
    QCOMPARE(polygon->count(), 4);
    QVERIFY(signedArea(polygon->pathCoordinates()) < 0);
}

void tst_PlanViewShapes::takeoffWithoutPositionShowsTAtLaunch()
{
    SettingsManager::instance()->appSettings()->offlineEditingFirmwareClass()->setRawValue(firmwareArduPilot);
    QTRY_COMPARE(int(master()->controllerVehicle()->firmwareType()), firmwareArduPilot);
    QVERIFY(clickAction(QStringLiteral("takeoffAction")));
    QTRY_VERIFY(visibleItem(QStringLiteral("takeoffLaunchClick")));
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, mapPoint(_app.window, 0.45, 0.6));
    TakeoffMissionItem* const takeoff = mission()->takeoffMissionItem();
    QVERIFY(takeoff);
    QTRY_VERIFY(!takeoff->wizardMode());
    QVERIFY(!takeoff->specifiesCoordinate());
    QVERIFY(takeoff->launchCoordinate().isValid());

    const auto takeoffMarker = [this] {
        return qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [](QObject* object) {
            auto* const item = qobject_cast<QQuickItem*>(object);
            return item && item->isVisible() && object->objectName() == QLatin1String("planItemMarker")
                && object->property("label").toString() == QLatin1String("T");
        }));
    };
    QQuickItem* marker = nullptr;
    QTRY_VERIFY((marker = takeoffMarker()));
    FlyViewTest::settle(_app.window);
    const QPoint from = markerCentre(marker);
    QVERIFY((from - screenPoint(takeoff->launchCoordinate())).manhattanLength() <= 2);

    // Dragged, the "T" takes the launch along.
    const QGeoCoordinate before = takeoff->launchCoordinate();
    drag(from, from + QPoint(70, -40));
    QTRY_VERIFY(takeoff->launchCoordinate() != before);
    QVERIFY((screenPoint(takeoff->launchCoordinate()) - (from + QPoint(70, -40))).manhattanLength() <= 3);
    QTRY_VERIFY((markerCentre(marker) - (from + QPoint(70, -40))).manhattanLength() <= 3);
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("takeoff-at-launch-1280x800")));
    SettingsManager::instance()->appSettings()->offlineEditingFirmwareClass()->setRawValue(firmwarePX4);
}

void tst_PlanViewShapes::handleScreens_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1920x1080") << QSize(1920, 1080);
    QTest::newRow("1280x800") << QSize(1280, 800);
}

// The centre handle, the vertex handles and the open vertex menu, as drawn.
void tst_PlanViewShapes::handleScreens()
{
    QFETCH(QSize, size);
    _app.window->resize(size);
    QTRY_COMPARE(_app.window->size(), size);
    QTRY_COMPARE(map()->width(), qreal(size.width()));
    FlyViewTest::settle(_app.window);
    KVXMapPolygon* const polygon = surveyWithBasicArea();
    QVERIFY(polygon);
    // A corner under neither the entry nor the exit marker, which would take the click.
    QQuickItem* marker = nullptr;
    for (int i = 0; i < polygon->count() && !marker; i++) {
        const QPoint at = screenPoint(polygon->vertexCoordinate(i));
        bool covered = false;
        for (const QString& name : { QStringLiteral("transectEntryMarker"), QStringLiteral("transectExitMarker") }) {
            for (QQuickItem* other : mapItems(_app.window, name)) {
                covered = covered || (markerCentre(other) - at).manhattanLength() < 30;
            }
        }
        if (!covered) {
            marker = vertexMarker(polygon, i);
        }
    }
    QVERIFY(marker);
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, markerCentre(marker));
    QQuickItem* remove = nullptr;
    QTRY_VERIFY((remove = visibleItem(QStringLiteral("polygonDeleteVertex"))));
    // The menu lies inside the window.
    const QRectF menu(remove->mapToScene(QPointF(0, 0)), remove->size());
    QVERIFY(QRectF(QPointF(0, 0), QSizeF(size)).contains(menu));
    QVERIFY(
        FlyViewTest::shoot(_app.window, QStringLiteral("polygon-handles-%1x%2").arg(size.width()).arg(size.height())));
    QTest::keyClick(_app.window, Qt::Key_Escape);
    QTRY_VERIFY(!visibleItem(QStringLiteral("polygonDeleteVertex")));
}

QTEST_APPLESS_MAIN(tst_PlanViewShapes)
#include "tst_PlanViewShapes.moc"
