// The vehicle's command queue against the scripted test vehicle over UDP: what goes on the wire and
// when, refusals, acknowledgements (IN_PROGRESS, other components, other ground stations), the
// encodings of COMMAND_INT and COMMAND_LONG, and that every requester hears exactly once.
// The queue's clock is shortened; the schedule is checked against it.

#include "MultiVehicleManager.h"
#include "Vehicle.h"
#include "VehicleCommandQueue.h"
#include "VehicleCommandRequest.h"
#include "VehicleTestFixture.h"
#include "msgs/command_ack.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>
#include <limits>

namespace {

// Each test connects a scripted vehicle with _connect, which shortens the new queue's timing, then
// sends commands and compares what the vehicle received with what the requester was told. Results
// arrive by one of two ways: a request with a handler reports to its Recorder, one without reports
// through the mavCommandResult signal, with messages collected by the backend. The scripted answer
// (ignore, setResult or setHandler) has to be in place before the command is sent. Most waits poll
// with the event loop running, because commands and acknowledgements travel over UDP, whereas
// refusals are checked without any wait.
constexpr int checkMs = 50;
// Six check intervals long. The queue sees an expired timeout only at its next check, so a
// reaction is due between 300 and about 350 ms.
constexpr int ackTimeoutMs = 300;
// Must stay well above twice the normal timeout, 600 ms, because the high-latency row expects
// silence for that long.
constexpr int highLatencyAckTimeoutMs = 1200;

constexpr uint16_t cmdArm = 400; // MAV_CMD_COMPONENT_ARM_DISARM, one try
constexpr uint16_t cmdRequestMessage = 512; // three tries
constexpr uint16_t cmdMotorTest = 209;
constexpr uint16_t cmdAutotune = 212;

// A copy of what a handler was told, kept so that tests can compare it after the call. The failure
// code of -1 marks an entry that carries none, as in progress reports.
struct Outcome {
    int compId = 0;
    mavlink_command_ack_t ack {};
    int failureCode = -1;
};

// Collects the calls of the handlers it builds. The handlers capture this object's address, so it
// must not move or be destroyed while a request can still call them.
struct Recorder {
    QList<Outcome> results;
    QList<Outcome> progress;
    // The last member, so it is destroyed first: the receiver is gone before the lists that the
    // handlers write to. Resetting it early plays a requester that disappears.
    std::unique_ptr<QObject> context = std::make_unique<QObject>(); // the handlers' receiver

    // Narrows the values to the field widths of COMMAND_ACK, 16 bits for the command and 8 for the
    // result and progress, so tests compare them with wire types.
    static Outcome outcome(const VehicleCommandResult& result)
    {
        Outcome outcome;
        outcome.compId = result.compId;
        outcome.ack.command = uint16_t(result.command);
        outcome.ack.result = uint8_t(result.result);
        outcome.ack.progress = uint8_t(result.progress);
        outcome.ack.result_param2 = result.resultParam2;
        outcome.failureCode = result.failureCode;
        return outcome;
    }

    // Builds a request that reports to this recorder. Unless progress is asked for, the progress
    // handler stays empty and IN_PROGRESS answers leave no entry. The context is passed as a plain
    // pointer and stays owned by the recorder.
    VehicleCommandRequest request(int component, int command, float param1 = 0.0f, bool withProgress = false)
    {
        VehicleCommandRequest request;
        request.component = component;
        request.command = command;
        request.param1 = param1;
        request.context = context.get();
        request.resultHandler = [this](const VehicleCommandResult& result) { results.append(outcome(result)); };
        if (withProgress) {
            request.progressHandler = [this](const VehicleCommandResult& result) {
                Outcome inProgress = outcome(result);
                // A progress report is not an ending, so whatever code came with it is dropped and
                // cannot be taken for one.
                inProgress.failureCode = -1;
                progress.append(inProgress);
            };
        }
        return request;
    }
};

} // namespace

// Rows come from the _data slot of the same name, and init and cleanup run around each row, so
// every row works with a new backend and a newly connected vehicle.
class tst_VehicleCommandQueue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void unansweredOneTryCommandFails_data();
    void unansweredOneTryCommandFails();
    void threeTryCommandSchedule();
    void refusals_data();
    void refusals();
    void motorTestsPileUp_data();
    void motorTestsPileUp();
    void differentCommandsRunSideBySide();
    void acknowledgementResults_data();
    void acknowledgementResults();
    void inProgressStopsRetransmission();
    void inProgressThenFinalAnswer();
    void px4AutotuneInProgressIsFinal();
    void ackMatching_data();
    void ackMatching();
    void commandIntCoordinates_data();
    void commandIntCoordinates();
    void commandIntOnTheWire();
    void commandLongNarrowsFloats();
    void noPrimaryLinkReportsAtOnce();
    void ackSideEffects();
    void fallbackLearnsSupport_data();
    void fallbackLearnsSupport();
    void commandEndings_data();
    void commandEndings();

private:
    Vehicle* _connect(TestVehicle& testVehicle, VehicleTest::Links& links, bool highLatency = false);
    // The default, 76, is COMMAND_LONG. COMMAND_INT is message 75 and is not counted unless asked
    // for.
    static QList<TestVehicle::Frame> _commandFrames(const TestVehicle& testVehicle, uint32_t msgid = 76);

    MultiVehicleManager* _manager = nullptr;
    std::unique_ptr<VehicleTestBackend> _backend;
};

