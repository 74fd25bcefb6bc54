// The vehicle's own telemetry group against a scripted vehicle over UDP: attitude from ATTITUDE and
// ATTITUDE_QUATERNION (heading rounding, the source rule, the quaternion taking over, the
// representation offset, gimbal lock), VFR_HUD, the altitude sources' precedence, the held-back
// change signals and live updates, PID tuning's re-zeroing, the clock ticking without messages and
// QML reading facts by group and name.

#include "TelemetryTestFixture.h"
#include "msgs/altitude.h"
#include "msgs/attitude.h"
#include "msgs/attitude_quaternion.h"
#include "msgs/global_position_int.h"
#include "msgs/gps_raw_int.h"
#include "msgs/nav_controller_output.h"
#include "msgs/rangefinder.h"
#include "msgs/raw_imu.h"
#include "msgs/vfr_hud.h"

#include <QtCore/QDate>
#include <QtCore/QLocale>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtTest/QtTest>

#include <cmath>
#include <limits>

using namespace TelemetryTest;

namespace {

constexpr double degToRad = M_PI / 180.0;

// ZYX Euler angles (degrees) as a quaternion, scalar first.
std::array<float, 4> quaternionFromEuler(double rollDeg, double pitchDeg, double yawDeg)
{
    // A quaternion is built from half angles. Yaw 90 alone gives cy = sy = 0.7071 and so (0.7071,
    // 0, 0, 0.7071). The products are formed in double and narrowed to float at the end, as the
    // message fields are floats.
    const double cr = std::cos(rollDeg * degToRad / 2), sr = std::sin(rollDeg * degToRad / 2);
    const double cp = std::cos(pitchDeg * degToRad / 2), sp = std::sin(pitchDeg * degToRad / 2);
    const double cy = std::cos(yawDeg * degToRad / 2), sy = std::sin(yawDeg * degToRad / 2);
    return { float(cr * cp * cy + sr * sp * sy), float(sr * cp * cy - cr * sp * sy), float(cr * sp * cy + sr * cp * sy),
        float(cr * cp * sy - sr * sp * cy) };
}

// Takes the sender's ids instead of a TestVehicle, so a test can send as another system or
// component. Mind the units: roll and pitch are in degrees, yaw is in radians.
mavlink_message_t attitudeMessage(uint8_t systemId, uint8_t componentId, double rollDeg, double pitchDeg, double yawRad)
{
    mavlink_message_t message {};
    // The rates are a fixed 0.5 rad/s, not 0, so that quaternionTakesOverForGood() can tell that
    // ATTITUDE leaves the vehicle's yaw rate alone.
    mavlink_pack_attitude(systemId, componentId, TestVehicle::packChannel, &message, 1, float(rollDeg * degToRad),
        float(pitchDeg * degToRad), float(yawRad), 0.5f, 0.5f, 0.5f);
    return message;
}

mavlink_message_t quaternionMessage(
    const TestVehicle& testVehicle, double rollDeg, double pitchDeg, double yawDeg, double offsetYawDeg, float yawRate)
{
    const std::array<float, 4> q = quaternionFromEuler(rollDeg, pitchDeg, yawDeg);
    std::array<float, 4> offset { 0, 0, 0, 0 };
    // Four zeros mean that no offset is given. Building the quaternion for a yaw of 0 would send
    // (1, 0, 0, 0) instead, a valid rotation that turns nothing.
    if (offsetYawDeg != 0) {
        offset = quaternionFromEuler(0, 0, offsetYawDeg);
    }
    return pack(testVehicle, mavlink_pack_attitude_quaternion, uint32_t(1), q[0], q[1], q[2], q[3], 0.0f, 0.0f, yawRate,
        offset.data());
}

mavlink_message_t vfrHudMessage(const TestVehicle& testVehicle, float airspeed, float groundspeed, float alt)
{
    // Heading 0, throttle 40 and climb rate 1.5 are the same in every message; vfrHud() reads the
    // last two back.
    return pack(testVehicle, mavlink_pack_vfr_hud, airspeed, groundspeed, int16_t(0), uint16_t(40), alt, 1.5f);
}

mavlink_message_t gpsRawInt(const TestVehicle& testVehicle, uint8_t fixType, int32_t altMm)
{
    // Altitude is in mm. The first 100 after it is the horizontal dilution in hundredths, which
    // qmlReadsFactsByGroupAndName() reads as 1.0, and the 10 is the satellite count it checks.
    return pack(testVehicle, mavlink_pack_gps_raw_int, uint64_t(0), fixType, int32_t(473977420), int32_t(85455940),
        altMm, uint16_t(100), uint16_t(100), uint16_t(0), uint16_t(0), uint8_t(10), int32_t(0), uint32_t(0),
        uint32_t(0), uint32_t(0), uint32_t(0), uint16_t(0));
}

mavlink_message_t globalPositionInt(const TestVehicle& testVehicle, int32_t altMm, int32_t relativeAltMm)
{
    return pack(testVehicle, mavlink_pack_global_position_int, uint32_t(0), int32_t(473977420), int32_t(85455940),
        altMm, relativeAltMm, int16_t(0), int16_t(0), int16_t(0), uint16_t(0));
}

mavlink_message_t altitudeMessage(const TestVehicle& testVehicle, float amsl, float relative)
{
    // The altitudes above mean sea level and above home are set here; the other four stay 0, so a
    // mix-up of fields would show up as 0.
    return pack(testVehicle, mavlink_pack_altitude, uint64_t(0), 0.0f, amsl, 0.0f, relative, 0.0f, 0.0f);
}

} // namespace

