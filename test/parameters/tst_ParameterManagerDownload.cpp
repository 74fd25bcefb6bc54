// The parameter download against scripted vehicles over UDP on 127.0.0.1, with the manager's timers
// shortened: a clean stream, indices lost and asked for again in batches, seeded random loss, and a
// vehicle that never answers the list request.

#include "ParameterTestSupport.h"

#include <QtCore/QMap>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtTest/QtTest>

#include <memory>

using namespace ParameterTest;

// Drives a real ParameterManager through its public calls and compares what it signals, stores and
// sends with what a scripted TestVehicle answered or withheld. Most tests run the same path:
// script the vehicle, connect it, attach the spies and recorders, call refreshallParameters(0),
// let the event loop deliver the traffic, then check both the manager's state and the requests the
// vehicle received. Qt Test calls init() and cleanup() around each test and data row, so each gets
// its own backend, while the vehicle manager is shared by them all. Spies must be attached before
// the refresh, and expected warnings announced before they are raised, because any other warning
// fails the test.
class tst_ParameterManagerDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void productionTimers();
    void cleanStream();
    void lostIndicesAskedForInBatches();
    // Qt Test runs the slot with the _data suffix first and then calls the test once for each row
    // it added.
    void seededLoss_data();
    void seededLoss();
    void silentVehicle_data();
    void silentVehicle();
    void unsolicitedValueIgnoredUntilAnswered();
    void secondComponentFirst();
    void refreshAfterCompletion();
    void highLatencyLink();

private:
    // The process-wide instance, fetched once in initTestCase() and not owned here. Its vehicle
    // list outlives a single test, which is why cleanup() checks that it is empty.
    MultiVehicleManager* _manager = nullptr;
    // Made anew by init(), so the user messages it collects start from an empty list in each test.
    std::unique_ptr<VehicleTestBackend> _backend;
};

void tst_ParameterManagerDownload::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("TalvenkoParameterDownloadTest"));
    _manager = MultiVehicleManager::instance();
    _manager->setGcsHeartBeatEnabled(false);
    useTestTiming();
}

void tst_ParameterManagerDownload::init()
{
    // The pattern matches any warning with at least one character. Qt Test forgets such patterns
    // when a test function ends, so this has to be set here and not once in initTestCase(). A test
    // that expects a warning must call QTest::ignoreMessage() before it appears.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _backend = std::make_unique<VehicleTestBackend>();
    ParameterTest::ignoreVehicleSetup(*_backend);
}

void tst_ParameterManagerDownload::cleanup()
{
    // By now the test function has returned and its local Links and TestVehicle are destroyed. A
    // vehicle still counted here would carry over into the next test through the shared manager.
    QCOMPARE(_manager->vehicleCount(), 0);
    _backend.reset();
}

// Looks at a newly constructed Timing instead of the timing in use, which initTestCase() has
// already shortened.
void tst_ParameterManagerDownload::productionTimers()
{
    // What the tests shorten: 5000 ms after a list request, 3000 ms of silence before re-requests.
    const ParameterManager::Timing production;
    QCOMPARE(production.initialRequestMsecs, 5000);
    QCOMPARE(production.waitMsecs, 3000);
}

