// Each vehicle's plan on the Fly view's map, read-only, against scripted vehicles over UDP, drawn
// through the plan master controllers the view and its map declare: the mission read from the
// vehicle gives its numbered markers and a flight path through them, the geofence its polygons and
// circles, the rally points their markers; the item the vehicle flies to is marked as it moves on; a
// mission left on the way is resumed from the Fly view's guided actions; a vehicle that holds
// nothing draws nothing, and neither does the map once it is gone.

#include "FlyViewTestSupport.h"
#include "GeoFenceController.h"
#include "MissionController.h"
#include "PlanMasterController.h"
#include "RallyPointController.h"
#include "VehicleTerrainAltitude.h"
#include "VisualMissionItem.h"
#include "msgs/mission_current.h"

using FlyViewTest::planItem;
using FlyViewTest::VehicleConnection;

namespace {

const QGeoCoordinate origin(47.3977, 8.5456);

QGeoCoordinate offset(double northMetres, double eastMetres)
{
    return origin.atDistanceAndAzimuth(northMetres, 0).atDistanceAndAzimuth(eastMetres, 90);
}

constexpr uint32_t px4Mission = 0x04040000; // AUTO.MISSION
constexpr uint32_t px4Return = 0x05040000; // AUTO.RTL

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
    void resumeFromFlyView();

private:
    QObject* find(const QString& name) const { return FlyViewTest::find(_app.window, name); }
    PlanMasterController* mapPlan() const
    {
        return qobject_cast<PlanMasterController*>(find(QStringLiteral("flyViewMapPlanController")));
    }
    PlanMasterController* viewPlan() const
    {
        return qobject_cast<PlanMasterController*>(find(QStringLiteral("flyViewPlanController")));
    }
    QList<QQuickItem*> mapItems(const QString& name) const;
    QStringList markerLabels() const;
    void sendCurrent(uint16_t seq);

    FlyViewTest::App _app;
    FlyViewTest::TileServer _tiles;
    std::unique_ptr<VehicleConnection> _connection;
};

void tst_FlyViewPlan::initTestCase()
{
    VehicleTerrainAltitude::setTerrainServiceEnabled(false);
    QVERIFY(FlyViewTest::bootShown(_app, _tiles, QSize(1280, 800)));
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
    // The Plan view kept the vehicle's plan meanwhile; the next test starts without it (and without
    // its question about that plan).
    FlyViewTest::closePopups(_app.window);
    if (auto* const planView
        = qobject_cast<PlanMasterController*>(FlyViewTest::find(_app.window, QStringLiteral("planMasterController")))) {
        planView->removeAll();
        planView->setDirty(false);
    }
}

QList<QQuickItem*> tst_FlyViewPlan::mapItems(const QString& name) const
{
    auto* const map = FlyViewTest::findItem(_app.window, QStringLiteral("flyViewMap"));
    QList<QQuickItem*> items;
    for (QQuickItem* child : map->childItems()) {
        if (child->objectName() == name && child->isVisible()) {
            items << child;
        }
    }
    return items;
}

// The texts of the mission's markers on the map, in the order of the plan.
QStringList tst_FlyViewPlan::markerLabels() const
{
    QStringList labels;
    for (QQuickItem* marker : mapItems(QStringLiteral("planItemMarker"))) {
        labels << marker->property("label").toString();
    }
    return labels;
}

void tst_FlyViewPlan::sendCurrent(uint16_t seq)
{
    _connection->vehicle.send(
        mavlink_pack_mission_current, seq, uint16_t(0), uint8_t(3), uint8_t(1), uint32_t(0), uint32_t(0), uint32_t(0));
}

