// The flown trail against a scripted vehicle over UDP: recorded from arming to disarming, steps of
// 2 m or less ignored, straight flight moving the newest point, turns starting new ones, every step
// added to the flown distance, the trail kept at disarming and cleared at the next arming.

#include "TelemetryTestFixture.h"
#include "TrajectoryPoints.h"
#include "msgs/global_position_int.h"

#include <QtTest/QtTest>

#include <cmath>

using namespace TelemetryTest;

namespace {

constexpr uint8_t baseModeArmed = 128 | 1; // MAV_MODE_FLAG_SAFETY_ARMED | CUSTOM_MODE_ENABLED
// The custom-mode bit stays set, so armed and disarmed heartbeats differ in the safety bit alone:
// 129 against 1.
constexpr uint8_t baseModeDisarmed = 1;

const QGeoCoordinate origin(47.3977420, 8.5455940, 500);

mavlink_message_t positionMessage(const TestVehicle& v, const QGeoCoordinate& coordinate)
{
    // Latitude and longitude travel as whole 1e-7 degree units, about 1.1 cm of latitude. Rounding
    // instead of truncating keeps the error to half a unit, which the tests' distance tolerances
    // allow for. The altitude in the coordinate is not sent: the message carries a fixed 500000 mm
    // and 10000 mm above home, so the scripted flight is level.
    return pack(v, mavlink_pack_global_position_int, uint32_t(0), int32_t(std::lround(coordinate.latitude() * 1e7)),
        int32_t(std::lround(coordinate.longitude() * 1e7)), int32_t(500000), int32_t(10000), int16_t(0), int16_t(0),
        int16_t(0), uint16_t(0));
}

} // namespace

class tst_TrajectoryPoints : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void shortStepsIgnored();
    void straightFlightMovesNewestPoint();
    void turnAcrossNorthStartsSegment();
    void disarmKeepsTrailArmClearsIt();

private:
    // Returns null if connecting or arming fails, so callers must check the pointer before use.
    Vehicle* _armedVehicle(TestVehicle& testVehicle, VehicleTest::Links& links);
    bool _setArmed(TestVehicle& testVehicle, Vehicle* vehicle, bool armed);
    bool _moveTo(TestVehicle& testVehicle, Vehicle* vehicle, const QGeoCoordinate& coordinate);

    MultiVehicleManager* _manager = nullptr;
    std::unique_ptr<VehicleTestBackend> _backend;
};

void tst_TrajectoryPoints::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("TalvenkoTrajectoryPointsTest"));
    _manager = MultiVehicleManager::instance();
    _manager->setGcsHeartBeatEnabled(false);
}

void tst_TrajectoryPoints::init()
{
    // The pattern matches a warning with at least one character, so an unexpected warning fails
    // the test. Qt Test drops the pattern after each test function, which is why it is set here
    // and not in initTestCase().
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _backend = std::make_unique<VehicleTestBackend>();
}

void tst_TrajectoryPoints::cleanup()
{
    // The test's vehicle and links are locals, destroyed before cleanup() runs, so a vehicle still
    // counted here has outlived its link.
    QCOMPARE(_manager->vehicleCount(), 0);
    _backend.reset();
}

Vehicle* tst_TrajectoryPoints::_armedVehicle(TestVehicle& testVehicle, VehicleTest::Links& links)
{
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    // A null vehicle short-circuits the condition, so _setArmed() is not called with it.
    return vehicle && _setArmed(testVehicle, vehicle, true) ? vehicle : nullptr;
}

bool tst_TrajectoryPoints::_setArmed(TestVehicle& testVehicle, Vehicle* vehicle, bool armed)
{
    testVehicle.setMode(armed ? baseModeArmed : baseModeDisarmed, testVehicle.customMode());
    testVehicle.sendHeartbeat();
    // The heartbeat crosses a UDP socket, so the state changes some time after the send. The wait
    // runs the event loop for up to 2 s and returns false on timeout.
    return QTest::qWaitFor([&] { return vehicle->armed() == armed; }, 2000);
}

bool tst_TrajectoryPoints::_moveTo(TestVehicle& testVehicle, Vehicle* vehicle, const QGeoCoordinate& coordinate)
{
    return sendAndSettle(testVehicle, vehicle, positionMessage(testVehicle, coordinate));
}

void tst_TrajectoryPoints::shortStepsIgnored()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _armedVehicle(testVehicle, links);
    QVERIFY(vehicle);
    TrajectoryPoints* const trail = vehicle->trajectoryPoints();
    // The spies start after arming and before the first position, so the counts cover the whole
    // trail and nothing from the arming itself.
    QSignalSpy added(trail, &TrajectoryPoints::pointAdded);
    QSignalSpy moved(trail, &TrajectoryPoints::updateLastPoint);

    QVERIFY(_moveTo(testVehicle, vehicle, origin));
    QCOMPARE(added.count(), 1);
    // Each position lies 1.9 m from the origin, but neighbours are farther apart: about 2.7 m from
    // azimuth 0 to 90 and 3.1 m from 90 to 200. The steps are therefore ignored only if they are
    // measured from the last recorded point, not from the last received position.
    for (const double azimuth : { 0.0, 90.0, 200.0 }) {
        QVERIFY(_moveTo(testVehicle, vehicle, origin.atDistanceAndAzimuth(1.9, azimuth)));
    }
    QCOMPARE(added.count(), 1);
    QCOMPARE(moved.count(), 0);
    QCOMPARE(vehicle->flightDistance()->rawValue().toDouble(), 0.0);

    QVERIFY(_moveTo(testVehicle, vehicle, origin.atDistanceAndAzimuth(2.1, 0)));
    // The first two points always form a new segment.
    QCOMPARE(added.count(), 2);
    QCOMPARE(trail->list().count(), 2);
    // The distance is that from the origin to the new point. Had the ignored steps been summed as
    // well, it would be well above 2.1 m.
    QVERIFY(std::fabs(vehicle->flightDistance()->rawValue().toDouble() - 2.1) < 0.05);
}

