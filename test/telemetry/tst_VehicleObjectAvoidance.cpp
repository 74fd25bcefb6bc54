// Obstacle distances against a vehicle played by the test: the overlay's grid from OBSTACLE_DISTANCE
// and collision prevention switched through "CP_DIST".

#include "FakeTelemetryServiceVehicle.h"
#include "VehicleObjectAvoidance.h"
#include "msgs/obstacle_distance.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <cmath>
#include <limits>

namespace {

// Packs an OBSTACLE_DISTANCE message with a minimum of 20 and a default maximum of 1000, both in
// centimetres. The message has 72 fixed slots, so a shorter list is filled up with 65535,
// MAVLink's value for an unknown sector, and entries past the 72nd are dropped.
mavlink_message_t obstacles(
    const QList<int>& sectors, uint8_t increment, float incrementF, float angleOffset, uint16_t maxDistance = 1000)
{
    uint16_t distances[72];
    for (int i = 0; i < 72; i++) {
        distances[i] = uint16_t(i < sectors.count() ? sectors.at(i) : 65535);
    }
    mavlink_message_t message {};
    mavlink_pack_obstacle_distance(
        1, 1, 0, &message, 0, 0, distances, increment, 20, maxDistance, incrementF, angleOffset, 0);
    return message;
}

} // namespace

class tst_VehicleObjectAvoidance : public QObject
{
    Q_OBJECT

private slots:
    // The pattern matches any warning that has text. Qt clears this setting after each test
    // function, so it is set again before each one.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("."))); }
    void incrementChoice_data();
    void incrementChoice();
    void sectorsBeyondRangeGiveNoPoint();
    void yawSetpointTurnsTheGrid();
    void collisionPreventionThroughTheParameter();
};

void tst_VehicleObjectAvoidance::incrementChoice_data()
{
    QTest::addColumn<float>("incrementF");
    QTest::addColumn<double>("increment");
    // The integer increment sent is 5 in each row, so 2.5 can come only from the float field,
    // while zero and NaN must fall back to 5.
    QTest::newRow("float given") << 2.5f << 2.5;
    QTest::newRow("float zero") << 0.0f << 5.0;
    QTest::newRow("float not a number") << std::numeric_limits<float>::quiet_NaN() << 5.0;
}

void tst_VehicleObjectAvoidance::incrementChoice()
{
    QFETCH(float, incrementF);
    QFETCH(double, increment);
    FakeTelemetryServiceVehicle vehicle;
    VehicleObjectAvoidance avoidance(vehicle);
    QVERIFY(!avoidance.available());
    QSignalSpy changed(&avoidance, &VehicleObjectAvoidance::objectAvoidanceChanged);
    QVERIFY(vehicle.feed(obstacles({ 500 }, 5, incrementF, 0)));
    // One message gives one signal, even though it carries ranges, increment and distances
    // together.
    QCOMPARE(changed.count(), 1);
    QVERIFY(avoidance.available());
    QCOMPARE(avoidance.increment(), increment);
    QCOMPARE(avoidance.distances().count(), 72);
    QCOMPARE(avoidance.minDistance(), 20);
    QCOMPARE(avoidance.maxDistance(), 1000);
}

void tst_VehicleObjectAvoidance::sectorsBeyondRangeGiveNoPoint()
{
    FakeTelemetryServiceVehicle vehicle;
    VehicleObjectAvoidance avoidance(vehicle);
    // With a maximum of 1000, sector 0 gives 500 / 1000 = 0.5 and sector 4 gives 250 / 1000 =
    // 0.25. A distance equal to the maximum gives no point either, so two points remain.
    vehicle.feed(obstacles({ 500, 1000, 1200, 65535, 250 }, 5, 0, 0));
    QCOMPARE(avoidance.gridSize(), 2);
    QCOMPARE(avoidance.distance(0), 0.5);
    // Points are numbered without gaps: index 1 is sector 4, not sector 1.
    QCOMPARE(avoidance.distance(1), 0.25);
    // An index past the last point gives zero or a default point instead of reading outside the
    // grid.
    QCOMPARE(avoidance.distance(2), 0.0);
    QCOMPARE(avoidance.grid(5), QPointF());
}

void tst_VehicleObjectAvoidance::yawSetpointTurnsTheGrid()
{
    FakeTelemetryServiceVehicle vehicle;
    vehicle.yaw = 90;
    VehicleObjectAvoidance avoidance(vehicle);
    vehicle.feed(obstacles({ 500 }, 5, 0, 0));
    QCOMPARE(avoidance.gridSize(), 1);
    // Sector 0 at 270 degrees: (cos 270, sin 270) times half the range.
    QVERIFY(std::abs(avoidance.grid(0).x()) < 1e-9);
    // Sin 270 is -1, so y is -0.5. A tolerance is used because the cosine and sine of a converted
    // angle are rarely exact.
    QVERIFY(std::abs(avoidance.grid(0).y() + 0.5) < 1e-9);
}

void tst_VehicleObjectAvoidance::collisionPreventionThroughTheParameter()
{
    FakeTelemetryServiceVehicle vehicle;
    VehicleObjectAvoidance avoidance(vehicle);
    QSignalSpy changed(&avoidance, &VehicleObjectAvoidance::objectAvoidanceChanged);
    // The vehicle has no CP_DIST yet, so start and stop must neither enable anything nor signal.
    avoidance.start(5);
    avoidance.stop();
    QVERIFY(!avoidance.enabled());
    QCOMPARE(changed.count(), 0);

    // The parameter now exists with -1, which counts as switched off.
    vehicle.parameters.insert(QStringLiteral("CP_DIST"), -1);
    QVERIFY(!avoidance.enabled());
    avoidance.start(5);
    QCOMPARE(vehicle.parameters.value(QStringLiteral("CP_DIST")).toInt(), 5);
    QVERIFY(avoidance.enabled());
    avoidance.stop();
    QCOMPARE(vehicle.parameters.value(QStringLiteral("CP_DIST")).toInt(), -1);
    QVERIFY(!avoidance.enabled());
    // The two signals belong to the start and stop made while the parameter existed.
    QCOMPARE(changed.count(), 2);
}

QTEST_GUILESS_MAIN(tst_VehicleObjectAvoidance)
#include "tst_VehicleObjectAvoidance.moc"
