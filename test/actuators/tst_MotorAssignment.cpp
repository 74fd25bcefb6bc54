// Motor identification against a scripted PX4 quadrotor over UDP: which assignments it can start
// from and what it asks, the automatic assignment it writes, the spin commands, the rewrite after
// the clicks, and an identification that ends early (refused spin, abort, the vehicle gone), which
// must leave the outputs as they were or say why it cannot.

#include "ActuatorVehicleFixture.h"
#include "MotorAssignment.h"
#include "VehicleCommandQueue.h"
#include "msgs/command_long.h"

#include <QtTest/QtTest>

using ActuatorVehicle::Functions;

namespace {

constexpr int actuatorTestCommand = 310; // MAV_CMD_ACTUATOR_TEST
// Motor n has output function 101 + n, with n counted from 0, so the quadrotor uses 101 to 104.
// selectMotor takes that same zero-based n.
constexpr int firstMotor = 101;
constexpr int motorCount = 4;

// Builds a new list from everything the simulated vehicle has received so far, so the QTRY_ macros
// can poll its count while commands are still on their way.
QList<mavlink_command_long_t> actuatorTests(const TestVehicle& vehicle)
{
    QList<mavlink_command_long_t> tests;
    for (const mavlink_command_long_t& command : SetupTest::commandLongs(vehicle)) {
        if (command.command == actuatorTestCommand) {
            tests.append(command);
        }
    }
    return tests;
}

// The place in the list gives the channel, counted from 1, and a 0 keeps a channel in the map
// without a function: { 101, 102, 0, 104 } sets PWM_MAIN_FUNC3 to 0 and PWM_MAIN_FUNC4 to 104.
Functions onMain(std::initializer_list<int> functions)
{
    Functions result;
    int channel = 1;
    for (const int function : functions) {
        result.insert(QStringLiteral("PWM_MAIN_FUNC%1").arg(channel++), function);
    }
    return result;
}

} // namespace

// Each test builds its own backend, links, simulated vehicle and MotorAssignment through _connect,
// and cleanup takes them down again. Parameter writes and spin commands cross a link, so the tests
// poll for what the vehicle received, while state, message and pending spin are read directly
// after the call that changes them.
class tst_MotorAssignment : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void initialAssignment_data();
    void initialAssignment();
    void identifyQuad();
    void spinRefused();
    void endedEarlyRestoresOutputs_data();
    void endedEarlyRestoresOutputs();
    void vehicleRemovedMidway();
    void startWithoutInit();

private:
    // Connects the quadrotor with these output functions and reads its output groups.
    Vehicle* _connect(const Functions& functions);
    // Needs a successful _connect and the name of a parameter the vehicle has, since neither
    // pointer is checked. It reads the value held on this side; ActuatorVehicle::lastWrittenInt
    // tells what was written to the simulated vehicle.
    int _functionOf(const QString& name) const;

    std::unique_ptr<SetupTestBackend> _backend;
    std::unique_ptr<VehicleTest::Links> _links;
    std::unique_ptr<TestVehicle> _testVehicle;
    // Turns null by itself when the vehicle deletes its children, which vehicleRemovedMidway uses
    // to see that the groups went too.
    QPointer<QmlObjectListModel> _outputs; // the vehicle's child
    std::unique_ptr<MotorAssignment> _assignment;
    // Not owned here. It isn't cleared when the vehicle is deleted, so a test that removes the
    // vehicle has to watch it through a QPointer of its own.
    Vehicle* _vehicle = nullptr;
};

void tst_MotorAssignment::initTestCase()
{
    SetupTest::initProcess(QStringLiteral("TalvenkoMotorAssignmentTest"));
}

// Runs after every test function and every data row, failed ones included, so some of these may
// still be null; reset accepts that. The assignment goes first because it was given the vehicle
// and its outputs, and the links go before the simulated vehicle they connect to.
void tst_MotorAssignment::cleanup()
{
    _assignment.reset();
    _links.reset();
    _testVehicle.reset();
    _backend.reset();
    _vehicle = nullptr;
}

