// A geofence and rally points planned in the plan view reach the vehicle and come back, for each
// firmware and for a plan drawn before the vehicle connected. The vehicle is left as its bring-up
// would leave it: its capability bits from AUTOPILOT_VERSION and no protocol version forced (an
// ArduPilot vehicle is never asked for one).
#include "GeoFenceController.h"
#include "KVXFenceCircle.h"
#include "KVXFencePolygon.h"
#include "MissionController.h"
#include "PlanMasterController.h"
#include "PlanMasterTestFixture.h"
#include "QmlObjectListModel.h"
#include "RallyPoint.h"
#include "RallyPointController.h"
#include "msgs/mission_count.h"
#include "msgs/mission_item_int.h"

#include <QtTest/QtTest>

#include <memory>

using namespace PlanMasterTest;

namespace {

// Every coordinate in the plan is laid out from this point by distance and azimuth, so the drawn
// plan and the expected values come from the same arithmetic.
const QGeoCoordinate here(47.3977, 8.5456);
constexpr double circleRadius = 400;
constexpr uint16_t cmdFencePolygonInclusion = 5001; // MAV_CMD_NAV_FENCE_POLYGON_VERTEX_INCLUSION
constexpr uint16_t cmdFenceCircleInclusion = 5003; // MAV_CMD_NAV_FENCE_CIRCLE_INCLUSION
constexpr uint16_t cmdRallyPoint = 5100; // MAV_CMD_NAV_RALLY_POINT
// What the test vehicle reports in AUTOPILOT_VERSION: MISSION_INT, COMMAND_INT, MAVLINK2,
// MISSION_FENCE, MISSION_RALLY.
constexpr uint64_t advertisedCapabilities = 0xE00C;

// Three corners 600 m from the centre and 120 degrees apart. The order matters: both the vehicle's
// items and the polygon read back are compared with this list index by index.
QList<QGeoCoordinate> polygonVertices()
{
    return { here.atDistanceAndAzimuth(600, 0), here.atDistanceAndAzimuth(600, 120),
        here.atDistanceAndAzimuth(600, 240) };
}

QList<QGeoCoordinate> rallyCoordinates()
{
    return { here.atDistanceAndAzimuth(150, 45), here.atDistanceAndAzimuth(250, 200) };
}

// Fills all three parts of a plan: two waypoints, one inclusion polygon with one inclusion circle,
// and two rally points. On the wire that makes four fence items (three vertices and the circle)
// and two rally items, the counts uploadAndDownload() checks.
void drawPlan(PlanMasterController& master)
{
    MissionController* const mission = master.missionController();
    mission->insertSimpleMissionItem(here.atDistanceAndAzimuth(100, 0), -1);
    mission->insertSimpleMissionItem(here.atDistanceAndAzimuth(200, 90), -1);

    GeoFenceController* const fence = master.geoFenceController();
    auto* const polygon = new KVXFencePolygon(true, fence);
    polygon->appendVertices(polygonVertices());
    fence->polygons()->append(polygon);
    fence->circles()->append(new KVXFenceCircle(here, circleRadius, true, fence));

    RallyPointController* const rally = master.rallyPointController();
    for (const QGeoCoordinate& coordinate : rallyCoordinates()) {
        rally->addPoint(coordinate);
    }
}

// Compares a wire position, an integer in units of 1e-7 degree, with a coordinate in degrees:
// 473977000 stands for 47.3977. The tolerance of 2e-7 allows for rounding to whole wire units,
// about 2 cm of latitude.
bool near(int32_t latitudeE7, int32_t longitudeE7, const QGeoCoordinate& expected)
{
    return std::abs(latitudeE7 / 1e7 - expected.latitude()) < 2e-7
        && std::abs(longitudeE7 / 1e7 - expected.longitude()) < 2e-7;
}

// Both sides are in degrees here, but a position read back has been through the integer wire form,
// so it needs the same tolerance.
bool near(const QGeoCoordinate& a, const QGeoCoordinate& b)
{
    return std::abs(a.latitude() - b.latitude()) < 2e-7 && std::abs(a.longitude() - b.longitude()) < 2e-7;
}

// The mission types of the plan messages of one id the ground station sent.
QList<int> missionTypesOf(const TestVehicle& vehicle, uint32_t msgid)
{
    QList<int> types;
    for (const TestVehicle::Frame& frame : vehicle.receivedOf(msgid)) {
        // Only two message ids fit this helper: whatever is not a MISSION_COUNT is decoded as a
        // MISSION_ITEM_INT.
        if (msgid == MAVLINK_MSG_ID_MISSION_COUNT) {
            mavlink_mission_count_t count;
            mavlink_decode_mission_count(&frame.message, &count);
            types << count.mission_type;
        } else {
            mavlink_mission_item_int_t item;
            mavlink_decode_mission_item_int(&frame.message, &item);
            types << item.mission_type;
        }
    }
    return types;
}

} // namespace