void tst_ParameterManagerDownload::cleanStream()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    testVehicle.parameters().fill(500);
    // One stream, paced so that the link's socket buffer never overflows on a busy machine.
    testVehicle.parameters().setIntervalMsecs(1);
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    ParameterManager* const parameters = vehicle->parameterManager();

    QList<float> progress;
    connect(parameters, &ParameterManager::loadProgressChanged, this, [&progress](float value) { progress << value; });
    // Notes the order of the ready and missing signals and how many facts existed when ready was
    // signalled, which could not be told from the final state.
    ReadinessRecorder readiness(parameters);
    QSignalSpy ready(parameters, &ParameterManager::parametersReadyChanged);

    parameters->refreshallParameters(0);
    // wait() runs the event loop and needs a new emission after it is called. That works here
    // because the values can only arrive through that loop, after the refresh has returned.
    QVERIFY(ready.wait(5000));

    // Complete on the last value, with nothing asked for again.
    QCOMPARE(readiness.events, QStringList({ QStringLiteral("ready 1"), QStringLiteral("missing 0") }));
    // All 500 facts are already there when ready is signalled, so a slot connected to that signal
    // can look up any parameter at once.
    QCOMPARE(readiness.factsAtReady, 500);
    QVERIFY(parameters->parametersReady());
    QVERIFY(!parameters->missingParameters());
    QCOMPARE(testVehicle.receivedCount(MAVLINK_MSG_ID_PARAM_REQUEST_LIST), 1);
    QCOMPARE(testVehicle.receivedCount(MAVLINK_MSG_ID_PARAM_REQUEST_READ), 0);

    // 0.002, 0.004 .. 0.998, then back to 0 with the last value.
    QCOMPARE(progress.count(), 500);
    for (int i = 0; i < 499; i++) {
        // The division is done in double and narrowed afterwards. For i = 0 it gives 1 / 500 =
        // 0.002, for i = 498 it gives 499 / 500 = 0.998.
        QCOMPARE(progress[i], float(double(i + 1) / 500.0));
    }
    QCOMPARE(progress.last(), 0.0f);
    QCOMPARE(parameters->loadProgress(), 0.0);

    QCOMPARE(parameters->componentIds(), QList<int>({ 1 }));
    // Component -1 stands for the default component, here 1, the only one that sent values. The
    // filled value is half the index: 321 / 2 = 160.5.
    QCOMPARE(parameters->getParameter(-1, QStringLiteral("PARAM_0321"))->rawValue().toFloat(), 160.5f);

    // No wait timer is left behind to ask for anything later.
    QVERIFY(!QTest::qWaitFor(
        [&testVehicle] { return testVehicle.receivedCount(MAVLINK_MSG_ID_PARAM_REQUEST_READ) > 0; }, 3 * waitMsecs));
}