void tst_FlyViewPlan::vehiclePlanDrawn()
{
    _connection = std::make_unique<VehicleConnection>();
    TestVehicleMission& plans = _connection->vehicle.mission();
    // Take-off, three waypoints, a region of interest off the path, and a landing.
    plans.items(0) = { planItem(22, offset(0, 0)), planItem(16, offset(100, 0)), planItem(16, offset(100, 100)),
        planItem(16, offset(0, 100)), planItem(201, offset(50, 200), 3), planItem(21, offset(0, 0)) };
    // An inclusion polygon of four vertices and an exclusion circle of 40 m.
    plans.items(1) = { planItem(5001, offset(-200, -200), 4), planItem(5001, offset(300, -200), 4),
        planItem(5001, offset(300, 300), 4), planItem(5001, offset(-200, 300), 4), planItem(5004, offset(50, 50), 40) };
    plans.items(2) = { planItem(5100, offset(-100, 0)), planItem(5100, offset(0, -100)) };
    Vehicle* vehicle = _connection->connect(QStringLiteral("Plan link"));
    QVERIFY(vehicle);
    _connection->fly();
    QVERIFY(FlyViewTest::loadPlans(vehicle));

    // The map's controller holds the vehicle's plan, item for item.
    PlanMasterController* const plan = mapPlan();
    QVERIFY(plan);
    QCOMPARE(plan->managerVehicle(), vehicle);
    QTRY_COMPARE(plan->missionController()->visualItems()->count(), 7);
    QList<int> sequence;
    for (int i = 1; i < 7; i++) {
        sequence << plan->missionController()->visualItems()->objectAt<VisualMissionItem*>(i)->sequenceNumber();
    }
    QCOMPARE(sequence, QList<int>({ 1, 2, 3, 4, 5, 6 }));
    QCOMPARE(plan->geoFenceController()->polygons()->count(), 1);
    QCOMPARE(plan->geoFenceController()->circles()->count(), 1);
    QCOMPARE(plan->rallyPointController()->points()->count(), 2);

    // On the map: a marker per item (the take-off and the landing by their letters), the path, the
    // fence shapes and the rally points.
    QTRY_COMPARE(markerLabels().count(), 6);
    QCOMPARE(markerLabels().mid(1, 3), QStringList({ "2", "3", "4" }));
    QTRY_COMPARE(mapItems(QStringLiteral("planMissionPath")).count(), 1);
    auto pathOnMap = [this] {
        QList<QGeoCoordinate> path;
        for (const QVariant& point : mapItems(QStringLiteral("planMissionPath")).first()->property("path").toList()) {
            path << point.value<QGeoCoordinate>();
        }
        return path;
    };
    // The region of interest is marked but not flown through.
    QTRY_VERIFY(pathOnMap().count() >= 5);
    const QList<QGeoCoordinate> path = pathOnMap();
    QVERIFY(path.last().distanceTo(origin) < 0.05);
    QVERIFY(path.at(path.count() - 4).distanceTo(offset(100, 0)) < 0.05);
    QVERIFY(path.at(path.count() - 2).distanceTo(offset(0, 100)) < 0.05);
    for (const QGeoCoordinate& point : path) {
        QVERIFY(point.distanceTo(offset(50, 200)) > 1);
    }
    QCOMPARE(mapItems(QStringLiteral("planFencePolygon")).count(), 1);
    QCOMPARE(mapItems(QStringLiteral("planFenceCircle")).count(), 1);
    QCOMPARE(mapItems(QStringLiteral("planFenceCircle")).first()->property("radius").toDouble(), 40.0);
    QCOMPARE(mapItems(QStringLiteral("planRallyPoint")).count(), 2);

    // The vehicle flies to its third item (PX4 counts from the take-off, the plan from home): the
    // Fly view's controller and the marker follow.
    sendCurrent(2);
    QTRY_COMPARE(viewPlan()->missionController()->currentMissionIndex(), 3);
    QTRY_VERIFY(plan->missionController()->visualItems()->objectAt<VisualMissionItem*>(3)->isCurrentItem());
    QTRY_COMPARE(mapItems(QStringLiteral("planItemMarker")).at(2)->property("checked").toBool(), true);
    QCOMPARE(mapItems(QStringLiteral("planItemMarker")).at(1)->property("checked").toBool(), false);
    sendCurrent(3);
    QTRY_COMPARE(viewPlan()->missionController()->currentMissionIndex(), 4);
    QTRY_COMPARE(mapItems(QStringLiteral("planItemMarker")).at(3)->property("checked").toBool(), true);
    QCOMPARE(mapItems(QStringLiteral("planItemMarker")).at(2)->property("checked").toBool(), false);

    // The vehicle goes: its plan goes with it.
    _connection.reset();
    QVERIFY(FlyViewTest::waitForNoVehicles());
    QTRY_COMPARE(markerLabels().count(), 0);
    QVERIFY(!mapPlan());
    QCOMPARE(mapItems(QStringLiteral("planMissionPath")).count(), 0);
    QCOMPARE(mapItems(QStringLiteral("planFencePolygon")).count(), 0);
    QCOMPARE(mapItems(QStringLiteral("planRallyPoint")).count(), 0);
    QTRY_COMPARE(viewPlan()->missionController()->visualItems()->count(), 1);
}

