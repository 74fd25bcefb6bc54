// The active vehicle's plan on the Fly view's map, read-only, against a scripted PX4 vehicle over
// UDP: the mission read from the vehicle gives numbered markers for the items with a position and a
// flight path through them, the geofence gives its polygons and circles, the rally points their
// markers; a vehicle that holds nothing draws nothing, and neither does the map once it is gone.

#include "FlyViewTestSupport.h"
#include "GeoFenceManager.h"
#include "MissionManager.h"
#include "RallyPointManager.h"
#include "TestVehicleMission.h"
#include "VehicleTerrainAltitude.h"

using FlyViewTest::VehicleConnection;
using Item = TestVehicleMission::Item;

namespace {

const QGeoCoordinate origin(47.3977, 8.5456);

Item itemAt(uint16_t command, const QGeoCoordinate& coordinate, float param1 = 0)
{
    Item item;
    item.command = command;
    item.params[0] = param1;
    item.x = int32_t(std::lround(coordinate.latitude() * 1e7));
    item.y = int32_t(std::lround(coordinate.longitude() * 1e7));
    item.z = 30;
    return item;
}

QGeoCoordinate offset(double northMetres, double eastMetres)
{
    return origin.atDistanceAndAzimuth(northMetres, 0).atDistanceAndAzimuth(eastMetres, 90);
}

} // namespace

class tst_FlyViewPlan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void vehiclePlanDrawn();
    void emptyPlanDrawsNothing();

private:
    QObject* find(const QString& name) const { return FlyViewTest::find(_app.window, name); }
    int countNamed(const QString& name) const;
    // Reads the three plans from the vehicle, as its bring-up does.
    bool loadPlans(Vehicle* vehicle);

    FlyViewTest::App _app;
    FlyViewTest::TileServer _tiles;
    std::unique_ptr<VehicleConnection> _connection;
};

void tst_FlyViewPlan::initTestCase()
{
    VehicleTerrainAltitude::setTerrainServiceEnabled(false);
    QVERIFY(_app.boot());
    QVERIFY(_tiles.start());
    _app.window->resize(1280, 800);
    QVERIFY(QTest::qWaitForWindowExposed(_app.window));
}

void tst_FlyViewPlan::cleanupTestCase()
{
    _connection.reset();
    _app.shutDown();
}

void tst_FlyViewPlan::init()
{
    failOnUnexpectedWarnings();
}

void tst_FlyViewPlan::cleanup()
{
    _connection.reset();
    QVERIFY(FlyViewTest::waitForNoVehicles());
}

int tst_FlyViewPlan::countNamed(const QString& name) const
{
    auto* const map = FlyViewTest::findItem(_app.window, QStringLiteral("flyViewMap"));
    int count = 0;
    for (QQuickItem* child : map->childItems()) {
        count += child->objectName() == name && child->isVisible() ? 1 : 0;
    }
    return count;
}

bool tst_FlyViewPlan::loadPlans(Vehicle* vehicle)
{
    QSignalSpy mission(vehicle->service<MissionManager>(), &PlanManager::newMissionItemsAvailable);
    QSignalSpy fence(vehicle->service<GeoFenceManager>(), &GeoFenceManager::loadComplete);
    QSignalSpy rally(vehicle->service<RallyPointManager>(), &RallyPointManager::loadComplete);
    vehicle->service<MissionManager>()->loadFromVehicle();
    vehicle->service<GeoFenceManager>()->loadFromVehicle();
    vehicle->service<RallyPointManager>()->loadFromVehicle();
    return QTest::qWaitFor([&] { return mission.count() == 1 && fence.count() == 1 && rally.count() == 1; }, 5000);
}

