// Setting home by terrain against a scripted vehicle over UDP: the terrain height under the chosen
// coordinate, answered by a terrain back end of the test's own behind a real batch manager, goes out
// in MAV_CMD_DO_SET_HOME; a height outside -500 m to 10000 m sends nothing; a failed answer tells
// the operator and sends nothing; an invalid coordinate asks nothing; a newer coordinate drops the
// answer for an older one.

#include "TerrainAtCoordinateBatchManager.h"
#include "TerrainAtCoordinateQuery.h"
#include "TerrainQueryInterface.h"
#include "VehicleSetHomeByTerrain.h"
#include "VehicleTestFixture.h"

#include "mavlink_enums.h"

#include <QtTest/QtTest>

#include <cmath>
#include <limits>

namespace {

// Kept short because each question waits for the batch timer before it reaches the back end.
constexpr int testBatchIntervalMs = 10;
const QGeoCoordinate chosenHome(47.3977420, 8.5455940);

// Records each batch of coordinates and answers when the test says.
class TerrainBackEnd : public TerrainQueryInterface
{
public:
    void requestCoordinateHeights(const QList<QGeoCoordinate>& coordinates) override
    {
        // Nothing is emitted here, so the question stays open until the test calls answer(). That
        // lets a test act while an answer is still due.
        _queryMode = QueryModeCoordinates;
        batches.append(coordinates);
    }

    // The tests pass one height for a batch of one coordinate, and an empty list together with a
    // failure.
    void answer(bool success, const QList<double>& heights) { emit coordinateHeightsReceived(success, heights); }

    QList<QList<QGeoCoordinate>> batches;
};

} // namespace

// The path under test runs from doSetHome() through the query factory and the batch manager to
// TerrainBackEnd, and back from answer() to a command that the test vehicle logs. Each test holds
// the vehicle and its links as locals; the terrain side is rebuilt by init().
class tst_VehicleSetHomeByTerrain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void terrainHeightGoesOut_data();
    void terrainHeightGoesOut();
    void failedAnswerTellsOperator();
    void invalidCoordinateAsksNothing();
    void newerCoordinateDropsOlder();

private:
    // Returns null when the vehicle does not connect or has no VehicleSetHomeByTerrain, so one
    // QVERIFY in the test covers both.
    Vehicle* _connect(TestVehicle& testVehicle, VehicleTest::Links& links);
    // Once a marker command arrived, nothing sent before it is still on its way.
    bool _settleCommands(TestVehicle& testVehicle, Vehicle* vehicle);

    MultiVehicleManager* _manager = nullptr;
    std::unique_ptr<VehicleTestBackend> _backend;
    TerrainBackEnd* _terrain = nullptr; // child of the batch manager
    int _questions = 0; // terrain questions the vehicle asked
    std::unique_ptr<TerrainAtCoordinateBatchManager> _batches;
};

void tst_VehicleSetHomeByTerrain::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("TalvenkoSetHomeByTerrainTest"));
    _manager = MultiVehicleManager::instance();
    _manager->setGcsHeartBeatEnabled(false);
}

void tst_VehicleSetHomeByTerrain::init()
{
    _backend = std::make_unique<VehicleTestBackend>();
    // Created without a parent and handed to the batch manager, which owns it from then on. The
    // raw pointer is valid only until cleanup() resets _batches.
    _terrain = new TerrainBackEnd;
    _batches = std::make_unique<TerrainAtCoordinateBatchManager>(_terrain);
    _batches->setBatchInterval(testBatchIntervalMs);
    _questions = 0;
}

void tst_VehicleSetHomeByTerrain::cleanup()
{
    // The vehicle's query factory uses _batches, so no vehicle may be left when the manager goes.
    // The test's own locals are already destroyed at this point.
    QCOMPARE(_manager->vehicleCount(), 0);
    _batches.reset();
    // Runs the pending deleteLater() calls now, while the back end still exists, instead of
    // letting them slip into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    _backend.reset();
}

Vehicle* tst_VehicleSetHomeByTerrain::_connect(TestVehicle& testVehicle, VehicleTest::Links& links)
{
    Vehicle* const vehicle = VehicleTest::linkVehicle(testVehicle, links, MAV_AUTOPILOT_ARDUPILOTMEGA);
    auto* const setHome = vehicle ? vehicle->findChild<VehicleSetHomeByTerrain*>() : nullptr;
    if (!setHome) {
        return nullptr;
    }
    // Replaces the source of terrain queries, so that questions go to this test's batch manager.
    // The counter rises once for each call of the factory, whether or not a batch goes out later.
    setHome->setQueryFactory([this](const QGeoCoordinate& coordinate) {
        _questions++;
        // The query deletes itself when done, so neither the lambda nor the test keeps it for
        // deletion.
        auto* const query = new TerrainAtCoordinateQuery(true /* autoDelete */);
        _batches->addQuery(query, { coordinate });
        return query;
    });
    // Drops what was logged while connecting. The tests rely on this when they count commands and
    // when they take received().first() as the set-home command.
    testVehicle.commands().reset();
    return vehicle;
}

bool tst_VehicleSetHomeByTerrain::_settleCommands(TestVehicle& testVehicle, Vehicle* vehicle)
{
    vehicle->sendCommandLong(vehicle->defaultComponentId(), MAV_CMD_DO_SET_PARAMETER, false, 1.0f);
    // Good for one call after each reset of the log: the marker's count would still be 1 at a
    // second call, which would return at once and prove nothing.
    return QTest::qWaitFor(
        [&] { return testVehicle.commands().receivedCount(MAV_CMD_DO_SET_PARAMETER) == 1; }, 3000);
}