// Returns null if the connection or the output groups fail, and then leaves _assignment unset, so
// callers wrap the call in QVERIFY before they touch it. The functions are put into the simulated
// vehicle before it connects, so they are its starting values and don't count as writes.
Vehicle* tst_MotorAssignment::_connect(const Functions& functions)
{
    _backend = std::make_unique<SetupTestBackend>();
    _links = std::make_unique<VehicleTest::Links>();
    _testVehicle = std::make_unique<TestVehicle>();
    ActuatorVehicle::addQuadParameters(_testVehicle->parameters(), functions);
    _vehicle = SetupTest::connectWithParameters(*_testVehicle, *_links);
    if (!_vehicle) {
        return nullptr;
    }
    // As in the vehicle's actuator configuration, the groups go with the vehicle.
    _outputs = new QmlObjectListModel(_vehicle);
    // The tests pick groups by index, 0 for PWM MAIN and 2 for the one with two channels, so any
    // other number of groups would make those indexes meaningless.
    if (!ActuatorVehicle::readOutputs(_vehicle, _vehicle, *_outputs) || _outputs->count() != 3) {
        return nullptr;
    }
    _assignment = std::make_unique<MotorAssignment>(nullptr, _vehicle, _outputs);
    return _vehicle;
}

int tst_MotorAssignment::_functionOf(const QString& name) const
{
    return _vehicle->parameterManager()->getParameter(-1, name)->rawValue().toInt();
}

void tst_MotorAssignment::initialAssignment_data()
{
    QTest::addColumn<Functions>("functions");
    // Index of the output group chosen by the operator, not a channel or motor number.
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("paragraph"); // the paragraph of the message that tells the case apart
    QTest::addColumn<QStringList>("rewritten"); // what start writes (name=function), in order
    // Milliseconds before the first spin: 3000 when start wrote parameters, 1000 when it had
    // nothing to write. Refused rows return before this is read and carry 0.
    QTest::addColumn<int>("spinDelay");

    QTest::newRow("nothing assigned, 8 channels")
        << Functions() << 0 << true
        << QStringLiteral("<br />No motors are assigned yet.\nBy saying yes, all motors will be assigned to the "
                          "first 4 channels of the selected output (PWM MAIN)\n (you can also first assign all "
                          "motors, then start the identification).<br />")
        << QStringList { "PWM_MAIN_FUNC1=101", "PWM_MAIN_FUNC2=102", "PWM_MAIN_FUNC3=103", "PWM_MAIN_FUNC4=104" }
        << 3000;
    const Functions onAux { { "PWM_AUX_FUNC3", 101 }, { "PWM_AUX_FUNC4", 102 }, { "PWM_AUX_FUNC5", 103 },
        { "PWM_AUX_FUNC6", 104 } };
    // The four AUX channels are cleared before the MAIN channels are set, so at no point in the
    // sequence does a motor function sit on two channels.
    QTest::newRow("all on another output")
        << onAux << 0 << true
        << QStringLiteral("<br />Motors are currently assigned to a different output.\nBy saying yes, all motors will "
                          "be reassigned to the first 4 channels of the selected output (PWM MAIN).<br />")
        << QStringList { "PWM_AUX_FUNC3=0", "PWM_AUX_FUNC4=0", "PWM_AUX_FUNC5=0", "PWM_AUX_FUNC6=0",
               "PWM_MAIN_FUNC1=101", "PWM_MAIN_FUNC2=102", "PWM_MAIN_FUNC3=103", "PWM_MAIN_FUNC4=104" }
        << 3000;
    const QString notAll = QStringLiteral(
        "Not all motors are assigned yet. Either clear all existing assignments or assign all motors to an output.");
    // Every motor has a channel: the identification needs no room on the selected output.
    QTest::newRow("all on another output, 2 channels selected")
        << onAux << 2 << true << QString() << QStringList() << 1000;
    // Four motors can't fit on two channels, so the automatic assignment isn't offered, unlike in
    // the row above, where all motors already have a channel.
    QTest::newRow("nothing assigned, 2 channels selected") << Functions() << 2 << false << notAll << QStringList() << 0;
    QTest::newRow("three of four") << onMain({ 101, 102, 0, 104 }) << 0 << false << notAll << QStringList() << 0;
    // Motors out of order, a gap on channel 2 and a servo on channel 6 are all accepted: it is
    // enough that 101 to 104 are each present, so nothing is rewritten.
    QTest::newRow("all on the selected output")
        << onMain({ 104, 0, 102, 101, 103, 201 }) << 0 << true << QString() << QStringList() << 1000;
}

