// Two vehicles on two links in one process, each with its own interfaces: the parameters, commands
// and FTP transfers of one never reach the other, in either direction.

#include "FTPManager.h"
#include "Fact.h"
#include "ParameterManager.h"
#include "TestVehicleCommands.h"
#include "TestVehicleFtp.h"
#include "TestVehicleParameters.h"
#include "Vehicle.h"
#include "VehicleCommandQueue.h"
#include "VehicleCommandRequest.h"
#include "VehicleTestFixture.h"
#include "mavlink_enums.h"
#include "msgs/command_int.h"
#include "msgs/command_long.h"
#include "msgs/file_transfer_protocol.h"
#include "msgs/param_request_list.h"
#include "msgs/param_set.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// Each test connects both vehicles, acts on one of them and checks two things: that the action
// worked there, and that the other test vehicle received nothing and the other Vehicle changed
// nothing. The TestVehicle objects play the remote side and count what reaches them; the Vehicle
// objects are the ground station's view of them.
class tst_TwoVehicles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void parametersStayWithTheirVehicle();
    void commandsStayWithTheirVehicle();
    void ftpStaysWithItsVehicle();

private:
    // Starts both test vehicles (system ids 1 and 2), each on a link of its own, and waits for both
    // Vehicles; false when one did not come.
    bool _connectBoth();

    // These four are made in init() and released in cleanup(), so no state passes from one test to
    // the next.
    std::unique_ptr<VehicleTestBackend> _backend;
    std::unique_ptr<VehicleTest::Links> _links;
    std::unique_ptr<TestVehicle> _testA;
    std::unique_ptr<TestVehicle> _testB;
    // Not owned here: looked up from the MultiVehicleManager by _connectBoth() and null until it
    // has succeeded that far.
    Vehicle* _a = nullptr;
    Vehicle* _b = nullptr;
};

void tst_TwoVehicles::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("TalvenkoTwoVehiclesTest"));
    MultiVehicleManager::instance()->setGcsHeartBeatEnabled(false);
    // Lets QSignalSpy store signal arguments of this type.
    qRegisterMetaType<Vehicle*>("Vehicle*");
    ParameterManager::Timing timing;
    timing.initialRequestMsecs = 400;
    timing.waitMsecs = 200;
    // Set as a default before any vehicle is connected, so that the parameter managers created
    // later start with the short times.
    ParameterManager::setDefaultTiming(timing);
}

void tst_TwoVehicles::init()
{
    // The pattern matches any warning that is not empty, so an unexpected one fails the test.
    // Placed in init(), it applies to every test function.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _backend = std::make_unique<VehicleTestBackend>();
    _links = std::make_unique<VehicleTest::Links>();
    _testA = std::make_unique<TestVehicle>();
    _testB = std::make_unique<TestVehicle>();
    _testB->setSystemId(2);
}

void tst_TwoVehicles::cleanup()
{
    // The links go first, while the test vehicles they connect still exist, and the backend, made
    // first, goes last. This also runs after a failed test.
    _links.reset();
    _testA.reset();
    _testB.reset();
    _backend.reset();
    _a = nullptr;
    _b = nullptr;
}

bool tst_TwoVehicles::_connectBoth()
{
    MultiVehicleManager* const manager = MultiVehicleManager::instance();
    // The spy has to exist before the first heartbeat is sent, or an early vehicleAdded would be
    // missed.
    QSignalSpy added(manager, &MultiVehicleManager::vehicleAdded);
    for (TestVehicle* testVehicle : { _testA.get(), _testB.get() }) {
        if (!testVehicle->start()) {
            return false;
        }
        _links->connect(*testVehicle, QStringLiteral("Link %1").arg(testVehicle->systemId()));
        testVehicle->sendHeartbeat();
    }
    // Asks for exactly two vehicles within a shared limit of three seconds.
    if (!QTest::qWaitFor([&added] { return added.count() == 2; }, 3000)) {
        return false;
    }
    _a = manager->getVehicleById(1);
    _b = manager->getVehicleById(2);
    // Forgets the traffic of connecting, so that the tests can compare received counts with 0 and
    // 1 directly.
    _testA->clearReceived();
    _testB->clearReceived();
    return _a && _b && _a != _b;
}

