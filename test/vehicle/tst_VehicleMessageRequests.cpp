// Message requests against the scripted test vehicle over UDP: every outcome of requestMessage, each
// told exactly once (also for a request that is replaced, refused, or cannot be sent), the
// repeated REQUEST_DATA_STREAM sends, and message rates with their read-back. Test mode gives the
// 50 ms message wait; the command queue's clock is shortened.

#include "MultiVehicleManager.h"
#include "StreamRateConfig.h"
#include "Vehicle.h"
#include "VehicleCommandQueue.h"
#include "VehicleMessageRequests.h"
#include "VehicleTestFixture.h"
#include "msgs/attitude.h"
#include "msgs/command_ack.h"
#include "msgs/message_interval.h"
#include "msgs/request_data_stream.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

constexpr int checkMs = 50;
// One unanswered command holds a test up for about three of these periods: requestOutcomes expects
// three sends, so it waits 3 * 300 + 2000 = 2900 ms for the answer.
constexpr int ackTimeoutMs = 300;
// Longer than the 5 s waits below, so in those tests a message that fails to arrive shows as a
// failed wait and not as OutcomeMessageTimeout.
constexpr int messageWaitMs = 10000;
constexpr uint16_t cmdRequestMessage = 512;
constexpr uint16_t cmdSetMessageInterval = 511;
// ATTITUDE in MAVLink. The tests that need a second, different message use 31,
// ATTITUDE_QUATERNION.
constexpr int attitudeId = 30;

// One call of the handler, with the enums stored as int so that they compare directly with the int
// columns of the data tables.
struct RequestOutcome {
    int commandResult = -1;
    int outcome = -1;
    // Stays 0 unless the outcome is OutcomeReceived, because the handler looks at the message in
    // that case alone.
    uint32_t msgid = 0;
    qint64 atMsecs = 0;
};

// Collects the answers to one request. Its address travels through requestMessage as the untyped
// data pointer and is written through when the answer comes, so a recorder has to live until its
// request has been answered. A list and not a single value is kept so that a second answer is
// noticed.
struct RequestRecorder {
    QList<RequestOutcome> outcomes;
    QElapsedTimer clock;

    RequestRecorder() { clock.start(); }

    // Static, because requestMessage takes a plain function with a data pointer; the cast back to
    // RequestRecorder holds as long as the pointer passed with it is a RequestRecorder.
    static void handler(
        void* data, int commandResult, MessageRequestOutcome outcome, const mavlink_message_t& message)
    {
        auto* const self = static_cast<RequestRecorder*>(data);
        self->outcomes.append({ int(commandResult), int(outcome), outcome == OutcomeReceived ? message.msgid : 0,
            self->clock.elapsed() });
    }
};

// The field values are arbitrary: a request is matched by message id and component, and the tests
// check no more than the id.
void sendAttitude(TestVehicle& testVehicle)
{
    testVehicle.send(mavlink_pack_attitude, 1000u, 0.1f, 0.2f, 0.3f, 0.0f, 0.0f, 0.0f);
}

} // namespace

class tst_VehicleMessageRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void requestOutcomes_data();
    void requestOutcomes();
    void secondRequestToComponentIsBusy();
    void replacedRequestIsAnswered_data();
    void replacedRequestIsAnswered();
    void requestWithoutLinkIsAnswered();
    void dataStreamSentSeveralTimes();
    void dataStreamSentOnce();
    void messageRateAndReadBack_data();
    void messageRateAndReadBack();
    void pidTuningRatesRaisedAndRestored_data();
    void pidTuningRatesRaisedAndRestored();
    void pidTuningSwitchWhileRunning();

private:
    // Returns nullptr when the vehicle cannot start or is not added within 2 s. QVERIFY cannot be
    // used inside, since it returns without a value, so each caller checks the pointer itself.
    Vehicle* _connect(TestVehicle& testVehicle, VehicleTest::Links& links);

    MultiVehicleManager* _manager = nullptr;
    // Made anew for each test by init(), so the texts for the operator that a test finds in it are
    // its own.
    std::unique_ptr<VehicleTestBackend> _backend;
};

void tst_VehicleMessageRequests::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("TalvenkoMessageRequestsTest"));
    KVXAppServices::setTestMode(true);
    _manager = MultiVehicleManager::instance();
    // The manager's own heartbeats would otherwise mix with the traffic the tests provoke.
    _manager->setGcsHeartBeatEnabled(false);
}