void tst_FlyViewPlan::vehiclePlanDrawn()
{
    _connection = std::make_unique<VehicleConnection>();
    TestVehicleMission& plans = _connection->vehicle.mission();
    // Take-off without a position of its own, three waypoints, a region of interest off the path,
    // and a landing.
    plans.items(0) = { itemAt(22, QGeoCoordinate(0, 0)), itemAt(16, offset(100, 0)), itemAt(16, offset(100, 100)),
        itemAt(16, offset(0, 100)), itemAt(201, offset(50, 200)), itemAt(21, offset(0, 0)) };
    // An inclusion polygon of four vertices and an exclusion circle of 40 m.
    plans.items(1) = { itemAt(5001, offset(-200, -200), 4), itemAt(5001, offset(300, -200), 4),
        itemAt(5001, offset(300, 300), 4), itemAt(5001, offset(-200, 300), 4), itemAt(5004, offset(50, 50), 40) };
    plans.items(2) = { itemAt(5100, offset(-100, 0)), itemAt(5100, offset(0, -100)) };
    Vehicle* vehicle = _connection->connect(QStringLiteral("Plan link"));
    QVERIFY(vehicle);
    _connection->fly();
    QVERIFY(loadPlans(vehicle));

    QObject* plan = find(QStringLiteral("flyViewPlan"));
    QVERIFY(plan);
    const QVariantList items = plan->property("missionItems").toList();
    QList<int> sequence;
    for (const QVariant& item : items) {
        sequence << item.toMap().value(QStringLiteral("sequenceNumber")).toInt();
    }
    QCOMPARE(sequence, QList<int>({ 1, 2, 3, 4, 5 }));
    // The region of interest is marked but not flown through.
    const QVariantList path = plan->property("missionPath").toList();
    QCOMPARE(path.count(), 4);
    QVERIFY(path.first().value<QGeoCoordinate>().distanceTo(offset(100, 0)) < 0.05);
    QVERIFY(path.last().value<QGeoCoordinate>().distanceTo(origin) < 0.05);

    const QVariantList polygons = plan->property("fencePolygons").toList();
    QCOMPARE(polygons.count(), 1);
    QVERIFY(polygons.first().toMap().value(QStringLiteral("inclusion")).toBool());
    QCOMPARE(polygons.first().toMap().value(QStringLiteral("path")).toList().count(), 4);
    const QVariantList circles = plan->property("fenceCircles").toList();
    QCOMPARE(circles.count(), 1);
    QVERIFY(!circles.first().toMap().value(QStringLiteral("inclusion")).toBool());
    QCOMPARE(circles.first().toMap().value(QStringLiteral("radius")).toDouble(), 40.0);
    QCOMPARE(plan->property("rallyPoints").toList().count(), 2);

    // On the map: one marker per item, the path, the fence shapes and the rally points.
    QTRY_COMPARE(countNamed(QStringLiteral("planMissionItem")), 5);
    QCOMPARE(countNamed(QStringLiteral("planMissionPath")), 1);
    QCOMPARE(
        FlyViewTest::findItem(_app.window, QStringLiteral("planMissionPath"))->property("path").toList().count(), 4);
    QCOMPARE(countNamed(QStringLiteral("planFencePolygon")), 1);
    QCOMPARE(countNamed(QStringLiteral("planFenceCircle")), 1);
    QCOMPARE(countNamed(QStringLiteral("planRallyPoint")), 2);

    // The vehicle goes: its plan goes with it.
    _connection.reset();
    QVERIFY(FlyViewTest::waitForNoVehicles());
    QTRY_COMPARE(countNamed(QStringLiteral("planMissionItem")), 0);
    QCOMPARE(plan->property("missionPath").toList().count(), 0);
    QCOMPARE(countNamed(QStringLiteral("planFencePolygon")), 0);
    QCOMPARE(countNamed(QStringLiteral("planRallyPoint")), 0);
}

void tst_FlyViewPlan::emptyPlanDrawsNothing()
{
    _connection = std::make_unique<VehicleConnection>();
    Vehicle* vehicle = _connection->connect(QStringLiteral("Empty plan link"));
    QVERIFY(vehicle);
    QVERIFY(loadPlans(vehicle));
    QObject* plan = find(QStringLiteral("flyViewPlan"));
    QVERIFY(plan->property("missionItems").toList().isEmpty());
    QVERIFY(plan->property("missionPath").toList().isEmpty());
    QVERIFY(plan->property("fencePolygons").toList().isEmpty());
    QVERIFY(plan->property("rallyPoints").toList().isEmpty());
    QCOMPARE(countNamed(QStringLiteral("planMissionItem")), 0);
    QVERIFY(!FlyViewTest::findItem(_app.window, QStringLiteral("planBreachReturn"))->isVisible());
}

QTEST_APPLESS_MAIN(tst_FlyViewPlan)
#include "tst_FlyViewPlan.moc"
