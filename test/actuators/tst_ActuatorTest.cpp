// The actuator test against a scripted PX4 vehicle over UDP: the MAV_CMD_ACTUATOR_TEST stream the
// sliders make (what each command carries, one in flight per function, two sliders side by side, the
// stop after 100 ms of silence), refusals shown once and on their own motor when an answer is lost or late, unanswered
// commands dropped quietly, running functions stopped when a parameter change replaces the sliders, and a vehicle that
// goes mid-test.

#include "ActuatorTest.h"
#include "ActuatorsVehicleFixture.h"
#include "LinkInterface.h"
#include "VehicleLinkManager.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <algorithm>
#include <optional>

using namespace ActuatorsTest;
using ActuatorTesting::ActuatorTest;
using State = ActuatorTest::State;

namespace {

constexpr uint16_t actuatorTestCommand = TestVehicleActuators::actuatorTest;

// The page's held sliders: every 50 ms each reports its value again.
class HeldSliders : public QObject
{
public:
    HeldSliders(ActuatorTest& test, const QList<QPair<int, float>>& sliders)
        : _test(&test)
        , _sliders(sliders)
    {
        connect(&_timer, &QTimer::timeout, this, &HeldSliders::_report);
        _timer.start(50);
        _report();
    }
    void release() { _timer.stop(); }

private:
    void _report()
    {
        if (!_test) {
            return;
        }
        for (const auto& [index, value] : _sliders) {
            _test->setChannelTo(index, value);
        }
    }

    QPointer<ActuatorTest> _test;
    QList<QPair<int, float>> _sliders;
    QTimer _timer;
};

bool isStop(const TestVehicleActuators::Received& received)
{
    return std::isnan(received.command.params[0]);
}

QList<int> stopFunctions(const QList<TestVehicleActuators::Received>& commands)
{
    QList<int> functions;
    for (const TestVehicleActuators::Received& received : commands) {
        if (isStop(received)) {
            functions << functionOf(received);
        }
    }
    std::sort(functions.begin(), functions.end());
    return functions;
}

// Motors 1 to 8 on the first eight main outputs.
Parameters octoParameters()
{
    Parameters parameters = quadParameters();
    setParameter(parameters, QStringLiteral("CA_ROTOR_COUNT"), 8);
    for (int i = 0; i < 8; ++i) {
        setParameter(parameters, QStringLiteral("PWM_MAIN_FUNC%1").arg(i + 1), 101 + i);
        setParameter(parameters, QStringLiteral("CA_ROTOR%1_PX").arg(i), i % 2 ? 1.0 : -1.0);
        setParameter(parameters, QStringLiteral("CA_ROTOR%1_PY").arg(i), i < 4 ? 1.0 : -1.0);
        setParameter(parameters, QStringLiteral("CA_ROTOR%1_PZ").arg(i), 0.0);
        setParameter(parameters, QStringLiteral("CA_ROTOR%1_KM").arg(i), 0.05);
    }
    return parameters;
}

} // namespace

class tst_ActuatorTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void streamStopsAfterSilence();
    void oneCommandInFlight();
    void twoSlidersTakeTurns();
    void eightMotorsWaitForNoOther();
    void idleRequestsSendNothing();
    void answerStaysWithItsMotor_data();
    void answerStaysWithItsMotor();
    void refusalShownOnce_data();
    void refusalShownOnce();
    void unansweredCommandDropped();
    void parameterChangeStopsRunning();
    void vehicleGoesMidTest();

private:
    std::unique_ptr<VehicleTestBackend> _backend;
};

void tst_ActuatorTest::initTestCase()
{
    initProcess(QStringLiteral("TalvenkoActuatorTestTest"));
}

void tst_ActuatorTest::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _backend = std::make_unique<VehicleTestBackend>();
}

void tst_ActuatorTest::cleanup()
{
    _backend.reset();
}

