// The plan view as drawn. A survey over a terrain ridge (played by the terrain service on
// 127.0.0.1): the grab shows the area, the transects, the entry and exit markers with the item's
// numbers at the screen positions the map computes for their coordinates, and red exactly on the
// legs whose segments report a collision. With KVX_SCREENSHOT_DIR set, the survey plan and the
// empty plan are saved at 1920x1080 and 1280x800, offline and with a scripted multirotor or fixed
// wing streaming over UDP (the vehicle and its home on the map beside the plan's launch point).

#include "FlightPathSegment.h"
#include "KVXMapPolygon.h"
#include "PlanCreator.h"
#include "PlanViewTestSupport.h"
#include "SurveyComplexItem.h"
#include "TestVehicleStreams.h"
#include "VehicleTerrainAltitude.h"

#include <QtGui/QColor>
#include <QtGui/QVector3D>

using namespace PlanViewTest;

namespace {

const QGeoCoordinate origin(47.3977, 8.5456);
// A ridge 300 m high running north and south, 150 m east of the origin; the ground is at sea level.
const double ridgeLongitude = origin.atDistanceAndAzimuth(150, 90).longitude();

constexpr int mavTypeFixedWing = 1;
constexpr int mavTypeQuadrotor = 2;

bool isRed(const QColor& color)
{
    return color.red() > 180 && color.green() < 90 && color.blue() < 90;
}

// On the straight line from one colour to the other (their blends, as antialiasing draws them).
bool isBetween(const QColor& color, const QColor& from, const QColor& to)
{
    const QVector3D p(color.red(), color.green(), color.blue());
    const QVector3D a(from.red(), from.green(), from.blue());
    const QVector3D b(to.red(), to.green(), to.blue());
    const QVector3D d = b - a;
    const float t = qBound(0.0f, QVector3D::dotProduct(p - a, d) / d.lengthSquared(), 1.0f);
    return (p - (a + d * t)).length() < 40;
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
    bool _connectStreaming(uint8_t vehicleType);
    // The planned home's marker on the map, "L".
    QQuickItem* _launchMarker() const;

    FlyViewTest::App _app;
    PlanTileServer _tiles;
    std::unique_ptr<FlyViewTest::VehicleConnection> _connection;
};

void tst_PlanViewScreens::initTestCase()
{
    VehicleTerrainAltitude::setTerrainServiceEnabled(false);
    _tiles.height = [](const QGeoCoordinate& coordinate) {
        return std::abs(coordinate.longitude() - ridgeLongitude) < 0.0006 ? 300.0 : 0.0;
    };
    QVERIFY(FlyViewTest::bootShown(_app, _tiles, QSize(1280, 800)));
    QQuickItem* const flyMap = FlyViewTest::findItem(_app.window, QStringLiteral("flyViewMap"));
    flyMap->setProperty("center", QVariant::fromValue(origin));
    flyMap->setProperty("zoomLevel", 16.5);
}

void tst_PlanViewScreens::cleanupTestCase()
{
    _connection.reset();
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
    if (_connection) {
        _connection.reset();
        QVERIFY(FlyViewTest::waitForNoVehicles());
        FlyViewTest::closePopups(_app.window);
    }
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
    // The ground checks below need the tiles under the legs.
    QTRY_VERIFY_WITH_TIMEOUT(map()->property("tilesLoaded").toBool(), 10000);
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
    // While legs collide the whole area is tinted in the collision colour (the legs that hit are red
    // on top of it), so a plan that would fly into the ground cannot be missed.
    QVERIFY(survey->terrainCollision());
    QVERIFY(survey->surveyAreaPolygon()->showAltColor());
    int samples = 0;
    int reddish = 0;
    for (double u = 0.1; u < 0.95; u += 0.1) {
        for (double v = 0.1; v < 0.95; v += 0.1) {
            const QColor color = image.pixelColor((a + (b - a) * u + (c - b) * v).toPoint());
            samples++;
            reddish += color.red() - std::max(color.green(), color.blue()) > 40 ? 1 : 0;
        }
    }
    QVERIFY2(reddish * 2 > samples, qPrintable(QStringLiteral("only %1 of %2 samples of the colliding area are red").arg(reddish).arg(samples)));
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
        // Drawn there and on top (the area's vertex handle at the same corner stays below): the
        // middle of the label holds none of the handle's dark fill, mostly the label's fill, its
        // white number and their blends (the text's antialiasing tints a few), and the number.
        const QColor fill = label->property("color").value<QColor>();
        const double radius = label->height() * 0.35;
        int pixels = 0;
        int own = 0;
        int white = 0;
        int dark = 0;
        for (int dy = -int(radius); dy <= int(radius); dy++) {
            for (int dx = -int(radius); dx <= int(radius); dx++) {
                if (dx * dx + dy * dy > radius * radius) {
                    continue;
                }
                const QColor color = image.pixelColor((centre + QPointF(dx, dy)).toPoint());
                pixels++;
                own += isBetween(color, fill, Qt::white) ? 1 : 0;
                white += color.lightness() > 230 ? 1 : 0;
                dark += color.lightness() < fill.lightness() * 0.6 ? 1 : 0;
            }
        }
        QVERIFY2(dark == 0, qPrintable(QStringLiteral("%1: %2 pixels covered").arg(marker.name).arg(dark)));
        QVERIFY2(own * 4 >= pixels * 3, qPrintable(QStringLiteral("%1: %2 of %3 pixels are the label's").arg(marker.name).arg(own).arg(pixels)));
        QVERIFY2(white >= 5, qPrintable(QStringLiteral("%1: no number drawn").arg(marker.name)));
    }
    QVERIFY(survey->lastSequenceNumber() > survey->sequenceNumber());
}

