// The vehicle's altitude above terrain against a scripted vehicle over UDP: positions from
// GLOBAL_POSITION_INT ask the terrain height (answered here by the test through the query's own
// answer), the answer gives AMSL minus the height, a failure keeps the value, the interval and the
// 2 m / 0.5 m rule hold questions back and a question overtaken by a newer one is ignored.

#include "TelemetryTestFixture.h"
#include "TerrainAtCoordinateQuery.h"
#include "VehicleTerrainAltitude.h"
#include "msgs/global_position_int.h"

#include <QtCore/QPointer>
#include <QtTest/QtTest>

#include <cmath>

using namespace TelemetryTest;

namespace {

const QGeoCoordinate origin(47.3977420, 8.5455940);

// Converts degrees to units of 1e-7 and metres to millimetres, so 520 m is sent as 520000.
// Rounding matters, because a product that falls just below a whole number would otherwise lose
// one unit.
mavlink_message_t positionMessage(const TestVehicle& v, const QGeoCoordinate& coordinate, double amsl, double relative)
{
    return pack(v, mavlink_pack_global_position_int, uint32_t(0), int32_t(std::lround(coordinate.latitude() * 1e7)),
        int32_t(std::lround(coordinate.longitude() * 1e7)), int32_t(std::lround(amsl * 1000)),
        int32_t(std::lround(relative * 1000)), int16_t(0), int16_t(0), int16_t(0), uint16_t(0));
}

// The questions the vehicle asked, answered by the test.
struct Questions {
    // Both lists grow by one with each question, so the same index in each belongs to the same
    // question.
    QList<QGeoCoordinate> coordinates;
    // The queries delete themselves after answering. QPointer then turns null, which lets a test
    // see the deletion without touching a dead object.
    QList<QPointer<TerrainAtCoordinateQuery>> queries;

    // The returned function writes into this object through the captured pointer, so a copy of
    // Questions would not receive later questions.
    VehicleTerrainAltitude::QueryFactory factory()
    {
        return [this](const QGeoCoordinate& coordinate) {
            auto* const query = new TerrainAtCoordinateQuery(true /* autoDelete */);
            coordinates.append(coordinate);
            queries.append(query);
            return query;
        };
    }
};

} // namespace

// Each test connects a scripted vehicle, replaces the way terrain questions are made, sends
// positions and answers the recorded queries by hand. The test therefore decides when an answer
// arrives and in which order.
class tst_VehicleTerrainAltitude : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void answerGivesHeightAboveTerrain();
    void questionsHeldBack_data();
    void questionsHeldBack();
    void overtakenQuestionIgnored();

private:
    Vehicle* _connect(TestVehicle& testVehicle, VehicleTest::Links& links, Questions& questions, int intervalMs);

    MultiVehicleManager* _manager = nullptr;
    std::unique_ptr<VehicleTestBackend> _backend;
};

void tst_VehicleTerrainAltitude::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("TalvenkoTerrainAltitudeTest"));
    _manager = MultiVehicleManager::instance();
    _manager->setGcsHeartBeatEnabled(false);
}

void tst_VehicleTerrainAltitude::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _backend = std::make_unique<VehicleTestBackend>();
}

void tst_VehicleTerrainAltitude::cleanup()
{
    QCOMPARE(_manager->vehicleCount(), 0);
    _backend.reset();
}

// Gives null when the vehicle does not connect or has no terrain altitude child, so callers must
// check the result. The factory and interval are set before the test sends its first position, so
// the questions that follow land in the given object.
Vehicle* tst_VehicleTerrainAltitude::_connect(
    TestVehicle& testVehicle, VehicleTest::Links& links, Questions& questions, int intervalMs)
{
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    auto* const terrain = vehicle ? vehicle->findChild<VehicleTerrainAltitude*>() : nullptr;
    if (!terrain) {
        return nullptr;
    }
    terrain->setQueryFactory(questions.factory());
    terrain->setMinimumQueryIntervalMs(intervalMs);
    return vehicle;
}