void tst_VehicleMessageRequests::init()
{
    // The pattern matches any warning with at least one character, so an unexpected qWarning fails
    // the test. Qt drops the pattern after each test function, which is why this is set here and
    // not once in initTestCase().
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _backend = std::make_unique<VehicleTestBackend>();
}

void tst_VehicleMessageRequests::cleanup()
{
    // The links and the test vehicle are locals of the test and are gone by now; a vehicle still
    // counted here would leak into the next test.
    QCOMPARE(_manager->vehicleCount(), 0);
    _backend.reset();
}

Vehicle* tst_VehicleMessageRequests::_connect(TestVehicle& testVehicle, VehicleTest::Links& links)
{
    if (!testVehicle.start()) {
        return nullptr;
    }
    // The link has to be there before the heartbeat, which needs it to reach the manager and make
    // it create the vehicle.
    links.connect(testVehicle, QStringLiteral("Link %1").arg(testVehicle.systemId()));
    // Listening starts before the heartbeat is sent, so the signal cannot slip by between the two.
    QSignalSpy added(_manager, &MultiVehicleManager::vehicleAdded);
    testVehicle.sendHeartbeat();
    if (!added.wait(2000)) {
        return nullptr;
    }
    auto* const vehicle = added.first().first().value<Vehicle*>();
    vehicle->commandQueue()->setTiming({ checkMs, ackTimeoutMs, 120000 });
    // A message that is sent never misses its wait, however slow the loopback; the timeout case
    // shortens it again.
    vehicle->messageRequests()->setMessageWaitTimeoutMs(messageWaitMs);
    // Drops what arrived while connecting, so the counts in the tests start with their own
    // traffic.
    testVehicle.clearReceived();
    return vehicle;
}

// A refusal hands on the vehicle's own result (1 temporarily rejected, 2 denied). Where the
// vehicle gave none, or accepted but sent no message, the handler gets 4, MAV_RESULT_FAILED. Only
// the unacknowledged command is repeated, three sends in all; an accepted one is not sent again
// while its message is awaited.
void tst_VehicleMessageRequests::requestOutcomes_data()
{
    QTest::addColumn<int>("ackResult"); // -1: never acknowledged
    QTest::addColumn<int>("messageAt"); // 0: the message comes before the ack, 1: after, -1: never
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("commandResult");
    QTest::addColumn<int>("commandsSent");
    QTest::newRow("received before the ack") << 0 << 0 << int(OutcomeReceived) << 0 << 1;
    QTest::newRow("received after the ack") << 0 << 1 << int(OutcomeReceived) << 0 << 1;
    QTest::newRow("denied") << 2 << -1 << int(OutcomeCommandError) << 2 << 1;
    QTest::newRow("temporarily rejected") << 1 << -1 << int(OutcomeCommandError) << 1 << 1;
    QTest::newRow("never acknowledged") << -1 << -1 << int(OutcomeCommandNoAck) << 4 << 3;
    QTest::newRow("message timeout") << 0 << -1 << int(OutcomeMessageTimeout) << 4 << 1;
}