class tst_PlanFenceRallyTransfer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void uploadAndDownload_data();
    void uploadAndDownload();

private:
    // Returns nullptr when the vehicle cannot start, is not added within 3 s or does not become
    // active within 2 s. The caller has to check the result, since QVERIFY cannot be used in a
    // function that returns a value.
    Vehicle* _connect(TestVehicle& testVehicle, VehicleTest::Links& links);

    // Built anew before each data row and dropped after it, so the messages checked in one row
    // cannot stem from another.
    std::unique_ptr<VehicleTestBackend> _backend;
};

void tst_PlanFenceRallyTransfer::initTestCase()
{
    PlanMasterTest::initProcess(QStringLiteral("TalvenkoPlanFenceRallyTransferTest"));
}

void tst_PlanFenceRallyTransfer::init()
{
    _backend = std::make_unique<VehicleTestBackend>();
    PlanItemTest::installTerrainRecorder();
}

void tst_PlanFenceRallyTransfer::cleanup()
{
    _backend.reset();
}

Vehicle* tst_PlanFenceRallyTransfer::_connect(TestVehicle& testVehicle, VehicleTest::Links& links)
{
    if (!testVehicle.start()) {
        return nullptr;
    }
    links.connect(testVehicle, QStringLiteral("Plan vehicle"));
    // The spy has to exist before the heartbeat goes out, because it is the heartbeat that gets
    // the vehicle added.
    QSignalSpy added(MultiVehicleManager::instance(), &MultiVehicleManager::vehicleAdded);
    testVehicle.sendHeartbeat();
    if (!added.wait(3000)) {
        return nullptr;
    }
    auto* const vehicle = added.first().first().value<Vehicle*>();
    // The bits are applied directly instead of through an AUTOPILOT_VERSION exchange. 0xE00C is
    // 0x4 + 0x8 + 0x2000 + 0x4000 + 0x8000, the five capabilities named at the constant.
    vehicle->applyCapabilityBits(advertisedCapabilities);
    if (!QTest::qWaitFor([vehicle] { return MultiVehicleManager::instance()->activeVehicle() == vehicle; }, 2000)) {
        return nullptr;
    }
    return vehicle;
}

void tst_PlanFenceRallyTransfer::uploadAndDownload_data()
{
    QTest::addColumn<int>("autopilot");
    QTest::addColumn<int>("mavType");
    QTest::addColumn<bool>("drawnOffline");

    // Autopilot 3 is ArduPilot and 12 is PX4 in MAVLink numbering; type 1 is a fixed wing and 2 a
    // quadrotor.
    QTest::newRow("ArduPilot Copter") << 3 << 2 << false;
    QTest::newRow("ArduPilot Plane") << 3 << 1 << false;
    QTest::newRow("PX4 multirotor") << 12 << 2 << false;
    QTest::newRow("drawn offline, then ArduPilot connects") << 3 << 2 << true;
    QTest::newRow("drawn offline, then PX4 connects") << 12 << 2 << true;
}