class tst_VehicleFactGroup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void attitude_data();
    void attitude();
    void attitudeFromAnotherSourceIgnored_data();
    void attitudeFromAnotherSourceIgnored();
    void quaternionTakesOverForGood();
    void vfrHud();
    void navControllerOutputRelativeToVfrHud();
    void rawImuAndRangefinder();
    void altitudePrecedence();
    void altitudeMessageWinsForGood();
    void changeSignalsHeldToTicks();
    void pidTuningRezeroesAltitude();
    void clockTicksWithoutMessages();
    void qmlReadsFactsByGroupAndName();
    void subGroupNames();

private:
    MultiVehicleManager* _manager = nullptr;
    std::unique_ptr<VehicleTestBackend> _backend;
};

void tst_VehicleFactGroup::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("TalvenkoVehicleFactGroupTest"));
    _manager = MultiVehicleManager::instance();
    _manager->setGcsHeartBeatEnabled(false);
}

void tst_VehicleFactGroup::init()
{
    // This also catches QML binding errors, since the QML engine prints them as warnings.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _backend = std::make_unique<VehicleTestBackend>();
}

void tst_VehicleFactGroup::cleanup()
{
    QCOMPARE(_manager->vehicleCount(), 0);
    _backend.reset();
}

void tst_VehicleFactGroup::attitude_data()
{
    QTest::addColumn<bool>("quaternion");
    QTest::addColumn<double>("roll");
    QTest::addColumn<double>("pitch");
    QTest::addColumn<double>("yaw"); // ATTITUDE: radians; quaternion: degrees
    QTest::addColumn<double>("offsetYaw");
    QTest::addColumn<double>("expectedRoll");
    QTest::addColumn<double>("expectedPitch");
    // A negative value means that the row has no exact heading to check; attitude() then tests the
    // range alone.
    QTest::addColumn<double>("expectedHeading");

    // -0.5 degrees wraps to 359.5 and is cut to 359. Rounding would give 360, which is outside the
    // range of the heading.
    QTest::newRow("yaw -0.5 degrees shows 359")
        << false << 10.0 << -5.0 << -0.5 * degToRad << 0.0 << 10.0 << -5.0 << 359.0;
    QTest::newRow("yaw 0.9 degrees truncates to 0")
        << false << 0.0 << 0.0 << 0.9 * degToRad << 0.0 << 0.0 << 0.0 << 0.0;
    // The float nearest to pi is slightly above it, so the angle comes out just over 180 degrees
    // and truncates to 180, not 179.
    QTest::newRow("yaw pi shows 180") << false << 0.0 << 0.0 << M_PI << 0.0 << 0.0 << 0.0 << 180.0;
    // 0.001 rad is about 0.06 degrees, so the angle is 359.94 and would round to 360.
    QTest::newRow("yaw just below 2 pi never shows 360")
        << false << 0.0 << 0.0 << 2 * M_PI - 0.001 << 0.0 << 0.0 << 0.0 << 359.0;
    // The 0.4 keeps the heading away from a whole number, where a tiny float error could truncate
    // 45 to 44.
    QTest::newRow("quaternion") << true << 20.0 << 10.0 << 45.4 << 0.0 << 20.0 << 10.0 << 45.0;
    // The offset adds to the yaw: 30.4 + 90 = 120.4, shown as 120.
    QTest::newRow("quaternion with offset turned by 90 degrees")
        << true << 0.0 << 0.0 << 30.4 << 90.0 << 0.0 << 0.0 << 120.0;
    // Pointing straight up, roll and yaw turn about the same axis and cannot be told apart. The
    // roll of 30 that was sent is therefore expected as 0, and the heading is left unchecked.
    QTest::newRow("pitch 90 degrees: gimbal lock gives roll 0")
        << true << 30.0 << 90.0 << 0.0 << 0.0 << 0.0 << 90.0 << -1.0;
    QTest::newRow("pitch -90 degrees: gimbal lock gives roll 0")
        << true << -25.0 << -90.0 << 0.0 << 0.0 << 0.0 << -90.0 << -1.0;
}