void tst_VehicleCommandQueue::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("TalvenkoCommandQueueTest"));
    _manager = MultiVehicleManager::instance();
    _manager->setGcsHeartBeatEnabled(false);
}

void tst_VehicleCommandQueue::init()
{
    // Any warning fails the test. The pattern holds for one test function, so it is set again each
    // time.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _backend = std::make_unique<VehicleTestBackend>();
}

void tst_VehicleCommandQueue::cleanup()
{
    // By now the test's own links are destroyed, and the vehicles must have gone with them before
    // the backend is dropped.
    QCOMPARE(_manager->vehicleCount(), 0);
    _backend.reset();
}

// Returns null if the test vehicle cannot start or no vehicle appears within 2 seconds, so callers
// verify the pointer first. The links object is the caller's and has to outlive the use of the
// vehicle.
Vehicle* tst_VehicleCommandQueue::_connect(TestVehicle& testVehicle, VehicleTest::Links& links, bool highLatency)
{
    if (!testVehicle.start()) {
        return nullptr;
    }
    links.connect(testVehicle, QStringLiteral("Link %1").arg(testVehicle.systemId()), highLatency);
    QSignalSpy added(_manager, &MultiVehicleManager::vehicleAdded);
    testVehicle.sendHeartbeat();
    if (!added.wait(2000)) {
        return nullptr;
    }
    auto* const vehicle = added.first().first().value<Vehicle*>();
    // The queue belongs to the new vehicle and starts with the long default times, so they have to
    // be shortened after each connection. The order is check interval, normal timeout,
    // high-latency timeout.
    vehicle->commandQueue()->setTiming({ checkMs, ackTimeoutMs, highLatencyAckTimeoutMs });
    // Drops the frames received during the connection, so that counts start with the test's own
    // commands.
    testVehicle.clearReceived();
    return vehicle;
}

QList<TestVehicle::Frame> tst_VehicleCommandQueue::_commandFrames(const TestVehicle& testVehicle, uint32_t msgid)
{
    return testVehicle.receivedOf(msgid);
}

void tst_VehicleCommandQueue::unansweredOneTryCommandFails_data()
{
    QTest::addColumn<bool>("highLatency");
    QTest::newRow("normal link") << false;
    QTest::newRow("high-latency link") << true;
}

// One unanswered try must end in exactly one report, and not before the timeout that fits the
// link.
void tst_VehicleCommandQueue::unansweredOneTryCommandFails()
{
    QFETCH(bool, highLatency);
    // The test itself runs on shortened times, so the real defaults are pinned here, where a
    // change to them would otherwise go unnoticed.
    QCOMPARE(VehicleCommandQueue::Timing().ackTimeoutMs, 3000);
    QCOMPARE(VehicleCommandQueue::Timing().highLatencyAckTimeoutMs, 120000);
    QCOMPARE(VehicleCommandQueue::Timing().checkIntervalMs, 500);

    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links, highLatency);
    QVERIFY(vehicle);
    testVehicle.commands().ignore(cmdArm);
    // A high-latency primary link is asked for high-latency telemetry (accepted by the test vehicle).
    QTRY_COMPARE_WITH_TIMEOUT(vehicle->commandQueue()->count(), 0, 1000);
    QSignalSpy results(vehicle, &Vehicle::mavCommandResult);
    // Started before the command is sent, so the elapsed time can only be longer than the queue's
    // own wait and the lower bound below holds.
    QElapsedTimer clock;
    clock.start();
    vehicle->sendCommandLong(1, cmdArm, true, 1.0f);

    const int timeout = highLatency ? highLatencyAckTimeoutMs : ackTimeoutMs;
    // Silence for 2 * 300 = 600 ms proves that the longer timeout is in use: the normal one would
    // have ended the command at about 300 to 350 ms.
    if (highLatency) {
        // Well past the normal timeout, still waiting.
        QVERIFY(!results.wait(2 * ackTimeoutMs));
    }
    QVERIFY(results.wait(timeout + 2000));
    QVERIFY2(clock.elapsed() > timeout, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(results.count(), 1);
    // The signal's arguments are vehicle id, component, command, result and failure code, in that
    // order. Other tests index them the same way.
    const QList<QVariant> args = results.first();
    QCOMPARE(args.at(0).toInt(), vehicle->id());
    QCOMPARE(args.at(1).toInt(), 1);
    QCOMPARE(args.at(2).toInt(), int(cmdArm));
    // A silent vehicle gives the same result as one that answers "failed"; the failure code in the
    // next argument is what tells them apart.
    QCOMPARE(args.at(3).toInt(), 4); // MAV_RESULT_FAILED
    QCOMPARE(args.at(4).toInt(), int(Vehicle::FailureCodeNoResponse));
    QCOMPARE(_backend->messages, QStringList { QStringLiteral("Vehicle did not respond to command: MAV_CMD(400)") });
    QCOMPARE(testVehicle.commands().receivedCount(cmdArm), 1);
    QCOMPARE(vehicle->commandQueue()->count(), 0);
}