void tst_FlyViewPlan::emptyPlanDrawsNothing()
{
    _connection = std::make_unique<VehicleConnection>();
    Vehicle* vehicle = _connection->connect(QStringLiteral("Empty plan link"));
    QVERIFY(vehicle);
    QVERIFY(FlyViewTest::loadPlans(vehicle));
    PlanMasterController* const plan = mapPlan();
    QVERIFY(plan);
    QTRY_COMPARE(plan->managerVehicle(), vehicle);
    QCOMPARE(plan->missionController()->visualItems()->count(), 1);
    QCOMPARE(plan->rallyPointController()->points()->count(), 0);
    QCOMPARE(markerLabels().count(), 0);
    QCOMPARE(mapItems(QStringLiteral("planMissionPath")).count(), 0);
    QCOMPARE(mapItems(QStringLiteral("planFencePolygon")).count(), 0);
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
    PlanMasterController* const plan = mapPlan();
    QVERIFY(plan);
    QTRY_COMPARE(plan->missionController()->visualItems()->count(), 3);
    QTRY_COMPARE(markerLabels(), QStringList({ "1", "2" }));
    // ArduPilot counts like the plan: its current item 2 is the plan's second waypoint.
    sendCurrent(2);
    QTRY_COMPARE(viewPlan()->missionController()->currentMissionIndex(), 2);
    QTRY_COMPARE(mapItems(QStringLiteral("planItemMarker")).at(1)->property("checked").toBool(), true);
}

// A mission flown to its fourth item, then left for a return and a landing: the Fly view offers to
// resume it, and the vehicle receives the mission from the item before the one it flew to.
void tst_FlyViewPlan::resumeFromFlyView()
{
    _connection = std::make_unique<VehicleConnection>();
    TestVehicle& testVehicle = _connection->vehicle;
    QList<TestVehicleMission::Item> items { planItem(22, offset(0, 0)) };
    for (int i = 1; i <= 5; i++) {
        items << planItem(16, offset(100.0 * i, 0));
    }
    testVehicle.mission().items(0) = items;
    Vehicle* vehicle = _connection->connect(QStringLiteral("Resume link"));
    QVERIFY(vehicle);
    QVERIFY(FlyViewTest::loadPlans(vehicle));
    MissionController* const mission = viewPlan()->missionController();
    QTRY_COMPARE(mission->visualItems()->count(), 7);
    QObject* const guided = find(QStringLiteral("guidedActionsController"));
    QVERIFY(guided);

    // In the mission, flying to the waypoint at vehicle index 3 (the plan's 4).
    testVehicle.setMode(uint8_t(1 | 128), px4Mission);
    testVehicle.sendHeartbeat();
    QTRY_COMPARE(vehicle->flightMode(), vehicle->missionFlightMode());
    sendCurrent(3);
    QTRY_COMPARE(mission->currentMissionIndex(), 4);
    testVehicle.sendHeartbeat();
    QTRY_COMPARE(mission->resumeMissionIndex(), 3);
    QVERIFY(!guided->property("showResumeMission").toBool());
    // Returned and landed.
    testVehicle.setMode(uint8_t(1), px4Return);
    testVehicle.sendHeartbeat();
    QTRY_VERIFY(!vehicle->armed());
    QTRY_VERIFY(guided->property("showResumeMission").toBool());

    // The tool strip's Resume Mission, confirmed.
    QObject* const tool = find(QStringLiteral("resumeMissionTool"));
    QVERIFY(tool);
    auto* const button = qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [tool](QObject* object) {
        return object->property("_action").value<QObject*>() == tool && qobject_cast<QQuickItem*>(object);
    }));
    QVERIFY(button);
    QTRY_VERIFY(button->isVisible());
    const int uploads = testVehicle.mission().uploadsCompleted(0);
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier,
        button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    auto* const confirm = FlyViewTest::findItem(_app.window, QStringLiteral("guidedActionConfirm"));
    QTRY_VERIFY(confirm->isVisible());
    QCOMPARE(FlyViewTest::findItem(_app.window, QStringLiteral("guidedActionTitle"))->property("text").toString(),
        QStringLiteral("Resume Mission"));
    QSignalSpy ready(mission, &MissionController::resumeMissionReady);
    QVERIFY(QMetaObject::invokeMethod(confirm, "accept"));
    QVERIFY(ready.wait(10000));
    QCOMPARE(testVehicle.mission().uploadsCompleted(0), uploads + 1);
    // The take-off, then the waypoints from vehicle index 2 on, the first of them current.
    const QList<TestVehicleMission::Item>& resumed = testVehicle.mission().items(0);
    QCOMPARE(resumed.count(), 1 + 4);
    QCOMPARE(resumed.at(0).command, uint16_t(22));
    QCOMPARE(resumed.at(1).x, items.at(2).x);
    QCOMPARE(resumed.at(4).x, items.at(5).x);
    // The Fly view shows the resume mission the vehicle now holds.
    QTRY_COMPARE(mission->visualItems()->count(), 1 + 5);
    QTRY_VERIFY(!guided->property("showResumeMission").toBool());
}

QTEST_APPLESS_MAIN(tst_FlyViewPlan)
#include "tst_FlyViewPlan.moc"