void tst_MotorAssignment::initialAssignment()
{
    QFETCH(Functions, functions);
    QFETCH(int, selected);
    QFETCH(bool, accepted);
    QFETCH(QString, paragraph);
    QFETCH(QStringList, rewritten);
    QFETCH(int, spinDelay);
    QVERIFY(_connect(functions));
    QSignalSpy active(_assignment.get(), &MotorAssignment::activeChanged);
    QSignalSpy message(_assignment.get(), &MotorAssignment::messageChanged);

    QCOMPARE(_assignment->initAssignment(selected, firstMotor, motorCount), accepted);
    // The message changes exactly once whether the assignment is accepted or not; a refusal puts
    // its reason there as the whole text.
    QCOMPARE(message.count(), 1);
    const QString text = _assignment->message();
    if (!accepted) {
        QCOMPARE(text, paragraph);
        QCOMPARE(_assignment->state(), MotorAssignment::State::Idle);
        QCOMPARE(active.count(), 0);
        return;
    }
    QVERIFY(text.startsWith(QStringLiteral("This will automatically spin individual motors at 15% thrust.<br /><br />\n"
                                           "<b>Warning: Only proceed if you removed all propellers</b>.<br />\n")));
    QVERIFY(text.endsWith(QStringLiteral("Do you wish to proceed?")));
    // Either automatic-assignment paragraph may appear only in rows that expect one. The next
    // check then fixes its place; with an empty paragraph the warning runs straight into the
    // procedure text.
    QCOMPARE(text.contains(QStringLiteral("<br />No motors")) || text.contains(QStringLiteral("<br />Motors are")),
        !paragraph.isEmpty());
    QVERIFY(text.contains(QStringLiteral(".<br />\n") + paragraph + QStringLiteral("\n<br />\nThe procedure")));
    QCOMPARE(_assignment->state(), MotorAssignment::State::Init);
    QVERIFY(!_assignment->active());

    _assignment->start();
    QCOMPARE(_assignment->state(), MotorAssignment::State::Running);
    QVERIFY(_assignment->active());
    // The spy has been watching since before initAssignment, so the two signals cover both calls.
    QCOMPARE(active.count(), 2);
    // The first spin waits longer when parameters were written, so they reach the vehicle first.
    QVERIFY(_assignment->spinPending());
    QCOMPARE(_assignment->spinDelayMsecs(), spinDelay);
    QStringList written;
    QTRY_COMPARE_WITH_TIMEOUT(SetupTest::paramSets(*_testVehicle).count(), rewritten.count(), 2000);
    for (const SetupTest::ParamSet& set : SetupTest::paramSets(*_testVehicle)) {
        written << QStringLiteral("%1=%2").arg(set.name).arg(int(set.bits));
    }
    QCOMPARE(written, rewritten);
    // The wait above ends after 2000 ms at most, less than the 3000 ms delay of the rows that
    // write, so no spin may have been sent yet.
    QVERIFY(actuatorTests(*_testVehicle).isEmpty());
    _assignment->abort();
}

void tst_MotorAssignment::identifyQuad()
{
    QVERIFY(_connect(Functions()));
    // Short delays keep the test from waiting seconds before each spin.
    _assignment->setSpinDelays(40, 10);
    QVERIFY(_assignment->initAssignment(0, firstMotor, motorCount));
    _assignment->start();
    QTRY_COMPARE_WITH_TIMEOUT(actuatorTests(*_testVehicle).count(), 1, 2000);
    QCOMPARE(_functionOf("PWM_MAIN_FUNC1"), 101);
    QCOMPARE(_functionOf("PWM_MAIN_FUNC4"), 104);

    // Zero-based motors the operator clicks, one per turn. In turn 1 function 101 spins and motor
    // 2 is clicked, so that channel belongs to 101 + 2 = 103.
    const int clicks[] = { 2, 0, 3, 1 };
    for (int turn = 1; turn <= 4; ++turn) {
        QTRY_COMPARE_WITH_TIMEOUT(actuatorTests(*_testVehicle).count(), turn, 2000);
        const mavlink_command_long_t spin = actuatorTests(*_testVehicle).last();
        QCOMPARE(spin.target_component, uint8_t(1));
        // The same 15% thrust that the message announces, held for half a second.
        QCOMPARE(spin.param1, 0.15f);
        QCOMPARE(spin.param2, 0.5f);
        QCOMPARE(spin.param3, 0.0f);
        QCOMPARE(spin.param4, 0.0f);
        // The command carries the output function plus 1000: 1101 in turn 1, up to 1104 in turn 4.
        QCOMPARE(spin.param5, float(firstMotor + turn - 1 + 1000));
        QCOMPARE(spin.param6, 0.0f);
        QCOMPARE(spin.param7, 0.0f);
        // The next motor spins only after the operator clicked the one that spun.
        QVERIFY(!_assignment->spinPending());
        _assignment->selectMotor(clicks[turn - 1]);
    }
    // Checked without waiting: the fourth click itself ends the identification.
    QCOMPARE(_assignment->state(), MotorAssignment::State::Idle);
    QVERIFY(!_assignment->spinPending());

    // The channel that carried 101 (spun first, motor 2 clicked) now carries 103, and so on.
    const std::pair<const char*, int> expected[] = { { "PWM_MAIN_FUNC1", 103 }, { "PWM_MAIN_FUNC2", 101 },
        { "PWM_MAIN_FUNC3", 104 }, { "PWM_MAIN_FUNC4", 102 } };
    for (const auto& [name, function] : expected) {
        QTRY_COMPARE_WITH_TIMEOUT(
            ActuatorVehicle::lastWrittenInt(*_testVehicle, QLatin1String(name)), std::optional<int>(function), 2000);
        QTRY_COMPARE(_functionOf(QLatin1String(name)), function);
    }
    QCOMPARE(actuatorTests(*_testVehicle).count(), 4);
    QVERIFY(_backend->messages.isEmpty());
}