// Follows the three tries by the arrival times at the test vehicle. With a timeout of 300 ms and
// checks every 50 ms, the frames are due at about 0, 300 to 350 and 350 to 400 ms.
void tst_VehicleCommandQueue::threeTryCommandSchedule()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    testVehicle.commands().ignore(cmdRequestMessage);
    Recorder recorder;
    vehicle->sendCommandRequest(recorder.request(1, cmdRequestMessage, 148.0f));

    QTRY_COMPARE_WITH_TIMEOUT(recorder.results.count(), 1, ackTimeoutMs + 10 * checkMs + 2000);
    const QList<TestVehicle::Frame> frames = _commandFrames(testVehicle);
    QCOMPARE(frames.count(), 3);
    // Sent at once, again at the first check after the timeout, and at the next check.
    QVERIFY(frames[1].msecs - frames[0].msecs > ackTimeoutMs - 20);
    // The limit of 150 ms lies between the two possible gaps: about 50 ms if the third try follows
    // at the next check, 300 ms or more if it waited for a full timeout again.
    QVERIFY2(frames[2].msecs - frames[1].msecs < ackTimeoutMs / 2,
        qPrintable(QString::number(frames[2].msecs - frames[1].msecs)));
    QCOMPARE(recorder.results.first().failureCode, int(Vehicle::FailureCodeNoResponse));
    QCOMPARE(recorder.results.first().ack.result, uint8_t(4));
    QCOMPARE(recorder.results.first().ack.command, cmdRequestMessage);
    QCOMPARE(recorder.results.first().compId, 1);
    // A handler was given: the requester reports, not the vehicle.
    QVERIFY(_backend->messages.isEmpty());
    // No try is left to send after the failure.
    QVERIFY(!QTest::qWaitFor([&] { return _commandFrames(testVehicle).count() > 3; }, 3 * checkMs));
}

// A first component of -1 means that no command is sent beforehand. framesSent serves twice, as
// the number of frames on the wire and as the number of commands left in the queue after the
// refusal.
void tst_VehicleCommandQueue::refusals_data()
{
    QTest::addColumn<int>("firstComponent");
    QTest::addColumn<int>("secondComponent");
    QTest::addColumn<int>("failureCode");
    QTest::addColumn<int>("framesSent");
    QTest::addColumn<QString>("text");
    QTest::newRow("same command waiting") << 1 << 1 << int(Vehicle::FailureCodeDuplicate) << 1
                                          << "Unable to send command: Waiting on previous response to same command..";
    QTest::newRow("component 0") << -1 << 0 << int(Vehicle::FailureCodeAckResult) << 0
                                 << "Unable to send command: Internal error - MAV_COMP_ID_ALL not supported.";
}

void tst_VehicleCommandQueue::refusals()
{
    QFETCH(int, firstComponent);
    QFETCH(int, secondComponent);
    QFETCH(int, failureCode);
    QFETCH(int, framesSent);
    QFETCH(QString, text);

    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    testVehicle.commands().ignore(cmdArm);
    if (firstComponent >= 0) {
        vehicle->sendCommandLong(firstComponent, cmdArm, true, 1.0f);
    }
    QSignalSpy results(vehicle, &Vehicle::mavCommandResult);
    // The parameters differ from the first command's on purpose: component and command number
    // alone make a duplicate.
    vehicle->sendCommandLong(secondComponent, cmdArm, true, 0.0f, 5.0f);

    // Refusals are told at once.
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.first().at(1).toInt(), secondComponent);
    QCOMPARE(results.first().at(3).toInt(), 4);
    QCOMPARE(results.first().at(4).toInt(), failureCode);
    QCOMPARE(_backend->messages, QStringList { text });
    // The refused command takes no place in the queue: 1 entry remains if a first command waits, 0
    // if none was sent.
    QCOMPARE(vehicle->commandQueue()->count(), framesSent);
    // With a handler the refusal goes to it instead.
    Recorder recorder;
    vehicle->sendCommandRequest(recorder.request(secondComponent, cmdArm));
    QCOMPARE(recorder.results.count(), 1);
    QCOMPARE(recorder.results.first().failureCode, failureCode);
    // Still the one signal from before, so the refusal with a handler did not also go out as a
    // signal.
    QCOMPARE(results.count(), 1);

    QTRY_COMPARE_WITH_TIMEOUT(_commandFrames(testVehicle).count(), framesSent, 1000);
    // The first keeps its place and its tries: it fails on its own schedule.
    if (framesSent) {
        // The refusal was the first result; the second is the waiting command's own timeout.
        QTRY_COMPARE_WITH_TIMEOUT(results.count(), 2, ackTimeoutMs + 2000);
        QCOMPARE(results.last().at(4).toInt(), int(Vehicle::FailureCodeNoResponse));
    }
    // The arm command has a single try, so neither its timeout nor the refusals have added a
    // frame.
    QCOMPARE(_commandFrames(testVehicle).count(), framesSent);
}

void tst_VehicleCommandQueue::motorTestsPileUp_data()
{
    QTest::addColumn<int>("command");
    QTest::newRow("MAV_CMD_DO_MOTOR_TEST") << int(cmdMotorTest);
    // The actuator test streams one command per motor.
    QTest::newRow("MAV_CMD_ACTUATOR_TEST") << 310;
}