void tst_VehicleFactGroup::attitude()
{
    QFETCH(bool, quaternion);
    QFETCH(double, roll);
    QFETCH(double, pitch);
    QFETCH(double, yaw);
    QFETCH(double, offsetYaw);
    QFETCH(double, expectedRoll);
    QFETCH(double, expectedPitch);
    QFETCH(double, expectedHeading);

    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    // The yaw column is in radians for ATTITUDE and in degrees for the quaternion, as the helpers
    // expect. The offset reaches the quaternion message only.
    const mavlink_message_t message = quaternion
        ? quaternionMessage(testVehicle, roll, pitch, yaw, offsetYaw, 0)
        : attitudeMessage(testVehicle.systemId(), testVehicle.componentId(), roll, pitch, yaw);
    QVERIFY(sendAndSettle(testVehicle, vehicle, message));

    QVERIFY2(std::fabs(vehicle->roll()->rawValue().toDouble() - expectedRoll) < 0.01,
        qPrintable(vehicle->roll()->rawValue().toString()));
    // Pitch gets a wider tolerance than roll. Near 90 degrees the sine hardly changes with the
    // angle, so a float error of 1e-7 in it already means about 0.026 degrees.
    QVERIFY2(std::fabs(vehicle->pitch()->rawValue().toDouble() - expectedPitch) < 0.05,
        qPrintable(vehicle->pitch()->rawValue().toString()));
    const double heading = vehicle->heading()->rawValue().toDouble();
    // Holds for the gimbal lock rows as well, whose exact heading is not checked.
    QVERIFY(heading >= 0 && heading < 360);
    if (expectedHeading >= 0) {
        // An exact comparison works because the heading is cut to whole degrees.
        QCOMPARE(heading, expectedHeading);
    }
}