void tst_MotorAssignment::spinRefused()
{
    // All motors already on the selected output: nothing was written, so nothing is to undo.
    QVERIFY(_connect(onMain({ 101, 102, 103, 104 })));
    _testVehicle->commands().setResult(actuatorTestCommand, 2); // MAV_RESULT_DENIED
    _assignment->setSpinDelays(40, 10);
    QSignalSpy aborted(_assignment.get(), &MotorAssignment::onAbort);
    QVERIFY(_assignment->initAssignment(0, firstMotor, motorCount));
    _assignment->start();
    // A plain wait is enough, because the event loop doesn't run between start and here, so the
    // vehicle's answer can't have come in earlier.
    QVERIFY(aborted.wait(2000));
    QCOMPARE(_assignment->state(), MotorAssignment::State::Idle);
    QCOMPARE(_backend->messages, QStringList { "Actuator test command failed" });
    QVERIFY(!_assignment->spinPending());
    // One refusal ends it: the command isn't sent again and no other motor is tried.
    QCOMPARE(actuatorTests(*_testVehicle).count(), 1);
    QVERIFY(SetupTest::paramSets(*_testVehicle).isEmpty());
}

void tst_MotorAssignment::endedEarlyRestoresOutputs_data()
{
    QTest::addColumn<bool>("refuseSpin");
    QTest::newRow("refused spin") << true;
    QTest::newRow("aborted") << false;
}

void tst_MotorAssignment::endedEarlyRestoresOutputs()
{
    QFETCH(bool, refuseSpin);
    // The motors sit on AUX, MAIN 1 drives a servo: the automatic assignment moves them to MAIN.
    const Functions before { { "PWM_AUX_FUNC1", 102 }, { "PWM_AUX_FUNC2", 101 }, { "PWM_AUX_FUNC3", 104 },
        { "PWM_AUX_FUNC4", 103 }, { "PWM_MAIN_FUNC1", 201 } };
    QVERIFY(_connect(before));
    if (refuseSpin) {
        _testVehicle->commands().setResult(actuatorTestCommand, 4); // MAV_RESULT_FAILED
    }
    _assignment->setSpinDelays(40, 10);
    QSignalSpy aborted(_assignment.get(), &MotorAssignment::onAbort);
    QVERIFY(_assignment->initAssignment(0, firstMotor, motorCount));
    _assignment->start();
    // Makes sure the automatic assignment really took place; otherwise the outputs would match at
    // the end without anything having been restored.
    QTRY_COMPARE(_functionOf("PWM_MAIN_FUNC1"), 101);
    QTRY_COMPARE_WITH_TIMEOUT(actuatorTests(*_testVehicle).count(), 1, 2000);
    if (refuseSpin) {
        // The polling above runs the event loop, so the refusal may already have arrived; waiting
        // alone would then miss the signal and time out.
        QVERIFY(aborted.count() == 1 || aborted.wait(2000));
        QCOMPARE(_backend->messages, QStringList { "Actuator test command failed" });
    } else {
        // The click records a first choice and lets the next spin be scheduled. The abort has to
        // drop both, which the restored functions and the final count of one command show.
        _assignment->selectMotor(1);
        _assignment->abort();
        QCOMPARE(aborted.count(), 1);
        QVERIFY(_backend->messages.isEmpty());
    }
    QCOMPARE(_assignment->state(), MotorAssignment::State::Idle);
    QVERIFY(!_assignment->spinPending());

    // Every output function is back as it was, on the vehicle too.
    QTRY_COMPARE(ActuatorVehicle::lastWrittenInt(*_testVehicle, "PWM_MAIN_FUNC1"), std::optional<int>(201));
    QTRY_COMPARE(ActuatorVehicle::lastWrittenInt(*_testVehicle, "PWM_AUX_FUNC3"), std::optional<int>(104));
    // A name missing from the starting map is expected to be 0. A channel that was never written
    // has no last value and passes, since the vehicle still holds what it began with.
    for (const QString& name : ActuatorVehicle::functionParameterNames()) {
        QTRY_COMPARE(_functionOf(name), before.value(name, 0));
        QTRY_VERIFY2(!ActuatorVehicle::lastWrittenInt(*_testVehicle, name)
                || *ActuatorVehicle::lastWrittenInt(*_testVehicle, name) == before.value(name, 0),
            qPrintable(name));
    }
    QCOMPARE(actuatorTests(*_testVehicle).count(), 1);
}