void tst_ActuatorTest::streamStopsAfterSilence()
{
    Connection connection;
    QVERIFY(connection.connect(quadParameters(), fixtureBytes(QStringLiteral("px4_outputs.json"))));
    ActuatorTest* const test = connection.actuators->actuatorTest();
    test->setActive(true);
    QTest::ignoreMessage(QtWarningMsg, "Stopping actuator due to timeout: 0");
    test->setChannelTo(0, 0.5f);
    QTRY_VERIFY(!stopFunctions(connection.responder.commandLongs(actuatorTestCommand)).isEmpty());
    QTRY_COMPARE(test->state(0), State::NotActive);
    QVERIFY(!test->commandInProgress());

    const QList<TestVehicleActuators::Received> commands = connection.responder.commandLongs(actuatorTestCommand);
    QVERIFY(commands.size() >= 2);
    for (int i = 0; i < commands.size(); ++i) {
        const TestVehicleCommands::Command& command = commands.at(i).command;
        QCOMPARE(command.targetComponent, uint8_t(1));
        QCOMPARE(command.params[4], 1101.0f);
        QCOMPARE(command.params[2], 0.0f);
        QCOMPARE(command.params[3], 0.0f);
        QCOMPARE(command.params[5], 0.0f);
        QCOMPARE(command.params[6], 0.0f);
        if (i < commands.size() - 1) {
            // Refreshed while running: the vehicle stops it by itself a second after the last.
            QCOMPARE(command.params[0], 0.5f);
            QCOMPARE(command.params[1], 1.0f);
        } else {
            QVERIFY(std::isnan(command.params[0]));
            QCOMPARE(command.params[1], 0.0f);
        }
    }
    QCOMPARE(stopFunctions(commands), QList<int>({ 101 }));
    QVERIFY(_backend->messages.isEmpty());
}

void tst_ActuatorTest::oneCommandInFlight()
{
    Connection connection;
    QVERIFY(connection.connect(quadParameters(), fixtureBytes(QStringLiteral("px4_outputs.json"))));
    connection.responder.setAnswer(actuatorTestCommand, 0, 20);
    ActuatorTest* const test = connection.actuators->actuatorTest();
    test->setActive(true);
    HeldSliders sliders(*test, { { 2, 0.25f } });
    QTRY_VERIFY(connection.responder.commandLongs(actuatorTestCommand).size() >= 6);
    sliders.release();
    test->setActive(false);
    QTRY_COMPARE(test->state(2), State::NotActive);

    // No command arrived while the answer to the one before was still to come.
    for (const TestVehicleActuators::Received& received : connection.responder.commandLongs(actuatorTestCommand)) {
        QCOMPARE(received.answersPending, 0);
        QCOMPARE(functionOf(received), 103);
    }
}

void tst_ActuatorTest::twoSlidersTakeTurns()
{
    Connection connection;
    QVERIFY(connection.connect(quadParameters(), fixtureBytes(QStringLiteral("px4_outputs.json"))));
    connection.responder.setAnswer(actuatorTestCommand, 0, 5);
    ActuatorTest* const test = connection.actuators->actuatorTest();
    test->setActive(true);
    HeldSliders sliders(*test, { { 0, 0.3f }, { 1, 0.6f } });
    QTRY_VERIFY(connection.responder.commandLongs(actuatorTestCommand).size() >= 8);
    sliders.release();
    const QList<TestVehicleActuators::Received> running = connection.responder.commandLongs(actuatorTestCommand);
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(functionOf(running.at(i)), i % 2 ? 102 : 101);
        QCOMPARE(running.at(i).command.params[0], i % 2 ? 0.6f : 0.3f);
        // Each function waits for its own answer; the other function's command may be on its way.
        QVERIFY(running.at(i).answersPending <= 1);
    }

    // Switching off stops each running actuator once.
    connection.responder.clear();
    test->setActive(false);
    QTRY_VERIFY(test->state(0) == State::NotActive && test->state(1) == State::NotActive);
    QCOMPARE(stopFunctions(connection.responder.commandLongs(actuatorTestCommand)), QList<int>({ 101, 102 }));
}