void tst_VehicleTerrainAltitude::answerGivesHeightAboveTerrain()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Questions questions;
    // An interval of 0 leaves only the distance and height rule to hold questions back.
    Vehicle* const vehicle = _connect(testVehicle, links, questions, 0);
    QVERIFY(vehicle);
    // Until the first answer arrives the altitude is not a number, rather than zero.
    QVERIFY(std::isnan(vehicle->altitudeAboveTerr()->rawValue().toDouble()));

    QVERIFY(sendAndSettle(testVehicle, vehicle, positionMessage(testVehicle, origin, 520, 40)));
    QCOMPARE(questions.coordinates.count(), 1);
    // One unit of 1e-7 degree is about 1 cm on the ground, so the coordinate cannot come back
    // exactly and 5 cm is allowed.
    QVERIFY(questions.coordinates.first().distanceTo(origin) < 0.05);
    questions.queries.first()->signalTerrainData(true, { 487.5 });
    // 520 m AMSL minus 487.5 m of terrain is 32.5 m. The relative altitude of 40 m plays no part.
    QCOMPARE(vehicle->altitudeAboveTerr()->rawValue().toDouble(), 32.5);
    // The query goes once it answered.
    QTRY_VERIFY(!questions.queries.first());

    // A failure keeps the last height.
    QVERIFY(sendAndSettle(
        testVehicle, vehicle, positionMessage(testVehicle, origin.atDistanceAndAzimuth(10, 90), 530, 50)));
    QCOMPARE(questions.coordinates.count(), 2);
    questions.queries.last()->signalTerrainData(false, {});
    // The vehicle is now at 530 m, yet the value stays at 32.5. It is not worked out again from
    // the old terrain height, which would give 42.5.
    QCOMPARE(vehicle->altitudeAboveTerr()->rawValue().toDouble(), 32.5);
}

void tst_VehicleTerrainAltitude::questionsHeldBack_data()
{
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<double>("moveMetres");
    QTest::addColumn<double>("climbMetres");
    QTest::addColumn<int>("questions");

    // The expected number includes the question for the first position, so 1 means that the second
    // position asked nothing. Here both changes stay below their limits of 2 m and 0.5 m.
    QTest::newRow("1.5 m and 0.3 m: not asked again") << 0 << 1.5 << 0.3 << 1;
    QTest::newRow("2.5 m: asked again") << 0 << 2.5 << 0.0 << 2;
    QTest::newRow("0.6 m climb in place: asked again") << 0 << 0.0 << 0.6 << 2;
    // A move of 100 m and a climb of 10 m pass both limits, so only the interval of 60 seconds can
    // hold this question back.
    QTest::newRow("within the interval: not asked again") << 60000 << 100.0 << 10.0 << 1;
}

void tst_VehicleTerrainAltitude::questionsHeldBack()
{
    QFETCH(int, intervalMs);
    QFETCH(double, moveMetres);
    QFETCH(double, climbMetres);
    QFETCH(int, questions);

    TestVehicle testVehicle;
    VehicleTest::Links links;
    Questions asked;
    Vehicle* const vehicle = _connect(testVehicle, links, asked, intervalMs);
    QVERIFY(vehicle);
    QVERIFY(sendAndSettle(testVehicle, vehicle, positionMessage(testVehicle, origin, 520, 40)));
    // The first question is answered before the next position, so no open question affects the
    // count.
    asked.queries.first()->signalTerrainData(true, { 480 });
    // The position moves the vehicle only when it changes: a climb alone is given a hair of a move.
    const QGeoCoordinate next = origin.atDistanceAndAzimuth(std::max(moveMetres, 0.05), 0);
    // The climb is added to both altitudes, as in a real climb over level ground. The smallest
    // move of 5 cm survives the rounding to 1e-7 degree and stays far below the 2 m limit.
    QVERIFY(
        sendAndSettle(testVehicle, vehicle, positionMessage(testVehicle, next, 520 + climbMetres, 40 + climbMetres)));
    QCOMPARE(asked.coordinates.count(), questions);
}

void tst_VehicleTerrainAltitude::overtakenQuestionIgnored()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Questions questions;
    Vehicle* const vehicle = _connect(testVehicle, links, questions, 0);
    QVERIFY(vehicle);
    QVERIFY(sendAndSettle(testVehicle, vehicle, positionMessage(testVehicle, origin, 520, 40)));
    QVERIFY(
        sendAndSettle(testVehicle, vehicle, positionMessage(testVehicle, origin.atDistanceAndAzimuth(30, 0), 525, 45)));
    // The first question is still open, and that does not stop the second from being asked.
    QCOMPARE(questions.coordinates.count(), 2);
    // This late answer belongs to the older position. If it were used, the altitude would become a
    // number, such as 525 - 400 = 125, instead of staying NaN.
    questions.queries.first()->signalTerrainData(true, { 400 });
    QVERIFY(std::isnan(vehicle->altitudeAboveTerr()->rawValue().toDouble()));
    questions.queries.last()->signalTerrainData(true, { 500 });
    // Only the newest question counts: 525 - 500 = 25 m.
    QCOMPARE(vehicle->altitudeAboveTerr()->rawValue().toDouble(), 25.0);
}

QTEST_MAIN(tst_VehicleTerrainAltitude)
#include "tst_VehicleTerrainAltitude.moc"