void tst_TwoVehicles::parametersStayWithTheirVehicle()
{
    // The same name with a different value on each, and one name each of its own.
    _testA->parameters().set(QStringLiteral("SHARED"), 1.0f);
    _testA->parameters().set(QStringLiteral("ONLY_A"), 10.0f);
    _testB->parameters().set(QStringLiteral("SHARED"), 2.0f);
    _testB->parameters().set(QStringLiteral("ONLY_B"), 20.0f);
    QVERIFY(_connectBoth());
    ParameterManager* const paramsA = _a->parameterManager();
    ParameterManager* const paramsB = _b->parameterManager();

    // A is loaded alone first. If B's manager listened to A's link, it would now have components
    // or be ready.
    QSignalSpy readyA(paramsA, &ParameterManager::parametersReadyChanged);
    paramsA->refreshallParameters();
    QVERIFY(readyA.wait(3000));
    QCOMPARE(_testA->receivedCount(MAVLINK_MSG_ID_PARAM_REQUEST_LIST), 1);
    QCOMPARE(_testB->receivedCount(MAVLINK_MSG_ID_PARAM_REQUEST_LIST), 0);
    QCOMPARE(paramsA->parameterNames(1), QStringList({ "ONLY_A", "SHARED" }));
    QVERIFY(!paramsB->parametersReady());
    QVERIFY(paramsB->componentIds().isEmpty());

    QSignalSpy readyB(paramsB, &ParameterManager::parametersReadyChanged);
    paramsB->refreshallParameters();
    QVERIFY(readyB.wait(3000));
    // Still 1: the request made for B did not reach A as well.
    QCOMPARE(_testA->receivedCount(MAVLINK_MSG_ID_PARAM_REQUEST_LIST), 1);
    QCOMPARE(paramsB->parameterNames(1), QStringList({ "ONLY_B", "SHARED" }));
    QCOMPARE(paramsA->getParameter(1, QStringLiteral("SHARED"))->rawValue().toFloat(), 1.0f);
    QCOMPARE(paramsB->getParameter(1, QStringLiteral("SHARED"))->rawValue().toFloat(), 2.0f);

    // A write on one goes to its vehicle only, and its echo changes nothing on the other.
    _testA->clearReceived();
    _testB->clearReceived();
    // The spy is made before the write, since waiting for pendingWrites() to be false could
    // succeed before the write has begun. Asking for a signal as well shows that it was pending
    // and then ended.
    QSignalSpy pendingA(paramsA, &ParameterManager::pendingWritesChanged);
    paramsA->getParameter(1, QStringLiteral("SHARED"))->setRawValue(5.0f);
    QTRY_VERIFY_WITH_TIMEOUT(!pendingA.isEmpty() && !paramsA->pendingWrites(), 3000);
    QCOMPARE(_testA->receivedCount(MAVLINK_MSG_ID_PARAM_SET), 1);
    QCOMPARE(_testB->receivedCount(MAVLINK_MSG_ID_PARAM_SET), 0);
    // Both have a SHARED in component 1, so an echo matched by name and component alone would turn
    // this 2 into 5.
    QCOMPARE(paramsB->getParameter(1, QStringLiteral("SHARED"))->rawValue().toFloat(), 2.0f);
    QVERIFY(!paramsB->pendingWrites());
}