// "All Motors" on an octocopter over a slow link: no motor waits for another motor's answer, so each
// is refreshed once per round trip instead of once per eight.
void tst_ActuatorTest::eightMotorsWaitForNoOther()
{
    Connection connection;
    QVERIFY(connection.connect(octoParameters(), fixtureBytes(QStringLiteral("px4_outputs.json"))));
    ActuatorTest* const test = connection.actuators->actuatorTest();
    QCOMPARE(test->actuators()->count(), 8);
    connection.responder.setAnswer(actuatorTestCommand, 0, 150);
    test->setActive(true);
    QList<QPair<int, float>> all;
    for (int i = 0; i < 8; ++i) {
        all.append({ i, 0.3f });
    }
    HeldSliders sliders(*test, all);
    QTRY_VERIFY(connection.responder.commandLongs(actuatorTestCommand).size() >= 16);
    sliders.release();
    test->setActive(false);
    QTRY_VERIFY(!test->commandInProgress());

    const QList<TestVehicleActuators::Received> commands = connection.responder.commandLongs(actuatorTestCommand);
    QList<int> firstRound;
    for (int i = 0; i < 8; ++i) {
        firstRound << functionOf(commands.at(i));
    }
    std::sort(firstRound.begin(), firstRound.end());
    QCOMPARE(firstRound, QList<int>({ 101, 102, 103, 104, 105, 106, 107, 108 }));
    // The eighth went out while the seven before it still waited for their answers.
    QCOMPARE(commands.at(7).answersPending, 7);
    // No function had two commands outstanding.
    QMap<int, int> sent;
    for (const TestVehicleActuators::Received& received : commands) {
        QVERIFY(received.answersPending < 8);
        sent[functionOf(received)]++;
    }
    QCOMPARE(sent.size(), 8);
}

void tst_ActuatorTest::idleRequestsSendNothing()
{
    Connection connection;
    QVERIFY(connection.connect(quadParameters(), fixtureBytes(QStringLiteral("px4_outputs.json"))));
    ActuatorTest* const test = connection.actuators->actuatorTest();
    // Switch off: no slider moves anything. Nothing runs: nothing to stop. Out of range: ignored.
    test->setChannelTo(0, 0.5f);
    test->stopControl(-1);
    test->stopControl(-2);
    test->stopControl(4);
    test->setActive(true);
    test->setChannelTo(4, 0.5f);
    test->setChannelTo(-1, 0.5f);

    QTest::ignoreMessage(QtWarningMsg, "Stopping actuator due to timeout: 3");
    test->setChannelTo(3, 0.75f);
    QTRY_COMPARE(test->state(3), State::NotActive);
    const QList<TestVehicleActuators::Received> commands = connection.responder.commandLongs(actuatorTestCommand);
    QVERIFY(!commands.isEmpty());
    for (const TestVehicleActuators::Received& received : commands) {
        QCOMPARE(functionOf(received), 104);
    }
    QCOMPARE(commands.first().command.params[0], 0.75f);
}

// COMMAND_ACK names no function: with eight commands out, one answer lost or overtaken must not
// move another motor's refusal onto its neighbour.
void tst_ActuatorTest::answerStaysWithItsMotor_data()
{
    QTest::addColumn<std::optional<uint8_t>>("firstAnswerOfMotor3");
    QTest::addColumn<int>("delayMsecs");

    QTest::newRow("lost") << std::optional<uint8_t>() << 0;
    QTest::newRow("late, after the others") << std::optional<uint8_t>(0) << 200; // within the 300 ms wait
}