void tst_TrajectoryPoints::straightFlightMovesNewestPoint()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _armedVehicle(testVehicle, links);
    QVERIFY(vehicle);
    TrajectoryPoints* const trail = vehicle->trajectoryPoints();
    QSignalSpy added(trail, &TrajectoryPoints::pointAdded);
    QSignalSpy moved(trail, &TrajectoryPoints::updateLastPoint);

    QGeoCoordinate position = origin;
    QVERIFY(_moveTo(testVehicle, vehicle, position));
    // The first step makes the second point and the other three move it, hence two points added
    // and three moves. Each step starts from the previous position, so the bearing stays at 45
    // degrees.
    for (int step = 0; step < 4; ++step) {
        position = position.atDistanceAndAzimuth(10, 45);
        QVERIFY(_moveTo(testVehicle, vehicle, position));
    }
    QCOMPARE(added.count(), 2);
    QCOMPARE(moved.count(), 3);
    QCOMPARE(trail->list().count(), 2);
    QVERIFY(trail->list().last().value<QGeoCoordinate>().distanceTo(position) < 0.05);

    // A turn of 2 degrees starts a new point.
    position = position.atDistanceAndAzimuth(10, 47);
    QVERIFY(_moveTo(testVehicle, vehicle, position));
    QCOMPARE(added.count(), 3);
    QCOMPARE(trail->list().count(), 3);
    // Four steps of 10 m on the straight and one after the turn make 50 m. The steps that merely
    // moved the newest point count too.
    QVERIFY(std::fabs(vehicle->flightDistance()->rawValue().toDouble() - 50.0) < 0.2);
}

void tst_TrajectoryPoints::turnAcrossNorthStartsSegment()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _armedVehicle(testVehicle, links);
    QVERIFY(vehicle);
    TrajectoryPoints* const trail = vehicle->trajectoryPoints();
    QGeoCoordinate position = origin;
    QVERIFY(_moveTo(testVehicle, vehicle, position));
    // The course changes by just 0.6 degrees over north, yet the plain difference of 359.7 and 0.3
    // is 359.4. The test pins that such a crossing starts a segment.
    position = position.atDistanceAndAzimuth(20, 359.7);
    QVERIFY(_moveTo(testVehicle, vehicle, position));
    QCOMPARE(trail->list().count(), 2);
    // 0.3° to the other side of north is a bearing 359° away: a new segment.
    position = position.atDistanceAndAzimuth(20, 0.3);
    QVERIFY(_moveTo(testVehicle, vehicle, position));
    QCOMPARE(trail->list().count(), 3);
}

void tst_TrajectoryPoints::disarmKeepsTrailArmClearsIt()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    TrajectoryPoints* const trail = vehicle->trajectoryPoints();

    // Not armed: nothing is recorded.
    QVERIFY(_moveTo(testVehicle, vehicle, origin));
    QCOMPARE(trail->list().count(), 0);

    QVERIFY(_setArmed(testVehicle, vehicle, true));
    // The two positions are at right angles seen from the origin, so they are sqrt(25 + 225),
    // about 15.8 m, apart. The origin sent before arming must not be in the trail, or the count
    // would be 3.
    QVERIFY(_moveTo(testVehicle, vehicle, origin.atDistanceAndAzimuth(5, 10)));
    QVERIFY(_moveTo(testVehicle, vehicle, origin.atDistanceAndAzimuth(15, 100)));
    QCOMPARE(trail->list().count(), 2);
    const double flown = vehicle->flightDistance()->rawValue().toDouble();
    QVERIFY(flown > 10);

    QVERIFY(_setArmed(testVehicle, vehicle, false));
    // At 50 m from the origin this step is far over the 2 m limit, so being disarmed is what keeps
    // it out of the trail and the distance.
    QVERIFY(_moveTo(testVehicle, vehicle, origin.atDistanceAndAzimuth(50, 200)));
    QCOMPARE(trail->list().count(), 2);
    QCOMPARE(vehicle->flightDistance()->rawValue().toDouble(), flown);

    // Created after the first arming, so the single signal expected below belongs to the second
    // one.
    QSignalSpy cleared(trail, &TrajectoryPoints::pointsCleared);
    QVERIFY(_setArmed(testVehicle, vehicle, true));
    QCOMPARE(cleared.count(), 1);
    QCOMPARE(trail->list().count(), 0);
    QCOMPARE(vehicle->flightDistance()->rawValue().toDouble(), 0.0);
}

QTEST_MAIN(tst_TrajectoryPoints)
#include "tst_TrajectoryPoints.moc"