void tst_ParameterManagerDownload::lostIndicesAskedForInBatches()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    testVehicle.parameters().fill(100);
    // The list loses indices 10..30 once each; index 17 never arrives.
    auto lostOnce = std::make_shared<QSet<int>>();
    // The set is held through a shared pointer because the predicate below captures by copy and
    // its captures are const; through the pointer it can still take entries out.
    for (int index = 10; index <= 30; index++) {
        lostOnce->insert(index);
    }
    testVehicle.dropOutgoingIf(
        [lostOnce](const mavlink_message_t& message) {
            if (message.msgid != MAVLINK_MSG_ID_PARAM_VALUE) {
                return false;
            }
            const int index = paramValueIndex(message);
            // QSet::remove() returns true only if the entry was there. Index 12 is therefore
            // dropped the first time and let through when it is sent again, while 17 is caught by
            // the first condition each time. The limit of 1 << 30 drops that follows is high
            // enough never to end this.
            return index == 17 || lostOnce->remove(index);
        },
        1 << 30);
    ParameterTraffic traffic(testVehicle);

    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    ParameterManager* const parameters = vehicle->parameterManager();
    ReadinessRecorder readiness(parameters);
    QSignalSpy ready(parameters, &ParameterManager::parametersReadyChanged);

    // Has to be registered before the refresh, as init() makes unannounced warnings fail the test.
    // It is also a check in itself: Qt Test fails the test if the announced message never comes.
    // The pattern ends in component:index, so 1:17 is index 17 of component 1.
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QStringLiteral("V:%1.*The following parameter indices could not be loaded after the "
                                          "maximum number of retries: .*1:17")
                               .arg(vehicle->id())));
    parameters->refreshallParameters(0);
    QVERIFY(ready.wait(10000));

    // Giving up on an index still ends in ready, followed by missing 1, so a caller that waits for
    // ready alone must also look at missingParameters().
    QCOMPARE(readiness.events, QStringList({ QStringLiteral("ready 1"), QStringLiteral("missing 1") }));
    QVERIFY(parameters->parametersReady());
    QVERIFY(parameters->missingParameters());
    QCOMPARE(parameters->parameterNames(1).count(), 99);
    QVERIFY(!parameters->parameterExists(1, QStringLiteral("PARAM_0017")));
    QVERIFY(parameters->parameterExists(1, QStringLiteral("PARAM_0030")));
    QCOMPARE(testVehicle.receivedCount(MAVLINK_MSG_ID_PARAM_REQUEST_LIST), 1);

    const QList<ReadRequest> requests = readRequests(testVehicle);
    QVERIFY(!requests.isEmpty());
    // The first batch follows one wait of silence after the list and holds 11 indices, 10..20.
    QVERIFY2(traffic.silenceBeforeFirstRequest() >= earliest(waitMsecs),
        qPrintable(QStringLiteral("%1 ms").arg(traffic.silenceBeforeFirstRequest())));
    // Guards the indexing in the loop below. A correct run sends at least 25 requests: one for
    // each of the 20 indices lost once, and five for index 17.
    QVERIFY(requests.count() >= 11);
    QList<int> firstBatch;
    for (int i = 0; i < 11; i++) {
        firstBatch << requests[i].index;
    }
    QList<int> expected;
    for (int index = 10; index <= 20; index++) {
        expected << index;
    }
    QCOMPARE(firstBatch, expected);
    QVERIFY(traffic.batchesWithin(11));

    // QMap keeps its keys sorted, so tries.keys() can be compared directly with an ascending list,
    // whatever order the requests came in. A key seen for the first time starts at 0.
    QMap<int, int> tries;
    for (const ReadRequest& request : requests) {
        QCOMPARE(request.component, 1);
        QVERIFY(request.name.isEmpty());
        tries[request.index]++;
    }
    // Only the lost indices were asked for, each by index; 17, which never came, exactly 5 times.
    QList<int> lost;
    for (int index = 10; index <= 30; index++) {
        lost << index;
    }
    QCOMPARE(tries.keys(), lost);
    QCOMPARE(tries.value(17), 5);
    // Its five requests each came after a wait of silence.
    QList<qint64> times17;
    for (const ReadRequest& request : requests) {
        if (request.index == 17) {
            times17 << request.msecs;
        }
    }
    for (int i = 1; i < times17.count(); i++) {
        // Only the lower bound is checked, so a busy machine that fires a timer late does not fail
        // the test.
        QVERIFY(times17[i] - times17[i - 1] >= earliest(waitMsecs));
    }

    // QString::arg() replaces every occurrence of the lowest numbered marker, so the first call
    // fills both places of %1 with the application name and the second fills %2 with the vehicle
    // id.
    const QString message = QStringLiteral(
        "%1 was unable to retrieve the full set of parameters from vehicle %2. This will cause %1 to be unable to "
        "display its full user interface. If you are using modified firmware, you may need to resolve any vehicle "
        "startup errors to resolve the issue. If you are using standard firmware, you may need to upgrade to a "
        "newer version to resolve the issue.")
                                .arg(QCoreApplication::applicationName())
                                .arg(vehicle->id());
    // Comparing the whole list also proves that the user is told once, not once for each retry.
    QCOMPARE(_backend->messages, QStringList({ message }));
}

void tst_ParameterManagerDownload::seededLoss_data()
{
    // The share of values lost, from 0 to 1. With 500 parameters, 0.05 loses about 25 values of
    // the list and 0.20 about 100, the latter far more than one batch can hold.
    QTest::addColumn<double>("loss");
    QTest::newRow("5 %") << 0.05;
    QTest::newRow("20 %") << 0.20;
}

void tst_ParameterManagerDownload::seededLoss()
{
    QFETCH(double, loss);
    VehicleTest::Links links;
    TestVehicle testVehicle;
    testVehicle.parameters().fill(500);
    testVehicle.parameters().setIntervalMsecs(1);
    testVehicle.parameters().loseValues(loss);
    ParameterTraffic traffic(testVehicle);
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    ParameterManager* const parameters = vehicle->parameterManager();
    QSignalSpy ready(parameters, &ParameterManager::parametersReadyChanged);

    parameters->refreshallParameters(0);
    // Allows more time than the clean stream, because every round of re-requests that goes
    // unanswered costs another wait of silence.
    QVERIFY(ready.wait(15000));
    QVERIFY(!parameters->missingParameters());
    QCOMPARE(parameters->parameterNames(-1).count(), 500);
    QCOMPARE(parameters->getParameter(-1, QStringLiteral("PARAM_0499"))->rawValue().toFloat(), 249.5f);
    QCOMPARE(testVehicle.receivedCount(MAVLINK_MSG_ID_PARAM_REQUEST_LIST), 1);

    const QList<ReadRequest> requests = readRequests(testVehicle);
    QVERIFY(!requests.isEmpty());
    QMap<int, int> tries;
    for (const ReadRequest& request : requests) {
        // Counts before comparing, so a sixth request for the same index fails here. Five is the
        // same limit that index 17 reaches in lostIndicesAskedForInBatches().
        QVERIFY(++tries[request.index] <= 5);
    }
    // At most 11 indices are awaited at a time: the batch refills only as values come.
    QVERIFY(traffic.batchesWithin(11));
    // The first re-request waited for a whole wait of silence after the last value of the list.
    QVERIFY2(traffic.silenceBeforeFirstRequest() >= earliest(waitMsecs),
        qPrintable(QStringLiteral("%1 ms").arg(traffic.silenceBeforeFirstRequest())));
    QVERIFY(_backend->messages.isEmpty());
}