void tst_VehicleSetHomeByTerrain::terrainHeightGoesOut_data()
{
    QTest::addColumn<double>("height");
    QTest::addColumn<bool>("sent");

    QTest::newRow("valley floor") << 412.5 << true;
    QTest::newRow("below sea level") << -120.0 << true;
    // Both limits belong to the accepted range: -500 and 10000 are sent, while half a metre beyond
    // either is not.
    QTest::newRow("lowest believed") << -500.0 << true;
    QTest::newRow("highest believed") << 10000.0 << true;
    QTest::newRow("too low") << -500.5 << false;
    QTest::newRow("too high") << 10000.5 << false;
    // NaN compares false with both limits, so a check that only asks for too low or too high would
    // let it pass.
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << false;
}

void tst_VehicleSetHomeByTerrain::terrainHeightGoesOut()
{
    QFETCH(double, height);
    QFETCH(bool, sent);

    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    vehicle->doSetHome(chosenHome);
    // The question sits in the batch manager until its timer fires, so the batch does not appear
    // at once.
    QTRY_COMPARE(_terrain->batches.count(), 1);
    QCOMPARE(_terrain->batches.first(), QList<QGeoCoordinate>({ chosenHome }));
    _terrain->answer(true, { height });

    if (!sent) {
        QVERIFY(_settleCommands(testVehicle, vehicle));
        // That a command is missing shows only after the marker has arrived; checked earlier, the
        // count could be 0 because the command was still under way.
        QCOMPARE(testVehicle.commands().receivedCount(MAV_CMD_DO_SET_HOME), 0);
        // An unusable height is dropped without a word to the operator, unlike a failed terrain
        // answer.
        QVERIFY(_backend->messages.isEmpty());
        return;
    }
    QTRY_COMPARE(testVehicle.commands().receivedCount(MAV_CMD_DO_SET_HOME), 1);
    // A reference into the log, so it is read to the end before the marker below adds another
    // entry.
    const TestVehicleCommands::Command& command = testVehicle.commands().received().first();
    // Pins the number that goes over the wire, apart from the name of the constant.
    QCOMPARE(int(command.command), 179);
    // Sent as COMMAND_LONG, whose parameters are floats. At latitude 47 a float moves in steps of
    // about 0.000004 degrees, roughly 0.4 m, so the expected values are cast to float as well.
    QVERIFY(!command.commandInt);
    QCOMPARE(int(command.targetComponent), vehicle->defaultComponentId());
    // In MAVLink, 0 here means that the position given in the command is used, not the vehicle's
    // current one.
    QCOMPARE(command.params[0], 0.0f);
    QCOMPARE(command.params[1], 0.0f);
    QCOMPARE(command.params[2], 0.0f);
    QVERIFY(std::isnan(command.params[3]));
    QCOMPARE(command.params[4], float(chosenHome.latitude()));
    QCOMPARE(command.params[5], float(chosenHome.longitude()));
    QCOMPARE(command.params[6], float(height));
    // Accepted by the vehicle: nothing for the operator.
    QVERIFY(_settleCommands(testVehicle, vehicle));
    QVERIFY(_backend->messages.isEmpty());
}

void tst_VehicleSetHomeByTerrain::failedAnswerTellsOperator()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    vehicle->doSetHome(chosenHome);
    QTRY_COMPARE(_terrain->batches.count(), 1);
    _terrain->answer(false, {});
    QTRY_COMPARE(_backend->messages.count(), 1);
    QCOMPARE(_backend->messages.first(),
        QStringLiteral("Set Home failed, terrain data not available for selected coordinate"));
    QVERIFY(_settleCommands(testVehicle, vehicle));
    QCOMPARE(testVehicle.commands().receivedCount(MAV_CMD_DO_SET_HOME), 0);
}

void tst_VehicleSetHomeByTerrain::invalidCoordinateAsksNothing()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    // A default-constructed QGeoCoordinate has no latitude or longitude and is therefore invalid.
    vehicle->doSetHome(QGeoCoordinate());
    QCOMPARE(_questions, 0);
    QVERIFY(_settleCommands(testVehicle, vehicle));
    QCOMPARE(testVehicle.commands().receivedCount(MAV_CMD_DO_SET_HOME), 0);
}

void tst_VehicleSetHomeByTerrain::newerCoordinateDropsOlder()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    const QGeoCoordinate secondHome = chosenHome.atDistanceAndAzimuth(300, 45);
    vehicle->doSetHome(chosenHome);
    // The first question must have left in its own batch before the second is asked; otherwise
    // both could share one batch.
    QTRY_COMPARE(_terrain->batches.count(), 1);
    vehicle->doSetHome(secondHome);
    // The first answer comes while the second question waits behind it: it goes nowhere.
    _terrain->answer(true, { 400.0 });
    QTRY_COMPARE(_terrain->batches.count(), 2);
    QCOMPARE(_terrain->batches.last(), QList<QGeoCoordinate>({ secondHome }));
    _terrain->answer(true, { 450.0 });
    QTRY_COMPARE(testVehicle.commands().receivedCount(MAV_CMD_DO_SET_HOME), 1);
    // The count is taken again after the marker, so a late command carrying the older height of
    // 400 would show up as a second one.
    QVERIFY(_settleCommands(testVehicle, vehicle));
    QCOMPARE(testVehicle.commands().receivedCount(MAV_CMD_DO_SET_HOME), 1);
    const TestVehicleCommands::Command& command = testVehicle.commands().received().first();
    QCOMPARE(command.params[4], float(secondHome.latitude()));
    QCOMPARE(command.params[5], float(secondHome.longitude()));
    QCOMPARE(command.params[6], 450.0f);
}

QTEST_MAIN(tst_VehicleSetHomeByTerrain)
#include "tst_VehicleSetHomeByTerrain.moc"