// These commands are exempt from the duplicate refusal, so two with the same component and number
// wait together.
void tst_VehicleCommandQueue::motorTestsPileUp()
{
    QFETCH(int, command);
    const auto streamed = uint16_t(command);
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    testVehicle.commands().ignore(streamed);
    Recorder first;
    Recorder second;
    // The first parameter differs, but an acknowledgement names only the command, so it cannot say
    // which of the two it answers. The queue settles this by order.
    vehicle->sendCommandRequest(first.request(1, streamed, 1.0f));
    vehicle->sendCommandRequest(second.request(1, streamed, 2.0f));
    QTRY_COMPARE_WITH_TIMEOUT(testVehicle.commands().receivedCount(streamed), 2, 1000);
    QCOMPARE(vehicle->commandQueue()->count(), 2);
    // One acknowledgement completes the first in list order.
    testVehicle.commands().sendAck(streamed, 0);
    QTRY_COMPARE_WITH_TIMEOUT(first.results.count(), 1, 1000);
    QCOMPARE(first.results.first().failureCode, int(Vehicle::FailureCodeAckResult));
    // One acknowledgement must not complete both entries; the second goes on waiting for its own.
    QCOMPARE(second.results.count(), 0);
    QCOMPARE(vehicle->commandQueue()->count(), 1);
}

void tst_VehicleCommandQueue::differentCommandsRunSideBySide()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    testVehicle.commands().ignore(cmdArm);
    testVehicle.commands().ignore(cmdRequestMessage);
    QSignalSpy results(vehicle, &Vehicle::mavCommandResult);
    vehicle->sendCommandLong(1, cmdArm, false);
    vehicle->sendCommandLong(1, cmdRequestMessage, false);
    // The same command as the first, but for another component, so it is not a duplicate. Together
    // with the different command above it, this shows that both parts of the pair count.
    vehicle->sendCommandLong(2, cmdArm, false);
    // A refusal would already have been reported by now, without any wait.
    QCOMPARE(results.count(), 0);
    QCOMPARE(vehicle->commandQueue()->count(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(_commandFrames(testVehicle).count(), 3, 1000);
}

// An empty text means that nothing is shown, which holds for accepted and cancelled. Result 5,
// IN_PROGRESS, is left out because it normally does not end a command; it has tests of its own.
void tst_VehicleCommandQueue::acknowledgementResults_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("text");
    QTest::newRow("accepted") << 0 << QString();
    QTest::newRow("temporarily rejected") << 1 << "MAV_CMD(400) command temporarily rejected";
    QTest::newRow("denied") << 2 << "MAV_CMD(400) command denied";
    QTest::newRow("unsupported") << 3 << "MAV_CMD(400) command not supported";
    QTest::newRow("failed") << 4 << "MAV_CMD(400) command failed";
    QTest::newRow("cancelled") << 6 << QString();
}

void tst_VehicleCommandQueue::acknowledgementResults()
{
    QFETCH(int, result);
    QFETCH(QString, text);

    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    testVehicle.commands().setResult(cmdArm, uint8_t(result));
    QSignalSpy results(vehicle, &Vehicle::mavCommandResult);
    vehicle->sendCommandLong(1, cmdArm, true, 1.0f);
    QVERIFY(results.wait(1000));
    QCOMPARE(results.first().at(1).toInt(), 1);
    QCOMPARE(results.first().at(3).toInt(), result);
    // The failure code tells how the result came about, not whether it was good: a denial and an
    // acceptance both carry FailureCodeAckResult.
    QCOMPARE(results.first().at(4).toInt(), int(Vehicle::FailureCodeAckResult));
    QCOMPARE(_backend->messages, text.isEmpty() ? QStringList() : QStringList { text });

    // With a handler: the handler has it, nothing is shown or emitted.
    Recorder recorder;
    // The same command again is no duplicate here, as the first has been answered and has left the
    // queue.
    vehicle->sendCommandRequest(recorder.request(1, cmdArm, 1.0f));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.results.count(), 1, 1000);
    QCOMPARE(int(recorder.results.first().ack.result), result);
    QCOMPARE(results.count(), 1);
    QCOMPARE(_backend->messages.count(), text.isEmpty() ? 0 : 1);
}

void tst_VehicleCommandQueue::inProgressStopsRetransmission()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    // IN_PROGRESS just before the first timeout, then silence.
    testVehicle.commands().setHandler([&testVehicle](const TestVehicleCommands::Command& command) {
        // Due 200 ms after the command arrives, 100 ms before the queue would give up or send
        // again.
        testVehicle.schedule(
            ackTimeoutMs - 100, [&testVehicle, command] { testVehicle.commands().sendAck(command.command, 5, 40); });
        // No value means no answer from the handler itself, so the scheduled IN_PROGRESS is the
        // only one the queue gets.
        return std::optional<uint8_t>();
    });
    Recorder recorder;
    QElapsedTimer clock;
    clock.start();
    vehicle->sendCommandRequest(recorder.request(1, cmdRequestMessage, 148.0f, true));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.progress.count(), 1, 1000);
    // Taken when the polling notices the report, which may be a little after it arrived; the check
    // below therefore allows 20 ms. If the timeout still ran from the sending, the failure would
    // come about 100 ms after this point instead of about 300.
    const qint64 inProgressAt = clock.elapsed();
    QCOMPARE(recorder.progress.first().ack.progress, uint8_t(40));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.results.count(), 1, 3 * ackTimeoutMs + 2000);
    // The timeout counts from the IN_PROGRESS, and nothing was sent again.
    QVERIFY2(clock.elapsed() - inProgressAt > ackTimeoutMs - 20, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(recorder.results.first().failureCode, int(Vehicle::FailureCodeNoResponse));
    // This command would normally be sent three times, so a single frame shows that the
    // IN_PROGRESS also used up the remaining tries.
    QCOMPARE(testVehicle.commands().receivedCount(cmdRequestMessage), 1);
}