void tst_VehicleFactGroup::attitudeFromAnotherSourceIgnored_data()
{
    QTest::addColumn<int>("systemId");
    QTest::addColumn<int>("componentId");
    // The vehicle under test is system 1, component 1, so this row differs from it in the
    // component alone.
    QTest::newRow("another component") << 1 << 2;
    // 0 is MAVLink's broadcast system id; the message must not pass as one from this vehicle.
    QTest::newRow("system 0") << 0 << 1;
}

void tst_VehicleFactGroup::attitudeFromAnotherSourceIgnored()
{
    QFETCH(int, systemId);
    QFETCH(int, componentId);

    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    // The angles sent are far from the start values of 0, so an accepted message could not go
    // unnoticed.
    QVERIFY(sendAndSettle(
        testVehicle, vehicle, attitudeMessage(uint8_t(systemId), uint8_t(componentId), 30, 20, M_PI / 2)));
    QCOMPARE(vehicle->roll()->rawValue().toDouble(), 0.0);
    QCOMPARE(vehicle->heading()->rawValue().toDouble(), 0.0);
}

void tst_VehicleFactGroup::quaternionTakesOverForGood()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    // ATTITUDE alone never writes the rates.
    QVERIFY(sendAndSettle(testVehicle, vehicle, attitudeMessage(1, 1, 0, 0, 50.4 * degToRad)));
    QCOMPARE(vehicle->heading()->rawValue().toDouble(), 50.0);
    QCOMPARE(vehicle->yawRate()->rawValue().toDouble(), 0.0);

    // The quaternion message does write the rates: pi/4 rad/s becomes 45 degrees per second.
    QVERIFY(sendAndSettle(testVehicle, vehicle, quaternionMessage(testVehicle, 0, 0, 10.4, 0, float(M_PI / 4))));
    QCOMPARE(vehicle->heading()->rawValue().toDouble(), 10.0);
    QVERIFY(std::fabs(vehicle->yawRate()->rawValue().toDouble() - 45.0) < 0.01);
    QVERIFY(vehicle->attitudeQuaternionSeen());

    // A later ATTITUDE with 80 degrees must not bring the heading back, or it would jump between
    // the two sources.
    QVERIFY(sendAndSettle(testVehicle, vehicle, attitudeMessage(1, 1, 0, 0, 80 * degToRad)));
    QCOMPARE(vehicle->heading()->rawValue().toDouble(), 10.0);
}

void tst_VehicleFactGroup::vfrHud()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // An airspeed of NaN is shown as 0. The 123.5 becomes the zero point for the tuning altitude.
    QVERIFY(sendAndSettle(testVehicle, vehicle, vfrHudMessage(testVehicle, nan, 4.0f, 123.5f)));
    QCOMPARE(vehicle->airSpeed()->rawValue().toDouble(), 0.0);
    QCOMPARE(vehicle->groundSpeed()->rawValue().toDouble(), 4.0);
    QCOMPARE(vehicle->climbRate()->rawValue().toDouble(), 1.5);
    QCOMPARE(vehicle->throttlePct()->rawValue().toInt(), 40);
    // The first altitude is the offset: tuning starts at 0.
    QCOMPARE(vehicle->altitudeTuning()->rawValue().toDouble(), 0.0);
    // No home yet: the time to home is left alone.
    QCOMPARE(vehicle->timeToHome()->rawValue().toDouble(), 0.0);

    // Home and position are set directly, as no position message is part of this test. 0.001
    // degrees of latitude is about 111 m, so the distance is clearly not 0 and the time to home at
    // 4 m/s is nearly 28 s.
    vehicle->setHomePosition(QGeoCoordinate(47.0, 8.0, 400));
    vehicle->setCoordinate(QGeoCoordinate(47.001, 8.0, 420));
    const double distance = vehicle->distanceToHome()->rawValue().toDouble();
    QVERIFY(distance > 100);
    QVERIFY(sendAndSettle(testVehicle, vehicle, vfrHudMessage(testVehicle, 10.0f, 4.0f, 125.5f)));
    // 125.5 less the first altitude of 123.5.
    QCOMPARE(vehicle->altitudeTuning()->rawValue().toDouble(), 2.0);
    QVERIFY(std::fabs(vehicle->timeToHome()->rawValue().toDouble() - distance / 4.0) < 1e-6);

    // A NaN ground speed keeps the time to home; ground speed 0 makes it infinite.
    QVERIFY(sendAndSettle(testVehicle, vehicle, vfrHudMessage(testVehicle, 10.0f, nan, 125.5f)));
    // The shown ground speed falls to 0 for NaN, but that 0 must not enter the time to home, which
    // would then be infinite.
    QCOMPARE(vehicle->groundSpeed()->rawValue().toDouble(), 0.0);
    QVERIFY(std::fabs(vehicle->timeToHome()->rawValue().toDouble() - distance / 4.0) < 1e-6);
    QVERIFY(sendAndSettle(testVehicle, vehicle, vfrHudMessage(testVehicle, 10.0f, 0.0f, 125.5f)));
    // The distance is above 0, so dividing by 0 gives infinity; a distance of 0 would give NaN.
    QCOMPARE(vehicle->timeToHome()->rawValue().toDouble(), std::numeric_limits<double>::infinity());
}