void tst_ParameterManagerDownload::silentVehicle_data()
{
    QTest::addColumn<int>("autopilot");
    QTest::addColumn<int>("listRequests");
    // Whether the user gets a message when the vehicle never answers. The generic autopilot is the
    // row without one, although its list requests are repeated just as often as for PX4.
    QTest::addColumn<bool>("told");
    QTest::newRow("PX4") << 12 << 5 << true;
    QTest::newRow("generic") << 0 << 5 << false;
    // The first load asks for the packed file over FTP; the vehicle has none, so the list follows,
    // and the failed FTP attempt counts as the first of the five.
    QTest::newRow("ArduPilot") << 3 << 4 << true;
}

void tst_ParameterManagerDownload::silentVehicle()
{
    QFETCH(int, autopilot);
    QFETCH(int, listRequests);
    QFETCH(bool, told);
    VehicleTest::Links links;
    TestVehicle testVehicle;
    testVehicle.setAutopilot(uint8_t(autopilot));
    // The vehicle still connects but leaves parameter requests unanswered.
    testVehicle.parameters().setEnabled(false);
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    ParameterManager* const parameters = vehicle->parameterManager();
    QSignalSpy ready(parameters, &ParameterManager::parametersReadyChanged);
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("no parameters from the default component 1")));

    parameters->refreshallParameters(0);
    // Five request intervals with a factor of three to spare. The macro returns as soon as the
    // count matches, so the long limit costs time only on failure.
    QTRY_COMPARE_WITH_TIMEOUT(
        testVehicle.receivedCount(MAVLINK_MSG_ID_PARAM_REQUEST_LIST), listRequests, 5 * initialRequestMsecs * 3);
    const QString message = QStringLiteral("Vehicle %1 did not respond to request for parameters. This will cause %2 "
                                           "to be unable to display its full user interface.")
                                .arg(vehicle->id())
                                .arg(QCoreApplication::applicationName());
    // The message is awaited separately because the last list request still has its own interval
    // to run out before the load is given up.
    if (told) {
        QTRY_COMPARE_WITH_TIMEOUT(_backend->messages, QStringList({ message }), 3 * initialRequestMsecs);
    } else {
        // As long as a told vehicle would have waited for its message: nothing comes.
        QVERIFY(!QTest::qWaitFor([this] { return !_backend->messages.isEmpty(); }, 3 * initialRequestMsecs));
    }
    // Then nothing more is asked for, and the load ends as incomplete so that the bring-up goes on.
    QVERIFY(!QTest::qWaitFor(
        [&testVehicle, listRequests] {
            return testVehicle.receivedCount(MAVLINK_MSG_ID_PARAM_REQUEST_LIST) > listRequests;
        },
        2 * initialRequestMsecs));
    QVERIFY(parameters->parametersReady());
    QVERIFY(parameters->missingParameters());
    // Ready was signalled exactly once, even though not a single parameter was loaded.
    QCOMPARE(ready.count(), 1);

    const QList<TestVehicle::Frame> lists = testVehicle.receivedOf(MAVLINK_MSG_ID_PARAM_REQUEST_LIST);
    // Starts at 1 because each request is compared with the one before it: five requests give four
    // gaps, four give three.
    for (int i = 1; i < lists.count(); i++) {
        const qint64 gap = lists[i].msecs - lists[i - 1].msecs;
        QVERIFY2(gap >= earliest(initialRequestMsecs), qPrintable(QStringLiteral("%1 ms").arg(gap)));
    }
    for (const TestVehicle::Frame& frame : lists) {
        mavlink_param_request_list_t request {};
        mavlink_decode_param_request_list(&frame.message, &request);
        QCOMPARE(int(request.target_system), vehicle->id());
        // In MAVLink, target component 0 addresses all components of the system, so a camera or
        // gimbal may answer the same request as the autopilot.
        QCOMPARE(int(request.target_component), 0);
        // This is the sender's component id from the frame header, whereas the two targets above
        // come from the decoded payload.
        QCOMPARE(int(frame.message.compid), 190);
    }
}