void tst_PlanFenceRallyTransfer::uploadAndDownload()
{
    QFETCH(int, autopilot);
    QFETCH(int, mavType);
    QFETCH(bool, drawnOffline);

    // Set before any plan master is created, so that an offline plan starts with the same firmware
    // and vehicle class as the vehicle that connects later.
    setOfflineVehicle(autopilot, mavType == 1 ? 1 : 2);
    std::unique_ptr<PlanMasterController> master;
    if (drawnOffline) {
        master = planViewMaster();
        QVERIFY(master->offline());
        // With no vehicle connected, fence and rally support can only follow from the offline
        // settings above.
        QVERIFY(master->geoFenceController()->supported());
        QVERIFY(master->rallyPointController()->supported());
        drawPlan(*master);
    }

    TestVehicle testVehicle;
    testVehicle.setAutopilot(uint8_t(autopilot));
    testVehicle.setVehicleType(uint8_t(mavType));
    // The mission responder has its own firmware switch, which must agree with the autopilot
    // reported in the heartbeat.
    testVehicle.mission().setArduPilot(autopilot == 3);
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    if (!drawnOffline) {
        master = planViewMaster();
        drawPlan(*master);
    }
    // A plan drawn offline has to move over to the new vehicle first; sending before that would
    // not reach it.
    QTRY_VERIFY(!master->offline());
    QVERIFY(master->geoFenceController()->supported());
    QVERIFY(master->rallyPointController()->supported());

    QVERIFY(master->sendToVehicle());
    // sendToVehicle() only starts the transfer. Completion of type 2, the rally points, is awaited
    // first, and then the end of the whole sync.
    QTRY_COMPARE_WITH_TIMEOUT(testVehicle.mission().uploadsCompleted(2), 1, 5000);
    QTRY_VERIFY(!master->syncInProgress());
    QVERIFY2(_backend->messages.isEmpty(), qPrintable(_backend->messages.join('\n')));
    QVERIFY(!master->dirty());

    // On the wire: a count and the items of each plan type.
    const QList<int> countTypes = missionTypesOf(testVehicle, MAVLINK_MSG_ID_MISSION_COUNT);
    // Exactly one count for each type also shows that no upload was started twice or had to repeat
    // its count.
    QCOMPARE(countTypes.count(1), 1);
    QCOMPARE(countTypes.count(2), 1);
    const QList<int> itemTypes = missionTypesOf(testVehicle, MAVLINK_MSG_ID_MISSION_ITEM_INT);
    QCOMPARE(itemTypes.count(1), 4);
    QCOMPARE(itemTypes.count(2), 2);

    // The vehicle's copy: the polygon's vertices, the circle, the rally points.
    const QList<TestVehicleMission::Item> fenceItems = testVehicle.mission().items(1);
    QCOMPARE(fenceItems.count(), 4);
    for (int i = 0; i < 3; i++) {
        QCOMPARE(fenceItems[i].command, cmdFencePolygonInclusion);
        // Each vertex item carries the vertex count of its polygon in the first parameter, 3 here;
        // for the circle the same parameter holds the radius.
        QCOMPARE(fenceItems[i].params[0], 3.0f);
        QVERIFY2(near(fenceItems[i].x, fenceItems[i].y, polygonVertices()[i]), qPrintable(QString::number(i)));
    }
    QCOMPARE(fenceItems[3].command, cmdFenceCircleInclusion);
    QCOMPARE(fenceItems[3].params[0], float(circleRadius));
    QVERIFY(near(fenceItems[3].x, fenceItems[3].y, here));
    const QList<TestVehicleMission::Item> rallyItems = testVehicle.mission().items(2);
    QCOMPARE(rallyItems.count(), 2);
    for (int i = 0; i < 2; i++) {
        QCOMPARE(rallyItems[i].command, cmdRallyPoint);
        QVERIFY(near(rallyItems[i].x, rallyItems[i].y, rallyCoordinates()[i]));
    }

    // Read back into a plan of its own.
    master.reset();
    // The plan that was drawn is already destroyed, so whatever the reader holds can only have
    // come from the vehicle.
    auto reader = planViewMaster();
    QSignalSpy rallyLoaded(reader->rallyPointController(), &RallyPointController::loadComplete);
    reader->loadFromVehicle();
    QVERIFY(rallyLoaded.wait(5000));
    QTRY_VERIFY(!reader->syncInProgress());
    GeoFenceController* const fence = reader->geoFenceController();
    QCOMPARE(fence->polygons()->count(), 1);
    auto* const polygon = fence->polygons()->objectAt<KVXFencePolygon*>(0);
    QCOMPARE(polygon->count(), 3);
    for (int i = 0; i < 3; i++) {
        QVERIFY(near(polygon->vertexCoordinate(i), polygonVertices()[i]));
    }
    QVERIFY(polygon->inclusion());
    QCOMPARE(fence->circles()->count(), 1);
    auto* const circle = fence->circles()->objectAt<KVXFenceCircle*>(0);
    QVERIFY(near(circle->center(), here));
    // The radius travels as a 32-bit float, which holds 400 exactly, so no tolerance is needed.
    QCOMPARE(circle->radius()->rawValue().toDouble(), circleRadius);
    RallyPointController* const rally = reader->rallyPointController();
    QCOMPARE(rally->points()->count(), 2);
    for (int i = 0; i < 2; i++) {
        QVERIFY(near(rally->points()->objectAt<RallyPoint*>(i)->coordinate(), rallyCoordinates()[i]));
    }
    // A plan just read matches the vehicle, so loading must not mark it as changed.
    QVERIFY(!reader->dirty());
    QVERIFY2(_backend->messages.isEmpty(), qPrintable(_backend->messages.join('\n')));
}

// Runs without a GUI application. The moc output is included below because the Q_OBJECT class is
// declared in a source file.
QTEST_GUILESS_MAIN(tst_PlanFenceRallyTransfer)
#include "tst_PlanFenceRallyTransfer.moc"