void tst_VehicleCommandQueue::inProgressThenFinalAnswer()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    testVehicle.commands().setHandler([&testVehicle](const TestVehicleCommands::Command& command) {
        testVehicle.commands().sendAck(command.command, 5, 10);
        testVehicle.commands().sendAck(command.command, 5, 60);
        // Delayed by 50 ms so that the final answer comes after both progress reports.
        testVehicle.schedule(50, [&testVehicle, command] { testVehicle.commands().sendAck(command.command, 0, 100); });
        return std::optional<uint8_t>();
    });
    Recorder recorder;
    vehicle->sendCommandRequest(recorder.request(1, cmdArm, 1.0f, true));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.results.count(), 1, 1000);
    // The progress of 100 came with the final answer, so it belongs to the result and adds no
    // third entry here.
    QCOMPARE(recorder.progress.count(), 2);
    QCOMPARE(recorder.progress.last().ack.progress, uint8_t(60));
    QCOMPARE(recorder.results.first().ack.result, uint8_t(0));
    QCOMPARE(recorder.results.first().failureCode, int(Vehicle::FailureCodeAckResult));
    // No second call later.
    QVERIFY(!QTest::qWaitFor([&] { return recorder.results.count() > 1; }, ackTimeoutMs + 3 * checkMs));
}

// With PX4, an autotune answered by IN_PROGRESS is finished as far as the queue is concerned,
// unlike the commands in the two tests above.
void tst_VehicleCommandQueue::px4AutotuneInProgressIsFinal()
{
    TestVehicle testVehicle; // PX4 by default
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    QVERIFY(vehicle->px4Firmware());
    testVehicle.commands().setResult(cmdAutotune, 5);
    Recorder recorder;
    vehicle->sendCommandRequest(recorder.request(1, cmdAutotune, 1.0f, true));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.results.count(), 1, 1000);
    // The one answer goes to both handlers: once as progress and once as the result, which keeps
    // the value 5.
    QCOMPARE(recorder.progress.count(), 1);
    QCOMPARE(recorder.results.first().ack.result, uint8_t(5));
    QCOMPARE(vehicle->commandQueue()->count(), 0);
    // Later answers of the running autotune find no entry and call nobody.
    testVehicle.commands().sendAck(cmdAutotune, 5, 50);
    QVERIFY(!QTest::qWaitFor(
        [&] { return recorder.results.count() > 1 || recorder.progress.count() > 1; }, ackTimeoutMs + 3 * checkMs));
}

// An acknowledgement counts if it comes from the component that was asked and is addressed to this
// ground station, whose component id is 190, or to everyone with target 0. Each row that must not
// match changes one of these parts.
void tst_VehicleCommandQueue::ackMatching_data()
{
    QTest::addColumn<int>("senderComponent");
    QTest::addColumn<int>("targetSystem"); // -1: the ground station's
    QTest::addColumn<int>("targetComponent");
    QTest::addColumn<bool>("matches");
    QTest::newRow("addressed to us") << 1 << -1 << 190 << true;
    QTest::newRow("broadcast target") << 1 << 0 << 0 << true;
    QTest::newRow("another component answers") << 2 << -1 << 190 << false;
    QTest::newRow("another ground station's system") << 1 << 42 << 190 << false;
    QTest::newRow("another component of our system") << 1 << -1 << 191 << false;
}

void tst_VehicleCommandQueue::ackMatching()
{
    QFETCH(int, senderComponent);
    QFETCH(int, targetSystem);
    QFETCH(int, targetComponent);
    QFETCH(bool, matches);

    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    testVehicle.commands().ignore(cmdArm);
    Recorder recorder;
    vehicle->sendCommandRequest(recorder.request(1, cmdArm, 1.0f));
    // The command has to be out before the answer is given, otherwise a matching acknowledgement
    // could find no entry.
    QTRY_COMPARE_WITH_TIMEOUT(testVehicle.commands().receivedCount(cmdArm), 1, 1000);
    const int system = targetSystem < 0 ? MAVLinkProtocol::instance()->systemId() : targetSystem;
    testVehicle.commands().sendAckAs(uint8_t(senderComponent), cmdArm, 0, uint8_t(system), uint8_t(targetComponent));

    // Every row ends with one result. If the acknowledgement is ignored, it comes from the
    // timeout, so the failure code shows whether there was a match.
    QTRY_COMPARE_WITH_TIMEOUT(recorder.results.count(), 1, ackTimeoutMs + 2000);
    QCOMPARE(recorder.results.first().failureCode,
        matches ? int(Vehicle::FailureCodeAckResult) : int(Vehicle::FailureCodeNoResponse));
}