void tst_ActuatorTest::answerStaysWithItsMotor()
{
    QFETCH(std::optional<uint8_t>, firstAnswerOfMotor3);
    QFETCH(int, delayMsecs);

    bool motor3Answered = false; // outlives the vehicle's rule
    Connection connection;
    QVERIFY(connection.connect(octoParameters(), fixtureBytes(QStringLiteral("px4_outputs.json"))));
    ActuatorTest* const test = connection.actuators->actuatorTest();
    QCOMPARE(test->actuators()->count(), 8);
    // Motor 6 is always denied; motor 3's first answer is lost or comes after the others'.
    connection.responder.setRule(actuatorTestCommand, [&](const TestVehicleCommands::Command& command) {
        const int function = int(std::lround(command.params[4])) - 1000;
        if (function == 103 && !motor3Answered) {
            motor3Answered = true;
            return TestVehicleActuators::Answer { firstAnswerOfMotor3, delayMsecs };
        }
        return TestVehicleActuators::Answer { uint8_t(function == 106 ? 2 : 0), 50 };
    });
    test->setWatchdogMsecs(60000);
    test->setActive(true);
    for (int i = 0; i < 8; ++i) {
        test->setChannelTo(i, 0.3f);
    }
    // All eight were out together before any answer came.
    QTRY_VERIFY(connection.responder.commandLongs(actuatorTestCommand).size() >= 8);
    QCOMPARE(connection.responder.commandLongs(actuatorTestCommand).at(7).answersPending, delayMsecs ? 7 : 6);

    QTRY_VERIFY(test->hadFailure());
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(test->state(i), i == 5 ? State::NotActive : State::Active);
    }
    QCOMPARE(_backend->messages, QStringList({ QStringLiteral("Actuator test command denied") }));

    // The others go on being refreshed; motor 6 gets nothing more.
    connection.responder.clear();
    QTRY_VERIFY(connection.responder.commandLongs(actuatorTestCommand).size() >= 14);
    for (const TestVehicleActuators::Received& received : connection.responder.commandLongs(actuatorTestCommand)) {
        QVERIFY(functionOf(received) != 106);
    }
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(test->state(i), i == 5 ? State::NotActive : State::Active);
    }
    test->setActive(false);
    QTRY_VERIFY(!test->commandInProgress());
}

void tst_ActuatorTest::refusalShownOnce_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");

    QTest::newRow("temporarily rejected") << 1 << "Actuator test command temporarily rejected";
    QTest::newRow("denied") << 2 << "Actuator test command denied";
    QTest::newRow("unsupported") << 3 << "Actuator test command not supported";
    QTest::newRow("failed") << 4 << "Actuator test command failed";
}

void tst_ActuatorTest::refusalShownOnce()
{
    QFETCH(int, result);
    QFETCH(QString, message);

    Connection connection;
    QVERIFY(connection.connect(quadParameters(), fixtureBytes(QStringLiteral("px4_outputs.json"))));
    connection.responder.queueAnswer(actuatorTestCommand, uint8_t(result));
    connection.responder.queueAnswer(actuatorTestCommand, uint8_t(result));
    ActuatorTest* const test = connection.actuators->actuatorTest();
    QSignalSpy failure(test, &ActuatorTest::hadFailureChanged);
    test->setActive(true);
    test->setChannelTo(0, 0.5f);
    QTRY_VERIFY(test->hadFailure());
    // The refused actuator stops: nothing more goes out for it.
    QTRY_VERIFY(!test->commandInProgress());
    QCOMPARE(test->state(0), State::NotActive);
    QCOMPARE(connection.responder.commandLongs(actuatorTestCommand).size(), 1);

    // A second refusal shows nothing more.
    test->setChannelTo(1, 0.5f);
    QTRY_COMPARE(connection.responder.commandLongs(actuatorTestCommand).size(), 2);
    QTRY_COMPARE(test->state(1), State::NotActive);
    QCOMPARE(_backend->messages, QStringList({ message }));
    QCOMPARE(failure.count(), 1);
    QVERIFY(test->hadFailure());
}