void tst_VehicleMessageRequests::requestOutcomes()
{
    QFETCH(int, ackResult);
    QFETCH(int, messageAt);
    QFETCH(int, outcome);
    QFETCH(int, commandResult);
    QFETCH(int, commandsSent);

    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    // The script decides per command: a returned value goes back as the acknowledgement, nullopt
    // sends none. It captures the test's locals by reference, which works because they all outlive
    // the exchange.
    testVehicle.commands().setHandler([&](const TestVehicleCommands::Command& command) -> std::optional<uint8_t> {
        if (command.command != cmdRequestMessage || ackResult < 0) {
            return std::nullopt;
        }
        // Returning nullopt suppresses the immediate acknowledgement, so the message is on its way
        // first and the hand-made acknowledgement follows 30 ms later.
        if (messageAt == 0) {
            sendAttitude(testVehicle);
            // The ack that follows matches nothing any more.
            testVehicle.schedule(30, [&testVehicle] { testVehicle.commands().sendAck(cmdRequestMessage, 0); });
            return std::nullopt;
        }
        // The other order: the acknowledgement leaves with the return below, the message 20 ms
        // after it.
        if (messageAt == 1) {
            testVehicle.schedule(20, [&testVehicle] { sendAttitude(testVehicle); });
        }
        return uint8_t(ackResult);
    });
    // Replaces the 10 s set by _connect, which would outlast the wait below. It is set before the
    // request so that the request runs with it.
    if (outcome == OutcomeMessageTimeout) {
        vehicle->messageRequests()->setMessageWaitTimeoutMs(50);
    }
    // Requests answer through their handler alone, so this signal has to stay silent in all the
    // rows, refusals and timeouts included.
    QSignalSpy results(vehicle, &Vehicle::mavCommandResult);
    RequestRecorder recorder;
    vehicle->requestMessage(&RequestRecorder::handler, &recorder, 1, attitudeId, 2.0f);
    // Still open right after the call: the outcome comes later, from the event loop.
    QVERIFY(vehicle->messageRequests()->isPending(1, attitudeId));

    QTRY_COMPARE_WITH_TIMEOUT(recorder.outcomes.count(), 1, ackTimeoutMs * 3 + 2000);
    QCOMPARE(recorder.outcomes.first().outcome, outcome);
    QCOMPARE(recorder.outcomes.first().commandResult, commandResult);
    QCOMPARE(recorder.outcomes.first().msgid, outcome == OutcomeReceived ? uint32_t(attitudeId) : 0u);
    QVERIFY(!vehicle->messageRequests()->isPending(1, attitudeId));
    // In the row where the message comes first, the command has to leave the queue without its
    // acknowledgement; otherwise it would be sent again and commandsSent would exceed 1.
    QCOMPARE(vehicle->commandQueue()->count(), 0);
    const QList<TestVehicleCommands::Command> commands = testVehicle.commands().received();
    QCOMPARE(commands.count(), commandsSent);
    // The message id goes into the first parameter and the caller's own parameter, 2.0, into the
    // second.
    QCOMPARE(commands.first().params[0], float(attitudeId));
    QCOMPARE(commands.first().params[1], 2.0f);
    // Never a second answer, and no word to the operator.
    QVERIFY(!QTest::qWaitFor([&] { return recorder.outcomes.count() > 1; }, 200));
    QCOMPARE(results.count(), 0);
    QVERIFY(_backend->messages.isEmpty());
}

// One request command at a time can be open to a component. A request for a different message is
// refused while the first waits, whereas one for the same message replaces it, as
// replacedRequestIsAnswered() shows.
void tst_VehicleMessageRequests::secondRequestToComponentIsBusy()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    // Without an acknowledgement the first command stays in the queue, which is what makes the
    // component busy.
    testVehicle.commands().ignore(cmdRequestMessage);
    RequestRecorder first;
    RequestRecorder second;
    vehicle->requestMessage(&RequestRecorder::handler, &first, 1, attitudeId);
    vehicle->requestMessage(&RequestRecorder::handler, &second, 1, 31);
    // No event loop runs between the request and this check, so the refusal is told inside the
    // call. A caller must be ready for its handler to run before requestMessage returns.
    QCOMPARE(second.outcomes.count(), 1);
    QCOMPARE(second.outcomes.first().outcome, int(OutcomeCommandBusy));
    QCOMPARE(second.outcomes.first().commandResult, 4);
    QVERIFY(!vehicle->messageRequests()->isPending(1, 31));
    // The first completes normally.
    sendAttitude(testVehicle);
    QTRY_COMPARE_WITH_TIMEOUT(first.outcomes.count(), 1, 5000);
    QCOMPARE(first.outcomes.first().outcome, int(OutcomeReceived));
    // The refused request put nothing on the link, and the message ended the first one before its
    // 300 ms were up and a repeat was due.
    QCOMPARE(testVehicle.commands().receivedCount(cmdRequestMessage), 1);
}

// The two stages in which a request can be replaced: with its command still in the queue, or with
// the command accepted and just the message outstanding.
void tst_VehicleMessageRequests::replacedRequestIsAnswered_data()
{
    QTest::addColumn<bool>("acknowledged");
    QTest::newRow("first command still waiting") << false;
    QTest::newRow("first command accepted") << true;
}