// Frames 0 and 6 hold degrees and are scaled by 1e7, while frame 2 passes the number on unscaled.
// Converting a double outside the int32 range is undefined in C++, so NaN, infinity and oversized
// values need results of their own, which the later rows fix.
void tst_VehicleCommandQueue::commandIntCoordinates_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("expected");
    const int lowest = std::numeric_limits<int32_t>::min();
    const int highest = std::numeric_limits<int32_t>::max();
    QTest::newRow("degrees scaled") << 47.3977419 << 6 << 473977419;
    // -8.12345678 * 1e7 is -81234567.8; cutting off the fraction gives -81234567, where rounding
    // would give -81234568.
    QTest::newRow("negative truncated toward zero") << -8.12345678 << 0 << -81234567;
    QTest::newRow("mission frame as it stands") << 12.9 << 2 << 12;
    QTest::newRow("NaN") << std::nan("") << 6 << lowest;
    QTest::newRow("NaN mission frame") << std::nan("") << 2 << lowest;
    // 500 * 1e7 is 5000000000, above the int32 maximum of 2147483647, so the value is held at that
    // limit. The limit applies after scaling, as 500 itself would fit.
    QTest::newRow("too large") << 500.0 << 6 << highest;
    // Not scaled in this frame, yet far below the int32 minimum, so the limit holds for mission
    // frames as well.
    QTest::newRow("too small") << -1e12 << 2 << lowest;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 6 << highest;
}

void tst_VehicleCommandQueue::commandIntCoordinates()
{
    QFETCH(double, value);
    QFETCH(int, frame);
    QFETCH(int, expected);
    QCOMPARE(VehicleCommandQueue::commandIntCoordinate(value, frame), expected);
}

void tst_VehicleCommandQueue::commandIntOnTheWire()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    QSignalSpy results(vehicle, &Vehicle::mavCommandResult);
    // After the component, command, frame and error flag come four float parameters, then the two
    // coordinates as doubles and the last parameter as a float. The NaNs test both encodings: one
    // among the floats, one as a coordinate.
    vehicle->sendCommandInt(1, 192, 6, false, -1.0f, 1.0f, 0.0f, std::nanf(""), 47.3977419, std::nan(""), 30.5f);
    QVERIFY(results.wait(1000));
    QCOMPARE(testVehicle.commands().received().count(), 1);
    const TestVehicleCommands::Command command = testVehicle.commands().received().first();
    QVERIFY(command.commandInt);
    QCOMPARE(command.command, uint16_t(192));
    QCOMPARE(command.frame, uint8_t(6));
    QCOMPARE(command.targetComponent, uint8_t(1));
    QCOMPARE(command.params[0], -1.0f);
    QVERIFY(std::isnan(command.params[3]));
    QCOMPARE(command.x, 473977419);
    // An integer field cannot hold NaN, so the missing coordinate goes out as the int32 minimum,
    // while the float parameter above keeps its NaN.
    QCOMPARE(command.y, std::numeric_limits<int32_t>::min());
    QCOMPARE(command.params[6], 30.5f);
    const TestVehicle::Frame frame = testVehicle.receivedOf(75).first();
    QCOMPARE(int(frame.message.sysid), MAVLinkProtocol::instance()->systemId());
    QCOMPARE(int(frame.message.compid), 190);
}

// Calls the method by name through the meta-object, as QML does, so the test also fails if it can
// no longer be invoked with these argument types.
void tst_VehicleCommandQueue::commandLongNarrowsFloats()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    QSignalSpy results(vehicle, &Vehicle::mavCommandResult);
    // From QML: doubles, narrowed to the wire's floats; left-out parameters are 0.
    QVERIFY(QMetaObject::invokeMethod(vehicle, "sendCommand", Q_ARG(int, 1), Q_ARG(int, 179), Q_ARG(bool, false),
        Q_ARG(double, 0.1), Q_ARG(double, 1e40), Q_ARG(double, 47.3977419123)));
    QVERIFY(results.wait(1000));
    const TestVehicleCommands::Command command = testVehicle.commands().received().first();
    QVERIFY(!command.commandInt);
    QCOMPARE(command.confirmation, uint8_t(0));
    // Compared with the float nearest to 0.1, since 0.1 as a double is a slightly different
    // number.
    QCOMPARE(command.params[0], float(0.1));
    // 1e40 lies beyond the largest float, about 3.4e38, and goes out as infinity rather than being
    // limited.
    QVERIFY(std::isinf(command.params[1]));
    QCOMPARE(command.params[2], float(47.3977419123));
    QCOMPARE(command.params[3], 0.0f);
    QCOMPARE(command.params[6], 0.0f);
}

