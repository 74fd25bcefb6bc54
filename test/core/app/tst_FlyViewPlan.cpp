// The active vehicle's plan on the Fly view's map, read-only, against a scripted PX4 vehicle over
// UDP: the mission read from the vehicle gives numbered markers for the items with a position and a
// flight path through them, the geofence gives its polygons and circles, the rally points their
// markers; a vehicle that holds nothing draws nothing, and neither does the map once it is gone.

#include "FlyViewTestSupport.h"
#include "VehicleTerrainAltitude.h"

using FlyViewTest::VehicleConnection;
using FlyViewTest::planItem;

namespace {

const QGeoCoordinate origin(47.3977, 8.5456);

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
    void arduPilotHomeItemLeftToHome();

private:
    QObject* find(const QString& name) const { return FlyViewTest::find(_app.window, name); }
    int countNamed(const QString& name) const;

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

void tst_FlyViewPlan::vehiclePlanDrawn()
{
    _connection = std::make_unique<VehicleConnection>();
    TestVehicleMission& plans = _connection->vehicle.mission();
    // Take-off without a position of its own, three waypoints, a region of interest off the path,
    // and a landing.
    plans.items(0) = { planItem(22, QGeoCoordinate(0, 0)), planItem(16, offset(100, 0)), planItem(16, offset(100, 100)),
        planItem(16, offset(0, 100)), planItem(201, offset(50, 200)), planItem(21, offset(0, 0)) };
    // An inclusion polygon of four vertices and an exclusion circle of 40 m.
    plans.items(1) = { planItem(5001, offset(-200, -200), 4), planItem(5001, offset(300, -200), 4),
        planItem(5001, offset(300, 300), 4), planItem(5001, offset(-200, 300), 4), planItem(5004, offset(50, 50), 40) };
    plans.items(2) = { planItem(5100, offset(-100, 0)), planItem(5100, offset(0, -100)) };
    Vehicle* vehicle = _connection->connect(QStringLiteral("Plan link"));
    QVERIFY(vehicle);
    _connection->fly();
    QVERIFY(FlyViewTest::loadPlans(vehicle));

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
    QVERIFY(FlyViewTest::loadPlans(vehicle));
    QObject* plan = find(QStringLiteral("flyViewPlan"));
    QVERIFY(plan->property("missionItems").toList().isEmpty());
    QVERIFY(plan->property("missionPath").toList().isEmpty());
    QVERIFY(plan->property("fencePolygons").toList().isEmpty());
    QVERIFY(plan->property("rallyPoints").toList().isEmpty());
    QCOMPARE(countNamed(QStringLiteral("planMissionItem")), 0);
    QVERIFY(!FlyViewTest::findItem(_app.window, QStringLiteral("planBreachReturn"))->isVisible());
}

void tst_FlyViewPlan::arduPilotHomeItemLeftToHome()
{
    _connection = std::make_unique<VehicleConnection>();
    _connection->vehicle.setArduPilot(2);
    _connection->vehicle.mission().setArduPilot(true);
    // ArduPilot keeps its home position as item 0: home has its own marker, not a mission number.
    _connection->vehicle.mission().items(0)
        = { planItem(16, offset(-50, 0)), planItem(16, offset(100, 0)), planItem(16, offset(100, 100)) };
    Vehicle* vehicle = _connection->connect(QStringLiteral("ArduPilot plan link"));
    QVERIFY(vehicle);
    QVERIFY(FlyViewTest::loadPlans(vehicle));
    QObject* plan = find(QStringLiteral("flyViewPlan"));
    QList<int> sequence;
    for (const QVariant& item : plan->property("missionItems").toList()) {
        sequence << item.toMap().value(QStringLiteral("sequenceNumber")).toInt();
    }
    QCOMPARE(sequence, QList<int>({ 1, 2 }));
    QCOMPARE(plan->property("missionPath").toList().count(), 2);
}

QTEST_APPLESS_MAIN(tst_FlyViewPlan)
#include "tst_FlyViewPlan.moc"