void tst_VehicleMessageRequests::replacedRequestIsAnswered()
{
    QFETCH(bool, acknowledged);

    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    if (!acknowledged) {
        testVehicle.commands().ignore(cmdRequestMessage);
    }
    RequestRecorder first;
    RequestRecorder second;
    vehicle->requestMessage(&RequestRecorder::handler, &first, 1, attitudeId);
    if (acknowledged) {
        // An empty queue tells that the acknowledgement has arrived; no ATTITUDE has been sent
        // yet, so the request itself is still open.
        QTRY_COMPARE_WITH_TIMEOUT(vehicle->commandQueue()->count(), 0, 5000);
    }
    vehicle->requestMessage(&RequestRecorder::handler, &second, 1, attitudeId);
    // The replaced request is answered inside the second call, with the same outcome as a refused
    // one, while the new request stays open.
    QCOMPARE(first.outcomes.count(), 1);
    QCOMPARE(first.outcomes.first().outcome, int(OutcomeCommandBusy));
    QVERIFY(second.outcomes.isEmpty());
    // Only the new request's command waits: the old one's, if still queued, went with it.
    QCOMPARE(vehicle->commandQueue()->count(), 1);
    // One command for each request: the replacement asks the vehicle afresh, also when the first
    // command had been accepted.
    QTRY_COMPARE_WITH_TIMEOUT(testVehicle.commands().receivedCount(cmdRequestMessage), 2, 5000);

    sendAttitude(testVehicle);
    QTRY_COMPARE_WITH_TIMEOUT(second.outcomes.count(), 1, 5000);
    QCOMPARE(second.outcomes.first().outcome, int(OutcomeReceived));
    // A single ATTITUDE answers the new request and must not reach the replaced one a second time.
    QCOMPARE(first.outcomes.count(), 1);
    QCOMPARE(vehicle->commandQueue()->count(), 0);
}

// The offline editing vehicle has no link, so the command cannot leave. The handler is called at
// once with OutcomeCommandNoAck and nothing stays pending that would have to time out. This
// vehicle belongs to the manager and is not part of vehicleCount().
void tst_VehicleMessageRequests::requestWithoutLinkIsAnswered()
{
    Vehicle* const offline = _manager->offlineEditingVehicle();
    RequestRecorder recorder;
    offline->requestMessage(&RequestRecorder::handler, &recorder, 1, 148);
    QCOMPARE(recorder.outcomes.count(), 1);
    QCOMPARE(recorder.outcomes.first().outcome, int(OutcomeCommandNoAck));
    QVERIFY(!offline->messageRequests()->isPending(1, 148));
}

void tst_VehicleMessageRequests::dataStreamSentSeveralTimes()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    constexpr int tickMs = 60;
    vehicle->messageRequests()->setRepeatedSendIntervalMs(tickMs);
    vehicle->requestDataStream(1, 2);
    vehicle->requestDataStream(2, 4);
    vehicle->requestDataStream(6, 8);
    // The entries are counted before the event loop runs, so none of their sends has been used up
    // yet.
    QCOMPARE(vehicle->messageRequests()->repeatedMessageCount(), 3);
    // Three entries: one each tick in turn, five times each.
    QTRY_COMPARE_WITH_TIMEOUT(vehicle->messageRequests()->repeatedMessageCount(), 0, 15 * tickMs + 15000);
    // 66 is REQUEST_DATA_STREAM. The list being empty tells that the last one was sent, not that
    // it arrived, hence a second wait for 3 * 5 = 15 frames.
    QTRY_COMPARE_WITH_TIMEOUT(testVehicle.receivedCount(66), 15, 5000);
    QMap<int, QList<qint64>> sendsByStream;
    QList<int> order;
    for (const TestVehicle::Frame& frame : testVehicle.receivedOf(66)) {
        mavlink_request_data_stream_t request;
        mavlink_decode_request_data_stream(&frame.message, &request);
        QCOMPARE(request.target_system, uint8_t(vehicle->id()));
        QCOMPARE(request.start_stop, uint8_t(1));
        sendsByStream[request.req_stream_id].append(frame.msecs);
        order.append(request.req_stream_id);
        // Each stream keeps the rate it was asked with: stream 1 at 2 Hz, 2 at 4 Hz and 6 at 8 Hz.
        QCOMPARE(int(request.req_message_rate), request.req_stream_id == 1 ? 2 : (request.req_stream_id == 2 ? 4 : 8));
    }
    QCOMPARE(sendsByStream.keys(), (QList<int> { 1, 2, 6 }));
    // In turn: every stream once in each round of three ticks, so a stream's sends lie at least
    // two ticks apart. A loaded machine may stretch a round, so no upper bound is put on the gaps.
    for (int i = 3; i < order.count(); ++i) {
        QCOMPARE(order[i], order[i - 3]);
    }
    for (const QList<qint64>& sends : sendsByStream) {
        QCOMPARE(sends.count(), 5);
        for (int i = 1; i < sends.count(); ++i) {
            const qint64 gap = sends[i] - sends[i - 1];
            // Nominally 3 * 60 = 180 ms lie between two sends of a stream; the bound of 120 ms
            // leaves a whole tick for jitter.
            QVERIFY2(gap > 2 * tickMs, qPrintable(QString::number(gap)));
        }
    }
}