void tst_TwoVehicles::commandsStayWithTheirVehicle()
{
    QVERIFY(_connectBoth());
    VehicleCommandQueue::Timing timing;
    timing.checkIntervalMs = 20;
    // Keeps the unanswered command short, well inside the three seconds allowed for its ending.
    timing.ackTimeoutMs = 150;
    _a->commandQueue()->setTiming(timing);
    _b->commandQueue()->setTiming(timing);
    // A never answers; B sends an acknowledgement of the same command to the ground station while
    // A's is waiting, which must not end A's.
    _testA->commands().ignore(MAV_CMD_DO_SET_HOME);
    QSignalSpy resultsB(_b, &Vehicle::mavCommandResult);

    QList<VehicleCommandResult> endingsA;
    VehicleCommandRequest request;
    request.command = MAV_CMD_DO_SET_HOME;
    request.component = MAV_COMP_ID_AUTOPILOT1;
    request.param1 = 1;
    request.context = this;
    request.resultHandler = [&endingsA](const VehicleCommandResult& result) { endingsA.append(result); };
    _a->sendCommandRequest(request);
    // The command must have arrived at A before B sends its acknowledgement, so that an entry for
    // the same command is really waiting when it comes.
    QTRY_COMPARE_WITH_TIMEOUT(_testA->commands().receivedCount(MAV_CMD_DO_SET_HOME), 1, 2000);
    // Command, component and target are what A's own answer would carry; just the sending system
    // and its link tell the two apart.
    _testB->commands().sendAckAs(
        MAV_COMP_ID_AUTOPILOT1, MAV_CMD_DO_SET_HOME, MAV_RESULT_ACCEPTED, 255, MAV_COMP_ID_MISSIONPLANNER);

    QTRY_COMPARE_WITH_TIMEOUT(endingsA.count(), 1, 3000);
    // No response, and not the accepted result B sent, shows that the acknowledgement was not
    // credited to A.
    QCOMPARE(endingsA.first().failureCode, int(Vehicle::FailureCodeNoResponse));
    QCOMPARE(_testB->commands().receivedCount(MAV_CMD_DO_SET_HOME), 0);
    // Checks both message forms, so that a command of another number or encoding would be noticed
    // too.
    QCOMPARE(_testB->receivedCount(MAVLINK_MSG_ID_COMMAND_LONG), 0);
    QCOMPARE(_testB->receivedCount(MAVLINK_MSG_ID_COMMAND_INT), 0);

    // B's own command is answered by B and heard by B alone.
    VehicleCommandRequest requestB = request;
    QList<VehicleCommandResult> endingsB;
    // The copy keeps the command and its parameters but needs its own handler, or B's ending would
    // be added to A's list.
    requestB.resultHandler = [&endingsB](const VehicleCommandResult& result) { endingsB.append(result); };
    // Taken as a baseline because A has already received its own command; it must not grow while
    // B's runs.
    const int sentToA = _testA->commands().received().count();
    _b->sendCommandRequest(requestB);
    QTRY_COMPARE_WITH_TIMEOUT(endingsB.count(), 1, 3000);
    QCOMPARE(endingsB.first().result, int(MAV_RESULT_ACCEPTED));
    QCOMPARE(endingsB.first().failureCode, int(Vehicle::FailureCodeAckResult));
    QCOMPARE(_testA->commands().received().count(), sentToA);
    QCOMPARE(endingsA.count(), 1);
    // Covers the whole test: neither the acknowledgement nobody on B waited for nor the command
    // with its own handler raised the signal.
    QVERIFY(resultsB.isEmpty());
}

void tst_TwoVehicles::ftpStaysWithItsVehicle()
{
    // The same path on both vehicles, with different contents.
    _testA->ftp().setFile(QStringLiteral("/fs/data.bin"), QByteArray(600, 'A'));
    _testB->ftp().setFile(QStringLiteral("/fs/data.bin"), QByteArray(600, 'B'));
    QVERIFY(_connectBoth());
    // Removed with its contents at the end of the test; file is declared later and therefore
    // closed before that.
    QTemporaryDir dir;
    QSignalSpy completeA(_a->ftpManager(), &FTPManager::downloadComplete);
    QSignalSpy completeB(_b->ftpManager(), &FTPManager::downloadComplete);

    QVERIFY(_a->ftpManager()->download(MAV_COMP_ID_AUTOPILOT1, QStringLiteral("/fs/data.bin"), dir.path()));
    QVERIFY(completeA.wait(3000));
    // The second argument is the error text, empty on success; the first is the path of the local
    // file.
    QCOMPARE(completeA.first().at(1).toString(), QString());
    QFile file(completeA.first().at(0).toString());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray(600, 'A'));
    // Shows that the counter does see FTP traffic, which gives the zero for B its meaning.
    QVERIFY(_testA->receivedCount(MAVLINK_MSG_ID_FILE_TRANSFER_PROTOCOL) > 0);
    QCOMPARE(_testB->receivedCount(MAVLINK_MSG_ID_FILE_TRANSFER_PROTOCOL), 0);
    QVERIFY(completeB.isEmpty());
}

QTEST_GUILESS_MAIN(tst_TwoVehicles)
#include "tst_TwoVehicles.moc"