void tst_VehicleFactGroup::navControllerOutputRelativeToVfrHud()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    // Two altitudes are needed: 100 becomes the zero point and 103 then gives a tuning altitude of
    // 3, so the setpoint below is computed from a value other than 0.
    QVERIFY(sendAndSettle(testVehicle, vehicle, vfrHudMessage(testVehicle, 12.0f, 10.0f, 100.0f)));
    QVERIFY(sendAndSettle(testVehicle, vehicle, vfrHudMessage(testVehicle, 12.0f, 10.0f, 103.0f)));
    QVERIFY(sendAndSettle(testVehicle, vehicle,
        pack(testVehicle, mavlink_pack_nav_controller_output, 0.0f, 0.0f, int16_t(0), int16_t(0), uint16_t(250), -2.0f,
            1.5f, 0.75f)));
    // A setpoint is the current value minus the reported error: 3 - (-2) = 5 for the altitude and
    // 12 - 1.5 = 10.5 for the airspeed.
    QCOMPARE(vehicle->altitudeTuningSetpoint()->rawValue().toDouble(), 5.0);
    QCOMPARE(vehicle->airSpeedSetpoint()->rawValue().toDouble(), 10.5);
    QCOMPARE(vehicle->xTrackError()->rawValue().toDouble(), 0.75);
    QCOMPARE(vehicle->distanceToNextWP()->rawValue().toDouble(), 250.0);
}

void tst_VehicleFactGroup::rawImuAndRangefinder()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    // The temperature comes last, in hundredths of a degree: 4200 is 42 degrees.
    QVERIFY(sendAndSettle(testVehicle, vehicle,
        pack(testVehicle, mavlink_pack_raw_imu, uint64_t(0), int16_t(0), int16_t(0), int16_t(0), int16_t(0), int16_t(0),
            int16_t(0), int16_t(0), int16_t(0), int16_t(0), uint8_t(0), int16_t(4200))));
    QCOMPARE(vehicle->imuTemp()->rawValue().toInt(), 42);
    QVERIFY(sendAndSettle(testVehicle, vehicle, pack(testVehicle, mavlink_pack_rangefinder, 3.25f, 0.0f)));
    QCOMPARE(vehicle->rangeFinderDist()->rawValue().toDouble(), 3.25);
    // Sent after a valid 3.25 m, so the 0 below shows that NaN resets the distance instead of
    // keeping the old one.
    QVERIFY(sendAndSettle(testVehicle, vehicle,
        pack(testVehicle, mavlink_pack_rangefinder, std::numeric_limits<float>::quiet_NaN(), 0.0f)));
    QCOMPARE(vehicle->rangeFinderDist()->rawValue().toDouble(), 0.0);
}