// With the last argument false the message goes out a single time and gets no entry in the
// repeated list. The 300 ms watched at the end are six ticks of 50 ms, enough for a repeat to
// show.
void tst_VehicleMessageRequests::dataStreamSentOnce()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    vehicle->messageRequests()->setRepeatedSendIntervalMs(50);
    vehicle->requestDataStream(10, 20, false);
    QTRY_COMPARE_WITH_TIMEOUT(testVehicle.receivedCount(66), 1, 5000);
    QCOMPARE(vehicle->messageRequests()->repeatedMessageCount(), 0);
    QVERIFY(!QTest::qWaitFor([&] { return testVehicle.receivedCount(66) > 1; }, 300));
}

// The interval is in microseconds: 50 Hz gives 1000000 / 50 = 20000. MAVLink reads 0 as the
// default rate and -1 as off, so these two pass through without a division.
void tst_VehicleMessageRequests::messageRateAndReadBack_data()
{
    QTest::addColumn<int>("rateHz");
    QTest::addColumn<float>("interval");
    QTest::newRow("50 Hz") << 50 << 20000.0f;
    QTest::newRow("default rate") << 0 << 0.0f;
    QTest::newRow("disabled") << -1 << -1.0f;
}

// Setting a rate takes two commands in turn: SET_MESSAGE_INTERVAL (511), then a request (512) for
// MESSAGE_INTERVAL (244) whose second parameter names the message asked about.
void tst_VehicleMessageRequests::messageRateAndReadBack()
{
    QFETCH(int, rateHz);
    QFETCH(float, interval);

    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    // The vehicle answers the read-back with the interval it now uses.
    testVehicle.commands().setHandler([&](const TestVehicleCommands::Command& command) -> std::optional<uint8_t> {
        if (command.command == cmdRequestMessage && int(command.params[0]) == 244) {
            // The command is captured by value because this runs 10 ms later, when the handler's
            // argument may be gone.
            testVehicle.schedule(10, [&testVehicle, command, interval] {
                testVehicle.send(mavlink_pack_message_interval, uint16_t(command.params[1]), int32_t(interval));
            });
        }
        return uint8_t(0);
    });
    vehicle->setMessageRateHz(1, attitudeId, rateHz);
    QTRY_COMPARE_WITH_TIMEOUT(testVehicle.commands().receivedCount(cmdRequestMessage), 1, 5000);
    const QList<TestVehicleCommands::Command> commands = testVehicle.commands().received();
    QCOMPARE(commands.first().command, cmdSetMessageInterval);
    QCOMPARE(commands.first().params[0], float(attitudeId));
    QCOMPARE(commands.first().params[1], interval);
    QCOMPARE(commands.at(1).params[0], 244.0f);
    QCOMPARE(commands.at(1).params[1], float(attitudeId));
    // The message wait is 10 s here, so the request closing within 5 s means that the answer was
    // matched and did not time out.
    QTRY_VERIFY_WITH_TIMEOUT(!vehicle->messageRequests()->isPending(1, 244), 5000);
    QVERIFY(vehicle->messageRequests()->messageIntervalSkipSet().isEmpty());
}

void tst_VehicleMessageRequests::pidTuningRatesRaisedAndRestored_data()
{
    QTest::addColumn<int>("answer"); // MAV_RESULT, or -1: never answered
    QTest::newRow("accepted") << 0;
    QTest::newRow("denied") << 2;
    QTest::newRow("never answered") << -1;
}