void tst_MotorAssignment::vehicleRemovedMidway()
{
    QVERIFY(_connect(Functions()));
    // A second vehicle that must never hear of the first one's identification.
    TestVehicle other;
    // Needs an id different from the first vehicle's to be counted as a second one; it is looked
    // up by this id at the end.
    other.setSystemId(2);
    ActuatorVehicle::addQuadParameters(other.parameters(), Functions());
    QVERIFY(other.start());
    _links->connect(other, QStringLiteral("Link 2"));
    other.startHeartbeats(1000);
    QTRY_COMPARE(MultiVehicleManager::instance()->vehicleCount(), 2);

    _assignment->setSpinDelays(40, 10);
    QSignalSpy aborted(_assignment.get(), &MotorAssignment::onAbort);
    QVERIFY(_assignment->initAssignment(0, firstMotor, motorCount));
    _assignment->start();
    QTRY_COMPARE_WITH_TIMEOUT(actuatorTests(*_testVehicle).count(), 1, 2000);
    // Leaves the identification between two spins, with the next one due, when the link goes.
    _assignment->selectMotor(0);

    // The first vehicle's link goes before the next spin: the identification ends at once.
    const QPointer<Vehicle> gone(_vehicle);
    _testVehicle->stopHeartbeats();
    for (const SharedLinkInterfacePtr& link : LinkManager::instance()->links()) {
        // Only the first vehicle's link is cut; the other one, on Link 2, has to stay connected
        // for the checks at the end.
        if (link->linkConfiguration()->name() == QStringLiteral("Link 1")) {
            link->disconnect();
        }
    }
    QVERIFY(aborted.wait(2000));
    QCOMPARE(_assignment->state(), MotorAssignment::State::Idle);
    QVERIFY(!_assignment->spinPending());
    // Filtered because losing a vehicle may bring up other messages too; the one about the
    // identification must come exactly once.
    const QStringList told = _backend->messages.filter(QStringLiteral("Motor identification ended"));
    QCOMPARE(told.count(), 1);
    QVERIFY(told.first().startsWith(QStringLiteral("Motor identification ended: the vehicle was lost.")));
    // The vehicle may be deleted later than the abort signal, so this waits for it; its output
    // groups are its children and go with it.
    QTRY_VERIFY(!gone);
    QVERIFY(!_outputs);

    // Whatever the page still calls reaches no vehicle.
    _assignment->spinTimeout();
    _assignment->selectMotor(1);
    _assignment->abort();
    QVERIFY(!_assignment->initAssignment(0, firstMotor, motorCount));
    QVERIFY(!_assignment->spinPending());
    // A command would sit in a queue until answered; the remaining vehicle's is empty.
    Vehicle* const remaining = MultiVehicleManager::instance()->getVehicleById(2);
    QVERIFY(remaining);
    QCOMPARE(remaining->commandQueue()->count(), 0);
    QCOMPARE(actuatorTests(other).count(), 0);
    QCOMPARE(actuatorTests(*_testVehicle).count(), 1);
}

void tst_MotorAssignment::startWithoutInit()
{
    QVERIFY(_connect(Functions()));
    // Has to be registered before start. It also makes the test fail if the warning never comes.
    QTest::ignoreMessage(QtWarningMsg, "Invalid state");
    QSignalSpy active(_assignment.get(), &MotorAssignment::activeChanged);
    _assignment->start();
    QCOMPARE(_assignment->state(), MotorAssignment::State::Idle);
    QCOMPARE(active.count(), 0);
    QVERIFY(!_assignment->spinPending());
    // Without a running identification a click has no effect on the state.
    _assignment->selectMotor(0);
    QCOMPARE(_assignment->state(), MotorAssignment::State::Idle);
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included here,
// after the definition.
QTEST_MAIN(tst_MotorAssignment)
#include "tst_MotorAssignment.moc"