// Without a link there is nothing to wait for, so the result comes within the sending call. It
// looks like that of a silent vehicle: result 4 with FailureCodeNoResponse.
void tst_VehicleCommandQueue::noPrimaryLinkReportsAtOnce()
{
    // The offline-editing vehicle never has a link.
    Vehicle* const offline = _manager->offlineEditingVehicle();
    QVERIFY(offline);
    Recorder recorder;
    offline->sendCommandRequest(recorder.request(1, cmdArm, 1.0f));
    QCOMPARE(recorder.results.count(), 1);
    QCOMPARE(recorder.results.first().failureCode, int(Vehicle::FailureCodeNoResponse));
    QCOMPARE(recorder.results.first().ack.result, uint8_t(4));
    QSignalSpy results(offline, &Vehicle::mavCommandResult);
    offline->sendCommandInt(1, 192, 6, true, 0, 0, 0, 0, 1.0, 2.0, 3.0f);
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.first().at(4).toInt(), int(Vehicle::FailureCodeNoResponse));
    // Nothing was queued, so no timeout can report the same commands a second time.
    QCOMPARE(offline->commandQueue()->count(), 0);
}

// The vehicle reacts to some acknowledgements whether or not an entry in the queue matches them,
// for instance when another ground station sent the command.
void tst_VehicleCommandQueue::ackSideEffects()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    QSignalSpy roi(vehicle, &Vehicle::isROIEnabledChanged);
    QSignalSpy reset(vehicle, &Vehicle::sensorsParametersResetAck);
    // Acknowledgements of commands this queue never sent still count for these.
    testVehicle.commands().sendAck(195, 0); // MAV_CMD_DO_SET_ROI_LOCATION
    QVERIFY(roi.wait(1000));
    QVERIFY(vehicle->isROIEnabled());
    testVehicle.commands().sendAck(197, 0); // MAV_CMD_DO_SET_ROI_NONE
    QTRY_VERIFY_WITH_TIMEOUT(!vehicle->isROIEnabled(), 1000);
    testVehicle.commands().sendAck(245, 2); // MAV_CMD_PREFLIGHT_STORAGE denied
    QVERIFY(reset.wait(1000));
    // A denial is reported as false, so a listener hears of a failed reset too and is not left
    // waiting.
    QCOMPARE(reset.first().first().toBool(), false);
    testVehicle.commands().sendAck(42650, 0); // MAV_CMD_FLASH_BOOTLOADER
    QTRY_COMPARE_WITH_TIMEOUT(_backend->messages, QStringList { QStringLiteral("Bootloader flash succeeded") }, 1000);
}

// Each row makes the same call twice. For "unsupported", the first call sends the command and runs
// the fallback on the answer, and the second runs the fallback without sending, which makes 2
// fallbacks and 1 + 0 commands. The other rows send both times and never fall back.
void tst_VehicleCommandQueue::fallbackLearnsSupport_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("fallbacks");
    QTest::addColumn<int>("secondCommands"); // commands sent by a second call
    QTest::newRow("accepted: later sent directly") << 0 << 0 << 1;
    QTest::newRow("unsupported: fallback now and from then on") << 3 << 2 << 0;
    QTest::newRow("denied: nothing learned") << 2 << 0 << 1;
}

void tst_VehicleCommandQueue::fallbackLearnsSupport()
{
    QFETCH(int, result);
    QFETCH(int, fallbacks);
    QFETCH(int, secondCommands);

    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    constexpr uint16_t command = 3000;
    testVehicle.commands().setResult(command, uint8_t(result));
    int fallbackRuns = 0;
    vehicle->sendCommandWithFallback([&fallbackRuns] { ++fallbackRuns; }, 1, command, false, 1.0f);
    // The first answer must be in before the second call: until then nothing has been learned, and
    // the same command is still waiting.
    QTRY_COMPARE_WITH_TIMEOUT(vehicle->commandQueue()->count(), 0, 1000);
    vehicle->sendCommandWithFallback([&fallbackRuns] { ++fallbackRuns; }, 1, command, false, 1.0f);
    QTRY_COMPARE_WITH_TIMEOUT(vehicle->commandQueue()->count(), 0, 1000);
    QTRY_COMPARE_WITH_TIMEOUT(testVehicle.commands().receivedCount(command), 1 + secondCommands, 1000);
    QCOMPARE(fallbackRuns, fallbacks);
}

namespace {

// The ways in which a queued command can come to its end. Rows carry the value as an int, and the
// test converts it back for its switch.
enum Ending { AckAccepted, AckRefused, NoAnswer, VehicleRemoved, QueueDestroyed, ReceiverDeleted };

} // namespace

void tst_VehicleCommandQueue::commandEndings_data()
{
    QTest::addColumn<int>("ending");
    QTest::addColumn<int>("commands"); // each with a handler of its own
    QTest::addColumn<int>("calls"); // per handler
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("failureCode");

    QTest::newRow("ack accepted") << int(AckAccepted) << 1 << 1 << 0 << int(Vehicle::FailureCodeAckResult);
    QTest::newRow("ack refused") << int(AckRefused) << 1 << 1 << 2 << int(Vehicle::FailureCodeAckResult);
    QTest::newRow("no answer after retries") << int(NoAnswer) << 1 << 1 << 4 << int(Vehicle::FailureCodeNoResponse);
    QTest::newRow("vehicle removed while pending")
        << int(VehicleRemoved) << 1 << 1 << 4 << int(Vehicle::FailureCodeCancelled);
    QTest::newRow("queue destroyed with three pending")
        << int(QueueDestroyed) << 3 << 1 << 4 << int(Vehicle::FailureCodeCancelled);
    // With no calls expected, the last two columns are placeholders that are never compared,
    // because the loop over the results has nothing to visit.
    QTest::newRow("receiver deleted before the ack") << int(ReceiverDeleted) << 1 << 0 << 0 << 0;
}