void tst_VehicleMessageRequests::pidTuningRatesRaisedAndRestored()
{
    QFETCH(int, answer);
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    // One answer for all commands. In the row that stays silent the interval command still appears
    // once per message in the lists below, so it is not repeated when the vehicle says nothing.
    testVehicle.commands().setHandler([answer](const TestVehicleCommands::Command&) -> std::optional<uint8_t> {
        if (answer < 0) {
            return std::nullopt;
        }
        return uint8_t(answer);
    });
    // Lists message id and interval of the rate commands in the order they arrived and leaves
    // other commands out. It is evaluated again on each poll of the waits below.
    const auto intervals = [&testVehicle] {
        QList<QPair<int, float>> sent;
        for (const TestVehicleCommands::Command& command : testVehicle.commands().received()) {
            if (command.command == cmdSetMessageInterval) {
                sent.append({ int(command.params[0]), command.params[1] });
            }
        }
        return sent;
    };
    constexpr int attitudeQuaternion = 31;
    constexpr int attitudeTarget = 83;
    // 10000 microseconds is 100 Hz.
    const QList<QPair<int, float>> raised = { { attitudeTarget, 10000.0f }, { attitudeQuaternion, 10000.0f } };
    // Every outcome moves the sequence on: whatever the vehicle says, both messages are raised and
    // then both put back to their default rate (0), the last raised first.
    vehicle->setPIDTuningTelemetryMode(Vehicle::ModeRateAndAttitude);
    QTRY_COMPARE_WITH_TIMEOUT(intervals(), raised, 5000);
    // Waits for the sequence to finish; switching the mode off earlier would test a change while
    // running, which pidTuningSwitchWhileRunning() does.
    QTRY_COMPARE_WITH_TIMEOUT(vehicle->messageRequests()->streamRateConfig().state(), StreamRateConfig::RateIdle, 5000);
    vehicle->setPIDTuningTelemetryMode(Vehicle::ModeDisabled);
    // The list of received commands is not cleared in between, so the expected one starts with the
    // two raises.
    const QList<QPair<int, float>> restored
        = raised + QList<QPair<int, float>> { { attitudeQuaternion, 0.0f }, { attitudeTarget, 0.0f } };
    QTRY_COMPARE_WITH_TIMEOUT(intervals(), restored, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(vehicle->messageRequests()->streamRateConfig().state(), StreamRateConfig::RateIdle, 5000);
    QVERIFY(vehicle->messageRequests()->streamRateConfig().restoreStack().isEmpty());
}

void tst_VehicleMessageRequests::pidTuningSwitchWhileRunning()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    const auto intervals = [&testVehicle] {
        QList<QPair<int, float>> sent;
        for (const TestVehicleCommands::Command& command : testVehicle.commands().received()) {
            if (command.command == cmdSetMessageInterval) {
                sent.append({ int(command.params[0]), command.params[1] });
            }
        }
        return sent;
    };
    // A second mode asked for while the first is still being applied: the first one's raised
    // message is put back before the second set goes up; only the latest request counts.
    vehicle->setPIDTuningTelemetryMode(Vehicle::ModeRateAndAttitude);
    vehicle->setPIDTuningTelemetryMode(Vehicle::ModeAltitudeAndAirspeed);
    QTRY_COMPARE_WITH_TIMEOUT(vehicle->messageRequests()->streamRateConfig().state(), StreamRateConfig::RateIdle, 5000);
    // 83 had already gone out when the mode changed, so it is set back to 0 before 74 and 62 are
    // raised. The first mode's other message, 31, does not appear: its turn had not come.
    const QList<QPair<int, float>> expected = { { 83, 10000.0f }, { 83, 0.0f }, { 74, 10000.0f }, { 62, 10000.0f } };
    QCOMPARE(intervals(), expected);
    // The stack holds what has to be put back, in the order it was raised. 83 is no longer on it,
    // since it already has its default rate again.
    QCOMPARE(vehicle->messageRequests()->streamRateConfig().restoreStack(), QList<int>({ 74, 62 }));
}

QTEST_GUILESS_MAIN(tst_VehicleMessageRequests)
#include "tst_VehicleMessageRequests.moc"
