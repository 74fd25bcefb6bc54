// The plan view as drawn. A survey over a terrain ridge (played by the terrain service on
// 127.0.0.1): the grab shows the area, the transects, the entry and exit markers with the item's
// numbers at the screen positions the map computes for their coordinates, and red exactly on the
// legs whose segments report a collision. With KVX_SCREENSHOT_DIR set, the survey plan and the
// empty plan are saved at 1920x1080 and 1280x800.

#include "FlightPathSegment.h"
#include "PlanCreator.h"
#include "PlanViewTestSupport.h"
#include "SurveyComplexItem.h"
#include "VehicleTerrainAltitude.h"

#include <QtGui/QColor>

using namespace PlanViewTest;

namespace {

const QGeoCoordinate origin(47.3977, 8.5456);
// A ridge 300 m high running north and south, 150 m east of the origin; the ground is at sea level.
const double ridgeLongitude = origin.atDistanceAndAzimuth(150, 90).longitude();

bool isRed(const QColor& color)
{
    return color.red() > 180 && color.green() < 90 && color.blue() < 90;
}

bool isGround(const QColor& color)
{
    return std::abs(color.red() - 0xe6) < 6 && std::abs(color.green() - 0xe2) < 6 && std::abs(color.blue() - 0xd6) < 6;
}

} // namespace

class tst_PlanViewScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void surveyOverRidge();
    void screens_data();
    void screens();

private:
    PlanMasterController* master() const { return planMaster(_app.window); }
    QQuickItem* map() const { return FlyViewTest::findItem(_app.window, QStringLiteral("planViewMap")); }
    // The coordinate's place in the window, as the map computes it.
    QPointF toWindow(const QGeoCoordinate& coordinate) const;
    QImage grab();
    SurveyComplexItem* surveyPlan();

    FlyViewTest::App _app;
    PlanTileServer _tiles;
};

void tst_PlanViewScreens::initTestCase()
{
    VehicleTerrainAltitude::setTerrainServiceEnabled(false);
    _tiles.height = [](const QGeoCoordinate& coordinate) {
        return std::abs(coordinate.longitude() - ridgeLongitude) < 0.0006 ? 300.0 : 0.0;
    };
    QVERIFY(_app.boot());
    QVERIFY(_tiles.start());
    _app.window->resize(1280, 800);
    QVERIFY(QTest::qWaitForWindowExposed(_app.window));
    QQuickItem* const flyMap = FlyViewTest::findItem(_app.window, QStringLiteral("flyViewMap"));
    flyMap->setProperty("center", QVariant::fromValue(origin));
    flyMap->setProperty("zoomLevel", 16.5);
}

void tst_PlanViewScreens::cleanupTestCase()
{
    _app.shutDown();
}

void tst_PlanViewScreens::init()
{
    failOnUnexpectedWarnings();
    QVERIFY(showPlanView(_app.window));
}

void tst_PlanViewScreens::cleanup()
{
    FlyViewTest::closePopups(_app.window);
    master()->removeAll();
    QVERIFY(showFlyView(_app.window));
}

QPointF tst_PlanViewScreens::toWindow(const QGeoCoordinate& coordinate) const
{
    QPointF point;
    QMetaObject::invokeMethod(map(), "fromCoordinate", Q_RETURN_ARG(QPointF, point), Q_ARG(QGeoCoordinate, coordinate));
    return map()->mapToScene(point);
}