void tst_VehicleFactGroup::altitudePrecedence()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);

    // A 2D fix has no usable altitude, so its 200 m must not be taken and the start value of 0
    // stays.
    QVERIFY(sendAndSettle(testVehicle, vehicle, gpsRawInt(testVehicle, 2, 200000)));
    QCOMPARE(vehicle->altitudeAMSL()->rawValue().toDouble(), 0.0);
    QVERIFY(sendAndSettle(testVehicle, vehicle, gpsRawInt(testVehicle, 3, 100000)));
    QCOMPARE(vehicle->altitudeAMSL()->rawValue().toDouble(), 100.0);
    // The same 2D fix again, now with an altitude in place: it must not overwrite the 100 m of the
    // 3D fix.
    QVERIFY(sendAndSettle(testVehicle, vehicle, gpsRawInt(testVehicle, 2, 200000)));
    QCOMPARE(vehicle->altitudeAMSL()->rawValue().toDouble(), 100.0);

    // Altitudes are in mm: 50000 and 10000 become 50 m and 10 m. The differing 100 m from the GPS
    // must give way.
    QVERIFY(sendAndSettle(testVehicle, vehicle, globalPositionInt(testVehicle, 50000, 10000)));
    QCOMPARE(vehicle->altitudeAMSL()->rawValue().toDouble(), 50.0);
    QCOMPARE(vehicle->altitudeRelative()->rawValue().toDouble(), 10.0);
    // The vehicle's estimate wins over its raw GPS from then on.
    QVERIFY(sendAndSettle(testVehicle, vehicle, gpsRawInt(testVehicle, 3, 300000)));
    QCOMPARE(vehicle->altitudeAMSL()->rawValue().toDouble(), 50.0);
}

void tst_VehicleFactGroup::altitudeMessageWinsForGood()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    // 70.5 and 20.25 have exact float representations, so they can be compared without a tolerance
    // after the conversion to double.
    QVERIFY(sendAndSettle(testVehicle, vehicle, altitudeMessage(testVehicle, 70.5f, 20.25f)));
    QVERIFY(vehicle->altitudeMessageSeen());
    QCOMPARE(vehicle->altitudeAMSL()->rawValue().toDouble(), 70.5);
    QCOMPARE(vehicle->altitudeRelative()->rawValue().toDouble(), 20.25);
    // Both lower-ranking sources follow with other altitudes; neither may replace the values from
    // ALTITUDE.
    QVERIFY(sendAndSettle(testVehicle, vehicle, globalPositionInt(testVehicle, 50000, 10000)));
    QVERIFY(sendAndSettle(testVehicle, vehicle, gpsRawInt(testVehicle, 3, 300000)));
    QCOMPARE(vehicle->altitudeAMSL()->rawValue().toDouble(), 70.5);
    QCOMPARE(vehicle->altitudeRelative()->rawValue().toDouble(), 20.25);
}