// Runs one ending per row and then checks that each handler was called exactly as often as the row
// says, with the expected result and with nothing through the vehicle's signal.
void tst_VehicleCommandQueue::commandEndings()
{
    QFETCH(int, ending);
    QFETCH(int, commands);
    QFETCH(int, calls);
    QFETCH(int, result);
    QFETCH(int, failureCode);

    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    QSignalSpy unhandled(vehicle, &Vehicle::mavCommandResult);
    QSignalSpy destroyed(vehicle, &QObject::destroyed);
    constexpr uint16_t firstCommand = 3100; // one try each
    // The unanswered row takes the command with three tries, so that its ending comes after
    // retries. Further commands count up from here, 3100, 3101 and 3102, as equal numbers would be
    // refused as duplicates.
    const uint16_t command = ending == NoAnswer ? cmdRequestMessage : firstCommand;
    for (int i = 0; i < commands; i++) {
        if (ending == AckAccepted || ending == ReceiverDeleted) {
            testVehicle.commands().setResult(uint16_t(command + i), 0);
        } else if (ending == AckRefused) {
            testVehicle.commands().setResult(uint16_t(command + i), 2); // MAV_RESULT_DENIED
        } else {
            testVehicle.commands().ignore(uint16_t(command + i));
        }
    }

    // A queue of its own for the destruction, so the vehicle keeps working without it.
    VehicleCommandQueue* queue = vehicle->commandQueue();
    if (ending == QueueDestroyed) {
        queue = new VehicleCommandQueue(vehicle);
        // A queue made here does not go through _connect and would otherwise wait with the long
        // default times.
        queue->setTiming({ checkMs, ackTimeoutMs, highLatencyAckTimeoutMs });
    }
    // Held by pointer because the handlers keep the recorder's address: a growing vector moves its
    // elements, but not the objects they point to.
    std::vector<std::unique_ptr<Recorder>> recorders;
    for (int i = 0; i < commands; i++) {
        recorders.push_back(std::make_unique<Recorder>());
        // Goes to the queue directly rather than through the vehicle, which would use its own
        // queue even in the row with a separate one.
        queue->enqueueCommand(recorders.back()->request(1, command + i, 1.0f));
    }
    QCOMPARE(queue->count(), commands);
    const auto handlerCalls = [&recorders] {
        int count = 0;
        for (const auto& recorder : recorders) {
            count += int(recorder->results.count());
        }
        return count;
    };

    switch (Ending(ending)) {
    case AckAccepted:
    case AckRefused:
    case NoAnswer:
        QTRY_COMPARE_WITH_TIMEOUT(handlerCalls(), 1, 3 * ackTimeoutMs + 2000);
        break;
    case VehicleRemoved:
        // Makes sure that the command is on the wire and truly pending when the vehicle is closed.
        QTRY_COMPARE_WITH_TIMEOUT(testVehicle.commands().receivedCount(command), 1, 1000);
        vehicle->closeVehicle();
        // From here on the vehicle is deleted, and its queue with it, so the checks below use only
        // the recorders, the spies and the test vehicle.
        QVERIFY(destroyed.wait(5000));
        break;
    case QueueDestroyed:
        // Waits for 3102, the last of the three to be sent, so the queue is destroyed with all of
        // them under way.
        QTRY_COMPARE_WITH_TIMEOUT(testVehicle.commands().receivedCount(command + 2), 1, 1000);
        // The destruction itself has to report to each waiting requester, with
        // FailureCodeCancelled, since no timer is left to do it later.
        delete queue;
        break;
    case ReceiverDeleted:
        // The event loop has not run since the command was queued, so its acknowledgement cannot
        // have been handled yet and finds the receiver already gone.
        recorders.front()->context.reset();
        // The acknowledgement still takes the command out, without a call.
        QTRY_COMPARE_WITH_TIMEOUT(queue->count(), 0, 1000);
        break;
    }

    // Nothing more comes later: not a second call, not a timeout after an ending.
    QVERIFY(!QTest::qWaitFor([&] { return handlerCalls() > calls * commands; }, ackTimeoutMs + 3 * checkMs));
    for (const auto& recorder : recorders) {
        QCOMPARE(int(recorder->results.count()), calls);
        for (const Outcome& outcome : recorder->results) {
            QCOMPARE(int(outcome.ack.result), result);
            QCOMPARE(outcome.failureCode, failureCode);
            QCOMPARE(outcome.compId, 1);
        }
    }
    if (calls > 0) {
        QCOMPARE(recorders.front()->results.first().ack.command, command);
    }
    // Commands with a handler never end through the signal.
    QCOMPARE(unhandled.count(), 0);
    if (ending == NoAnswer) {
        // All three tries were used, and the extra wait above has brought no fourth.
        QCOMPARE(testVehicle.commands().receivedCount(command), 3);
    }
}

QTEST_GUILESS_MAIN(tst_VehicleCommandQueue)
#include "tst_VehicleCommandQueue.moc"