QImage tst_PlanViewScreens::grab()
{
    for (int frame = 0; frame < 2; frame++) {
        QSignalSpy swapped(_app.window, &QQuickWindow::frameSwapped);
        _app.window->update();
        swapped.wait(500);
    }
    QImage image = _app.window->grabWindow();
    // Window pixels, whatever the screen's scale.
    return image.scaled(_app.window->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// The survey template at the origin, the survey's area set to a box across the ridge and the survey
// selected, so that its transects are drawn.
SurveyComplexItem* tst_PlanViewScreens::surveyPlan()
{
    FlyViewTest::closePopups(_app.window);
    map()->setProperty("center", QVariant::fromValue(origin));
    QmlObjectListModel* const creators = master()->planCreators();
    PlanCreator* survey = nullptr;
    for (int i = 0; i < creators->count(); i++) {
        auto* const creator = creators->objectAt<PlanCreator*>(i);
        if (creator->name() == QStringLiteral("Survey")) {
            survey = creator;
        }
    }
    if (!survey) {
        return nullptr;
    }
    survey->createPlan(origin);
    MissionController* const mission = master()->missionController();
    SurveyComplexItem* item = nullptr;
    for (int i = 0; i < mission->visualItems()->count(); i++) {
        if (auto* found = mission->visualItems()->objectAt<SurveyComplexItem*>(i)) {
            item = found;
        }
    }
    if (!item) {
        return nullptr;
    }
    KVXMapPolygon* const area = item->surveyAreaPolygon();
    const QGeoCoordinate southWest = origin.atDistanceAndAzimuth(120, 180).atDistanceAndAzimuth(200, 270);
    area->clear();
    area->appendVertices({ QVariant::fromValue(southWest),
        QVariant::fromValue(southWest.atDistanceAndAzimuth(240, 0)),
        QVariant::fromValue(southWest.atDistanceAndAzimuth(240, 0).atDistanceAndAzimuth(500, 90)),
        QVariant::fromValue(southWest.atDistanceAndAzimuth(500, 90)) });
    item->gridAngle()->setRawValue(0);
    mission->setCurrentPlanViewSeqNum(item->sequenceNumber(), true);
    return item;
}

void tst_PlanViewScreens::surveyOverRidge()
{
    SurveyComplexItem* const survey = surveyPlan();
    QVERIFY(survey);
    QmlObjectListModel* const segments = survey->flightPathSegments();
    // Every leg has its terrain; some cross the ridge and some do not.
    auto settled = [segments] {
        if (qEnvironmentVariableIsSet("KVX_DEBUG_SEGMENTS")) {
            QStringList states;
            for (int i = 0; i < segments->count(); i++) {
                auto* const segment = segments->objectAt<FlightPathSegment*>(i);
                states << QStringLiteral("%1/%2/%3").arg(segment->amslTerrainHeights().count()).arg(segment->terrainCollision()).arg(segment->coord1AMSLAlt());
            }
            qDebug() << "segments" << states;
        }
        int colliding = 0;
        for (int i = 0; i < segments->count(); i++) {
            auto* const segment = segments->objectAt<FlightPathSegment*>(i);
            if (segment->amslTerrainHeights().isEmpty()) {
                return false;
            }
            colliding += segment->terrainCollision() ? 1 : 0;
        }
        return colliding > 0 && colliding < segments->count();
    };
    QTRY_VERIFY_WITH_TIMEOUT(segments->count() > 4 && settled(), 10000);
    const QImage image = grab();
    QVERIFY(!image.isNull());

    // Red on exactly the colliding legs (their middles), never on the others.
    QList<QLineF> red;
    for (int i = 0; i < segments->count(); i++) {
        auto* const segment = segments->objectAt<FlightPathSegment*>(i);
        if (segment->terrainCollision()) {
            red.append(QLineF(toWindow(segment->coordinate1()), toWindow(segment->coordinate2())));
        }
    }
    auto nearRed = [&red](const QPointF& point) {
        for (const QLineF& line : red) {
            const QPointF d = line.p2() - line.p1();
            const double t = qBound(0.0, QPointF::dotProduct(point - line.p1(), d) / QPointF::dotProduct(d, d), 1.0);
            if (QLineF(point, line.p1() + d * t).length() < 8) {
                return true;
            }
        }
        return false;
    };
    int checkedClear = 0;
    for (int i = 0; i < segments->count(); i++) {
        auto* const segment = segments->objectAt<FlightPathSegment*>(i);
        const QLineF line(toWindow(segment->coordinate1()), toWindow(segment->coordinate2()));
        if (line.length() < 20) {
            continue;
        }
        const QPoint middle = line.pointAt(0.5).toPoint();
        const QColor color = image.pixelColor(middle);
        if (segment->terrainCollision()) {
            QVERIFY2(isRed(color), qPrintable(QStringLiteral("leg %1 collides but shows %2").arg(i).arg(color.name())));
        } else if (!nearRed(line.pointAt(0.5))) {
            QVERIFY2(!isRed(color), qPrintable(QStringLiteral("leg %1 is clear but shows red").arg(i)));
            // The transect line is there.
            QVERIFY2(!isGround(color), qPrintable(QStringLiteral("leg %1 is not drawn").arg(i)));
            checkedClear++;
        }
    }
    QVERIFY(checkedClear > 0);

    // The area: its border darker than the ground, its inside tinted.
    const QVariantList path = survey->surveyAreaPolygon()->path();
    QCOMPARE(path.count(), 4);
    const QPointF a = toWindow(path.at(0).value<QGeoCoordinate>());
    const QPointF b = toWindow(path.at(1).value<QGeoCoordinate>());
    const QPointF c = toWindow(path.at(2).value<QGeoCoordinate>());
    const QPointF inside = (a + c) / 2 + QPointF(3, 3);
    QVERIFY2(!isGround(image.pixelColor(inside.toPoint())), "the survey area is not tinted");
    // Its border: the map polygon over the area's vertices, a dark line along its northern edge
    // (between the turnarounds, which cross it).
    const QList<QQuickItem*> areas = mapItems(_app.window, QStringLiteral("planPolygonArea"));
    QCOMPARE(areas.size(), 1);
    QCOMPARE(areas.first()->property("path").toList(), path);
    int dark = 0;
    for (double t = 0.05; t < 1; t += 0.05) {
        const QPoint p = (b + (c - b) * t).toPoint();
        int darkest = 255;
        for (int dx = -1; dx <= 1; dx++) {
            darkest = std::min(darkest, image.pixelColor(p + QPoint(dx, 0)).lightness());
        }
        dark += darkest < 150 ? 1 : 0;
    }
    QVERIFY2(dark > 8, qPrintable(QStringLiteral("the survey area has no border (%1 dark)").arg(dark)));

    // The entry and exit markers: centred on the coordinates, labelled with the item's numbers.
    const struct {
        const char* name;
        QGeoCoordinate coordinate;
        int number;
    } markers[] = { { "transectEntryMarker", survey->coordinate(), survey->sequenceNumber() },
        { "transectExitMarker", survey->exitCoordinate(), survey->lastSequenceNumber() } };
    for (const auto& marker : markers) {
        const QList<QQuickItem*> found = mapItems(_app.window, QString::fromLatin1(marker.name));
        QCOMPARE(found.size(), 1);
        QQuickItem* const item = found.first();
        const QPointF anchor = item->property("anchorPoint").toPointF();
        const QPointF centre = item->mapToScene(anchor);
        const QPointF expected = toWindow(marker.coordinate);
        QVERIFY2(QLineF(centre, expected).length() < 1.0, marker.name);
        auto* const label = item->property("sourceItem").value<QQuickItem*>();
        QCOMPARE(label->property("label").toString(), QString::number(marker.number));
        // Drawn there: the marker's fill, not the ground.
        const QColor fill = image.pixelColor((centre + QPointF(label->width() * 0.35, 0)).toPoint());
        QVERIFY2(!isGround(fill), marker.name);
    }
    QVERIFY(survey->lastSequenceNumber() > survey->sequenceNumber());
}

void tst_PlanViewScreens::screens_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("survey");
    QTest::newRow("1920x1080 survey") << QSize(1920, 1080) << true;
    QTest::newRow("1920x1080 empty") << QSize(1920, 1080) << false;
    QTest::newRow("1280x800 survey") << QSize(1280, 800) << true;
    QTest::newRow("1280x800 empty") << QSize(1280, 800) << false;
}

void tst_PlanViewScreens::screens()
{
    QFETCH(QSize, size);
    QFETCH(bool, survey);
    _app.window->resize(size);
    QTRY_COMPARE(_app.window->size(), size);
    if (survey) {
        QVERIFY(surveyPlan());
        master()->missionController()->setCurrentPlanViewSeqNum(master()->missionController()->visualItems()->objectAt<VisualMissionItem*>(2)->sequenceNumber(), true);
    } else {
        QVERIFY(showFlyView(_app.window));
        QVERIFY(showPlanView(_app.window));
        QTRY_VERIFY(FlyViewTest::find(_app.window, QStringLiteral("planFilePanel")));
    }
    // Let the terrain and the tiles come in.
    QTest::qWait(0);
    QTRY_VERIFY_WITH_TIMEOUT(!master()->missionController()->property("syncInProgress").toBool(), 2000);
    QVERIFY(FlyViewTest::shoot(_app.window,
        QStringLiteral("plan_%1x%2_%3").arg(size.width()).arg(size.height()).arg(survey ? "survey" : "empty")));
    _app.window->resize(1280, 800);
}

QTEST_APPLESS_MAIN(tst_PlanViewScreens)
#include "tst_PlanViewScreens.moc"