void tst_ParameterManagerDownload::unsolicitedValueIgnoredUntilAnswered()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    testVehicle.parameters().fill(3);
    // Automatic answers are off, so the test itself decides when the list counts as answered, by
    // calling sendValue().
    testVehicle.parameters().setEnabled(false);
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    ParameterManager* const parameters = vehicle->parameterManager();
    parameters->refreshallParameters(0);
    QTRY_COMPARE(testVehicle.receivedCount(MAVLINK_MSG_ID_PARAM_REQUEST_LIST), 1);

    // A value the vehicle streams on its own (index 65535) while the list request is unanswered.
    char name[17] = "BAT_CAPACITY";
    testVehicle.send(mavlink_pack_param_value, name, 5000.0f, uint8_t(9), uint16_t(3), uint16_t(65535));
    // The answer to the list, then the same stream value again.
    testVehicle.parameters().sendValue(0);
    QTRY_VERIFY(parameters->parameterExists(1, QStringLiteral("PARAM_0000")));
    // The stream value was sent before PARAM_0000, which has now been stored, so its absence means
    // that it was ignored and not merely late.
    QVERIFY(!parameters->parameterExists(1, QStringLiteral("BAT_CAPACITY")));
    testVehicle.send(mavlink_pack_param_value, name, 5200.0f, uint8_t(9), uint16_t(3), uint16_t(65535));
    QTRY_VERIFY(parameters->parameterExists(1, QStringLiteral("BAT_CAPACITY")));
    // The second stream value differs from the first on purpose: 5200 shows that the fact was made
    // from the later message, and 5000 would mean that the early one had been kept.
    QCOMPARE(parameters->getParameter(1, QStringLiteral("BAT_CAPACITY"))->rawValue().toFloat(), 5200.0f);
}

void tst_ParameterManagerDownload::secondComponentFirst()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    testVehicle.parameters().fill(5);
    testVehicle.parameters().setEnabled(false);
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    ParameterManager* const parameters = vehicle->parameterManager();
    ReadinessRecorder readiness(parameters);
    parameters->refreshallParameters(0);
    QTRY_COMPARE(testVehicle.receivedCount(MAVLINK_MSG_ID_PARAM_REQUEST_LIST), 1);

    // A camera's 20 values come first, all of them: not complete without the autopilot's.
    for (int index = 0; index < 20; index++) {
        // MAVLink parameter names hold up to 16 characters; the 17th byte leaves room for the
        // terminator, which qstrncpy() always writes.
        char name[17] = {};
        qstrncpy(name, qPrintable(QStringLiteral("CAM_%1").arg(index)), sizeof(name));
        mavlink_message_t message {};
        // Packed by hand in order to send as component 154. Count and index are per component, so
        // this one announces 20 values of its own, independent of the autopilot's 5.
        mavlink_pack_param_value(testVehicle.systemId(), 154, TestVehicle::packChannel, &message, name, float(index),
            uint8_t(9), uint16_t(20), uint16_t(index));
        testVehicle.sendMessage(message);
    }
    QTRY_COMPARE(parameters->parameterNames(154).count(), 20);
    // Component 154 has all 20 of its 20 values here, yet that does not make the load ready while
    // the default component has sent none.
    QVERIFY(!parameters->parametersReady());

    // The autopilot's values follow within the wait: complete on its last one, with both components.
    for (int index = 0; index < 5; index++) {
        testVehicle.parameters().sendValue(index);
    }
    QTRY_VERIFY(parameters->parametersReady());
    QCOMPARE(readiness.events, QStringList({ QStringLiteral("ready 1"), QStringLiteral("missing 0") }));
    // 25 values have arrived in all, but the recorder counts 5, those of the autopilot's
    // component.
    QCOMPARE(readiness.factsAtReady, 5);
    QCOMPARE(parameters->componentIds(), QList<int>({ 1, 154 }));
    QCOMPARE(testVehicle.receivedCount(MAVLINK_MSG_ID_PARAM_REQUEST_READ), 0);
}