void tst_VehicleFactGroup::changeSignalsHeldToTicks()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    // The order of raw changes and value signals tells whether a change signalled at once or on a tick.
    QStringList events;
    connect(vehicle->groundSpeed(), &Fact::rawValueChanged, this, [&events] { events << QStringLiteral("raw"); });
    connect(vehicle->groundSpeed(), &Fact::valueChanged, this, [&events] { events << QStringLiteral("value"); });

    // The ground speed differs in every message of this test, so each one is a real change and not
    // a repeated value.
    QVERIFY(sendAndSettle(testVehicle, vehicle, vfrHudMessage(testVehicle, 1.0f, 2.0f, 10.0f)));
    QVERIFY(sendAndSettle(testVehicle, vehicle, vfrHudMessage(testVehicle, 1.0f, 3.0f, 10.0f)));
    // Waits until the last event is a value signal, so no held-back change is left over to slip
    // into the list after it is cleared below.
    QTRY_VERIFY_WITH_TIMEOUT(
        events.count(QStringLiteral("value")) >= 1 && events.last() == QStringLiteral("value"), 1000);
    // With signals held back, the raw change comes first and the value signal follows on a tick.
    QCOMPARE(events.first(), QStringLiteral("raw"));
    // Each tick signals a changed fact once, however often it changed.
    QVERIFY(events.count(QStringLiteral("value")) <= events.count(QStringLiteral("raw")));

    events.clear();
    vehicle->setPIDTuningTelemetryMode(Vehicle::ModeRateAndAttitude);
    QVERIFY(sendAndSettle(testVehicle, vehicle, vfrHudMessage(testVehicle, 1.0f, 4.0f, 10.0f)));
    QVERIFY(sendAndSettle(testVehicle, vehicle, vfrHudMessage(testVehicle, 1.0f, 5.0f, 10.0f)));
    // In live mode the value signal goes out with the change itself, ahead of the raw one. The
    // exact order for two messages rules out a tick in between.
    QCOMPARE(events, QStringList({ "value", "raw", "value", "raw" }));
    // The tuning groups go live with the vehicle's own; the others keep their ticks.
    QVERIFY(vehicle->localPositionFactGroup()->getFact(QStringLiteral("x"))->sendValueChangedSignals());
    QVERIFY(!vehicle->gpsFactGroup()->getFact(QStringLiteral("lat"))->sendValueChangedSignals());
    // Leaving tuning must put both groups back on their ticks.
    vehicle->setPIDTuningTelemetryMode(Vehicle::ModeDisabled);
    QVERIFY(!vehicle->groundSpeed()->sendValueChangedSignals());
    QVERIFY(!vehicle->localPositionFactGroup()->getFact(QStringLiteral("x"))->sendValueChangedSignals());
}

void tst_VehicleFactGroup::pidTuningRezeroesAltitude()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    QVERIFY(sendAndSettle(testVehicle, vehicle, vfrHudMessage(testVehicle, 1.0f, 1.0f, 100.0f)));
    QVERIFY(sendAndSettle(testVehicle, vehicle, vfrHudMessage(testVehicle, 1.0f, 1.0f, 110.0f)));
    QCOMPARE(vehicle->altitudeTuning()->rawValue().toDouble(), 10.0);
    // Switching the mode moves the zero point to the last known altitude and resets both facts at
    // once, without waiting for a message.
    vehicle->setPIDTuningTelemetryMode(Vehicle::ModeAltitudeAndAirspeed);
    QCOMPARE(vehicle->altitudeTuning()->rawValue().toDouble(), 0.0);
    QCOMPARE(vehicle->altitudeTuningSetpoint()->rawValue().toDouble(), 0.0);
    // 112 - 110 = 2 shows that the new zero point is the altitude held at the switch. With the old
    // one it would be 12; taking the first message after the switch would give 0.
    QVERIFY(sendAndSettle(testVehicle, vehicle, vfrHudMessage(testVehicle, 1.0f, 1.0f, 112.0f)));
    QCOMPARE(vehicle->altitudeTuning()->rawValue().toDouble(), 2.0);
    vehicle->setPIDTuningTelemetryMode(Vehicle::ModeDisabled);
}

void tst_VehicleFactGroup::clockTicksWithoutMessages()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    FactGroup* const clock = vehicle->clockFactGroup();
    Fact* const currentTime = clock->getFact(QStringLiteral("currentTime"));
    QSignalSpy changed(currentTime, &Fact::valueChanged);
    // Two changes are required, so a clock that is set once and then stands still does not pass.
    // The test itself sends nothing after connecting.
    QTRY_VERIFY_WITH_TIMEOUT(changed.count() >= 2, 3000);
    QVERIFY(clock->telemetryAvailable());
    QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"))
                .match(currentTime->rawValue().toString())
                .hasMatch());
    // The short date alone: the time has fields of its own.
    const QString date = clock->getFact(QStringLiteral("currentDate"))->rawValue().toString();
    QVERIFY(!date.isEmpty());
    const QString today = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    // Midnight may pass between the clock's last update and this line, so yesterday's date is
    // accepted too.
    const QString yesterday = QLocale::system().toString(QDate::currentDate().addDays(-1), QLocale::ShortFormat);
    QVERIFY2(date == today || date == yesterday, qPrintable(date));
}