void tst_PlanViewScreens::screens_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("survey");
    // The MAV_TYPE of the scripted vehicle streaming over UDP; 0 offline.
    QTest::addColumn<int>("vehicleType");
    QTest::newRow("1920x1080 survey") << QSize(1920, 1080) << true << 0;
    QTest::newRow("1920x1080 empty") << QSize(1920, 1080) << false << 0;
    QTest::newRow("1280x800 survey") << QSize(1280, 800) << true << 0;
    QTest::newRow("1280x800 empty") << QSize(1280, 800) << false << 0;
    QTest::newRow("1920x1080 multirotor survey") << QSize(1920, 1080) << true << int(mavTypeQuadrotor);
    QTest::newRow("1280x800 multirotor empty") << QSize(1280, 800) << false << int(mavTypeQuadrotor);
    QTest::newRow("1280x800 fixed wing survey") << QSize(1280, 800) << true << int(mavTypeFixedWing);
}

void tst_PlanViewScreens::screens()
{
    QFETCH(QSize, size);
    QFETCH(bool, survey);
    QFETCH(int, vehicleType);
    _app.window->resize(size);
    QTRY_COMPARE(_app.window->size(), size);
    if (vehicleType != 0) {
        QVERIFY(_connectStreaming(uint8_t(vehicleType)));
    }
    if (survey) {
        QVERIFY(surveyPlan());
        master()->missionController()->setCurrentPlanViewSeqNum(master()->missionController()->visualItems()->objectAt<VisualMissionItem*>(2)->sequenceNumber(), true);
    } else {
        QVERIFY(showFlyView(_app.window));
        QVERIFY(showPlanView(_app.window));
        QTRY_VERIFY(FlyViewTest::find(_app.window, QStringLiteral("planFilePanel")));
    }
    if (vehicleType != 0) {
        // The vehicle and its home (the plan's launch point) on the map.
        QTRY_COMPARE(mapItems(_app.window, QStringLiteral("planVehicle")).size(), 1);
        Vehicle* const vehicle = MultiVehicleManager::instance()->activeVehicle();
        QVERIFY(vehicle);
        QTRY_VERIFY(vehicle->homePosition().isValid());
        QTRY_COMPARE(mapItems(_app.window, QStringLiteral("planVehicleHome")).size(), 1);
        QQuickItem* const home = mapItems(_app.window, QStringLiteral("planVehicleHome")).first();
        QVERIFY(home->property("coordinate").value<QGeoCoordinate>().distanceTo(vehicle->homePosition()) < 1);
    }
    if (survey) {
        // The plan's launch point, placed with the plan.
        QTRY_VERIFY(_launchMarker());
    }
    // Let the terrain and the tiles come in.
    QTRY_VERIFY_WITH_TIMEOUT(!master()->missionController()->property("syncInProgress").toBool(), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(map()->property("tilesLoaded").toBool(), 10000);
    QVERIFY(FlyViewTest::shoot(_app.window,
        QStringLiteral("plan_%1x%2_%3%4")
            .arg(size.width())
            .arg(size.height())
            .arg(vehicleType == 0 ? "" : vehicleType == mavTypeFixedWing ? "fixedwing_" : "multirotor_")
            .arg(survey ? "survey" : "empty")));
    _app.window->resize(1280, 800);
}

QQuickItem* tst_PlanViewScreens::_launchMarker() const
{
    for (QQuickItem* marker : mapItems(_app.window, QStringLiteral("planItemMarker"))) {
        auto* const label = marker->property("sourceItem").value<QQuickItem*>();
        if (label && label->property("label").toString() == QStringLiteral("L")) {
            return marker;
        }
    }
    return nullptr;
}

// A PX4 vehicle of that type armed in the air south-west of the survey, its home further south,
// streaming its position and attitude; the plan view's plan is the vehicle's.
bool tst_PlanViewScreens::_connectStreaming(uint8_t vehicleType)
{
    _connection = std::make_unique<FlyViewTest::VehicleConnection>();
    TestVehicle& vehicle = _connection->vehicle;
    vehicle.setVehicleType(vehicleType);
    if (!_connection->connect(QStringLiteral("Plan view screens link"))) {
        return false;
    }
    const QGeoCoordinate position = origin.atDistanceAndAzimuth(320, 225);
    _connection->fly(position.latitude(), position.longitude());
    FlyViewTest::VehicleConnection* const connection = _connection.get();
    vehicle.streams().addStream(MAVLINK_MSG_ID_GLOBAL_POSITION_INT, 5,
        [connection, position] { connection->sendPosition(position.latitude(), position.longitude(), 30.0); });
    vehicle.streams().addStream(MAVLINK_MSG_ID_ATTITUDE, 5,
        [&vehicle] { vehicle.send(mavlink_pack_attitude, uint32_t(0), 0.05f, -0.02f, 0.8f, 0.0f, 0.0f, 0.0f); });
    // The plan follows the vehicle once its bring-up is over, which a loaded machine stretches
    // well past a few seconds: the bound only keeps a vehicle that never comes from hanging the run.
    QSignalSpy planFollows(master(), &PlanMasterController::offlineChanged);
    if (master()->offline() && !planFollows.wait(FlyViewTest::vehicleBringUpMs)) {
        return false;
    }
    if (master()->offline()) {
        return false;
    }
    FlyViewTest::closePopups(_app.window);
    return true;
}

QTEST_APPLESS_MAIN(tst_PlanViewScreens)
#include "tst_PlanViewScreens.moc"