void tst_ParameterManagerDownload::refreshAfterCompletion()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    testVehicle.parameters().fill(20);
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    ParameterManager* const parameters = vehicle->parameterManager();
    QSignalSpy ready(parameters, &ParameterManager::parametersReadyChanged);
    parameters->refreshallParameters(0);
    QVERIFY(ready.wait(5000));

    // Asked again after completion: values are updated, lost ones asked for; ready is not repeated.
    testVehicle.parameters().set(QStringLiteral("PARAM_0003"), 42.0f);
    testVehicle.parameters().set(QStringLiteral("PARAM_0007"), 43.0f);
    // Drops index 7 once only, so the list loses it and the answer to the re-request gets through.
    testVehicle.dropOutgoingIf(
        [](const mavlink_message_t& message) {
            return message.msgid == MAVLINK_MSG_ID_PARAM_VALUE && paramValueIndex(message) == 7;
        },
        1);
    parameters->refreshallParameters(0);
    // Polls for the value because a second refresh does not signal ready again and there is
    // nothing to wait for on the spy.
    QTRY_COMPARE(parameters->getParameter(-1, QStringLiteral("PARAM_0003"))->rawValue().toFloat(), 42.0f);
    QTRY_COMPARE(parameters->getParameter(-1, QStringLiteral("PARAM_0007"))->rawValue().toFloat(), 43.0f);
    // The received frames were not cleared between the two loads, so a count of 1 also shows that
    // the first load asked for nothing again.
    QCOMPARE(readRequests(testVehicle).count(), 1);
    QCOMPARE(readRequests(testVehicle).first().index, 7);
    QTRY_COMPARE(parameters->loadProgress(), 0.0);
    QCOMPARE(ready.count(), 1);
    QVERIFY(parameters->parametersReady());
    QVERIFY(!parameters->missingParameters());
}

void tst_ParameterManagerDownload::highLatencyLink()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    testVehicle.parameters().fill(3);
    QVERIFY(testVehicle.start());
    // The link is set up step by step here because it needs the high latency flag.
    links.connect(testVehicle, QStringLiteral("Satellite"), true /* high latency */);
    QSignalSpy added(_manager, &MultiVehicleManager::vehicleAdded);
    testVehicle.sendHeartbeat();
    QVERIFY(added.wait(3000));
    // Forgets what the vehicle received while it was being connected, so that the list request
    // counted below belongs to the refresh.
    testVehicle.clearReceived();
    // First emission, first argument: the vehicle that the manager created on receiving the
    // heartbeat.
    Vehicle* const vehicle = added.first().first().value<Vehicle*>();
    ParameterManager* const parameters = vehicle->parameterManager();
    ReadinessRecorder readiness(parameters);

    // Done at once, as incomplete; the request still goes.
    parameters->refreshallParameters(0);
    // No event loop runs between the refresh and this check, so the state must have been set
    // inside the call itself. A spy's wait() after the call would miss the signal.
    QVERIFY(parameters->parametersReady());
    QVERIFY(parameters->missingParameters());
    QCOMPARE(readiness.events, QStringList({ QStringLiteral("ready 1"), QStringLiteral("missing 1") }));
    QTRY_COMPARE(testVehicle.receivedCount(MAVLINK_MSG_ID_PARAM_REQUEST_LIST), 1);
    // Unlike a load that gives up on an index, this one ends as incomplete without telling the
    // user.
    QVERIFY(_backend->messages.isEmpty());
}

// Supplies main(). The moc file is included below because a class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_MAIN(tst_ParameterManagerDownload)
#include "tst_ParameterManagerDownload.moc"