void tst_ActuatorTest::unansweredCommandDropped()
{
    Connection connection;
    QVERIFY(connection.connect(quadParameters(), fixtureBytes(QStringLiteral("px4_outputs.json"))));
    connection.responder.setAnswer(actuatorTestCommand, std::nullopt);
    ActuatorTest* const test = connection.actuators->actuatorTest();
    test->setActive(true);
    QTest::ignoreMessage(QtWarningMsg, "Stopping actuator due to timeout: 0");
    test->setChannelTo(0, 0.5f);
    // The running command times out in the queue; the stop the watchdog asked for goes next.
    QTRY_VERIFY_WITH_TIMEOUT(stopFunctions(connection.responder.commandLongs(actuatorTestCommand)).size() == 1, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(!test->commandInProgress(), 3000);
    QCOMPARE(connection.responder.commandLongs(actuatorTestCommand).size(), 2);
    QVERIFY(!test->hadFailure());
    QVERIFY2(_backend->messages.isEmpty(), qPrintable(_backend->messages.join(QLatin1Char('|'))));

    // The test goes on: the next value is sent.
    connection.responder.setAnswer(actuatorTestCommand, 0);
    QTest::ignoreMessage(QtWarningMsg, "Stopping actuator due to timeout: 1");
    test->setChannelTo(1, 0.5f);
    QTRY_COMPARE(test->state(1), State::NotActive);
    QCOMPARE(functionOf(connection.responder.commandLongs(actuatorTestCommand).at(2)), 102);
}

void tst_ActuatorTest::parameterChangeStopsRunning()
{
    Connection connection;
    QVERIFY(connection.connect(quadParameters(), fixtureBytes(QStringLiteral("px4_outputs.json"))));
    connection.responder.setAnswer(actuatorTestCommand, 0, 5);
    ActuatorTest* const test = connection.actuators->actuatorTest();
    // Only the replaced sliders may stop them here.
    test->setWatchdogMsecs(60000);
    test->setActive(true);
    test->setChannelTo(0, 0.4f);
    test->setChannelTo(1, 0.6f);
    QTRY_VERIFY(connection.responder.commandLongs(actuatorTestCommand).size() >= 4);

    // Motor 2 leaves its channel: the sliders are rebuilt at rest while motors 1 and 2 run.
    connection.responder.clear();
    QSignalSpy rebuilt(test, &ActuatorTest::actuatorsChanged);
    connection.parameter(QStringLiteral("PWM_MAIN_FUNC2"))->setRawValue(0);
    QVERIFY(rebuilt.count() >= 1);
    QCOMPARE(test->actuators()->count(), 3);
    QTRY_COMPARE(stopFunctions(connection.responder.commandLongs(actuatorTestCommand)), QList<int>({ 101, 102 }));
    QTRY_VERIFY(test->state(0) == State::NotActive && !test->commandInProgress());
    // A run command already on its way at the change may still arrive; none may follow a stop.
    QSet<int> stopped;
    for (const TestVehicleActuators::Received& received : connection.responder.commandLongs(actuatorTestCommand)) {
        if (isStop(received)) {
            stopped.insert(functionOf(received));
        } else {
            QVERIFY2(!stopped.contains(functionOf(received)), "a motor kept running behind a slider at rest");
        }
    }
}

void tst_ActuatorTest::vehicleGoesMidTest()
{
    Connection second;
    QVERIFY(second.connect(quadParameters(), fixtureBytes(QStringLiteral("px4_outputs.json")), true, 2));
    Connection first;
    QVERIFY(first.connect(quadParameters(), fixtureBytes(QStringLiteral("px4_outputs.json")), true, 1));
    QVERIFY(first.vehicle != second.vehicle);

    QPointer<Vehicle> vehicle = first.vehicle;
    QPointer<ActuatorTest> test = first.actuators->actuatorTest();
    test->setWatchdogMsecs(60000);
    test->setActive(true);
    HeldSliders sliders(*test, { { 0, 0.5f }, { 1, 0.5f } });
    QTRY_VERIFY(first.responder.commandLongs(actuatorTestCommand).size() >= 3);

    // The link goes, and with it the vehicle and its actuator test.
    vehicle->vehicleLinkManager()->primaryLink()->disconnect();
    QTRY_VERIFY_WITH_TIMEOUT(!vehicle, 3000);
    QVERIFY(!test);
    QVERIFY(second.responder.commandLongs(actuatorTestCommand).isEmpty());
    QVERIFY(second.actuators->actuatorTest()->actuators()->count() == 4);
}

QTEST_MAIN(tst_ActuatorTest)
#include "tst_ActuatorTest.moc"