void tst_VehicleFactGroup::qmlReadsFactsByGroupAndName()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    QVERIFY(sendAndSettle(testVehicle, vehicle, gpsRawInt(testVehicle, 3, 100000)));
    QVERIFY(sendAndSettle(testVehicle, vehicle, attitudeMessage(1, 1, 0, 0, 90.4 * degToRad)));

    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("activeVehicle"), vehicle);
    QQmlComponent component(&engine);
    // The bindings reach facts in three ways: as a property of a group, through getFactGroup() and
    // getFact(), and by a dotted name such as "gps.hdop". The heading is read by name and by
    // property, and both must give the same value.
    component.setData(R"(
        import QtQml
        QtObject {
            property var lockText: activeVehicle.gps.lock.enumStringValue
            property var satellites: activeVehicle.getFactGroup("gps").getFact("count").rawValue
            property var headingByName: activeVehicle.getFact("heading").rawValue
            property var headingByProperty: activeVehicle.heading.rawValue
            property var headingUnits: activeVehicle.heading.units
            property var nested: activeVehicle.getFact("gps.hdop").rawValue
            property var groupNames: activeVehicle.factGroupNames
            property var terrainPending: activeVehicle.terrain.blocksPending.rawValue
        })",
        QUrl());
    // The unique_ptr takes over the object that create() leaves to its caller; null means a QML
    // error, and the check below prints its text.
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("lockText").toString(), QStringLiteral("3D Lock"));
    QCOMPARE(object->property("satellites").toInt(), 10);
    QCOMPARE(object->property("headingByName").toDouble(), 90.0);
    QCOMPARE(object->property("headingByProperty").toDouble(), 90.0);
    QCOMPARE(object->property("headingUnits").toString(), QStringLiteral("deg"));
    QCOMPARE(object->property("nested").toDouble(), 1.0);
    QVERIFY(object->property("groupNames").toStringList().contains(QStringLiteral("localPositionSetpoint")));
    QCOMPARE(object->property("terrainPending").toDouble(), 0.0);
}

void tst_VehicleFactGroup::subGroupNames()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    // Compared as a whole list, so the alphabetical order counts, and a group added to the vehicle
    // needs an entry here. There is no battery group, as those are made when the first battery
    // message arrives.
    const QStringList expected { "clock", "distanceSensor", "efi", "escStatus", "estimatorStatus", "generator", "gps",
        "gps2", "hygrometer", "localPosition", "localPositionSetpoint", "rpm", "setpoint", "temperature", "terrain",
        "vibration", "wind" };
    QCOMPARE(vehicle->factGroupNames(), expected);
    // Pins the number of the vehicle's own facts, so adding or removing one means changing this
    // count.
    QCOMPARE(vehicle->factNames().count(), 29);
    QCOMPARE(vehicle->hobbs()->rawValue().toString(), QStringLiteral("0000:00:00"));
    // Without terrain data the height above ground is NaN, not 0, which would read as standing on
    // the ground.
    QVERIFY(std::isnan(vehicle->altitudeAboveTerr()->rawValue().toDouble()));
    QCOMPARE(vehicle->heading()->shortDescription(), QStringLiteral("Heading"));
    QCOMPARE(vehicle->airSpeedSetpoint()->shortDescription(), QString());
}

QTEST_MAIN(tst_VehicleFactGroup)
#include "tst_VehicleFactGroup.moc"
