// The actuator actions against a scripted PX4 vehicle over UDP: the groups the root object builds
// from the functions assigned to outputs that support them, the MAV_CMD_CONFIGURE_ACTUATOR each
// sends, a press while its command waits, another action at that moment, and the results shown.

#include "ActuatorAction.h"
#include "ActuatorActionGroup.h"
#include "ActuatorsVehicleFixture.h"
#include "QmlObjectListModel.h"

#include <QtTest/QtTest>

using namespace ActuatorsTest;
using ActuatorActions::Action;
using ActuatorActions::ActionGroup;

namespace {

constexpr uint16_t configureCommand = TestVehicleActuators::configureActuator;

// Keeps the order of the list, so comparing the result checks the order of the groups as well as
// their labels.
QStringList groupLabels(const Actuators& actuators)
{
    QStringList labels;
    for (int i = 0; i < actuators.actuatorActions()->count(); ++i) {
        labels << actuators.actuatorActions()->objectAt<ActionGroup*>(i)->label();
    }
    return labels;
}

// The first group with this label, or null. The tests call it again after a parameter change,
// since the change may replace the groups.
ActionGroup* group(const Actuators& actuators, const QString& label)
{
    for (int i = 0; i < actuators.actuatorActions()->count(); ++i) {
        auto* const candidate = actuators.actuatorActions()->objectAt<ActionGroup*>(i);
        if (candidate->label() == label) {
            return candidate;
        }
    }
    return nullptr;
}

// Null when the group is missing as well as when the group lacks the function; the loop condition
// covers the first case.
Action* action(const Actuators& actuators, const QString& groupLabel, int function)
{
    ActionGroup* const actions = group(actuators, groupLabel);
    for (int i = 0; actions && i < actions->actions()->count(); ++i) {
        auto* const candidate = actions->actions()->objectAt<Action*>(i);
        if (candidate->outputFunction() == function) {
            return candidate;
        }
    }
    return nullptr;
}

} // namespace

class tst_ActuatorActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void groupsFollowAssignment();
    void beepCommand();
    void pressWhileWaitingIgnored();
    void otherActionWhileWaitingFails();
    void results_data();
    void results();

private:
    // Made anew for each test function and each data row, so the messages a test compares are its
    // own.
    std::unique_ptr<VehicleTestBackend> _backend;
};

void tst_ActuatorActions::initTestCase()
{
    initProcess(QStringLiteral("TalvenkoActuatorActionsTest"));
}

void tst_ActuatorActions::init()
{
    // The pattern matches any warning that isn't empty. QtTest drops these filters after each test
    // function, so this has to be set here and not in initTestCase.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _backend = std::make_unique<VehicleTestBackend>();
}

void tst_ActuatorActions::cleanup()
{
    _backend.reset();
}

void tst_ActuatorActions::groupsFollowAssignment()
{
    Parameters parameters = quadParameters();
    // A fifth assigned function, which is no motor: the beep group keeps the four actions of 101
    // to 104, while the spin direction group gets five.
    setParameter(parameters, QStringLiteral("PWM_MAIN_FUNC6"), 201);
    Connection connection;
    QVERIFY(connection.connect(parameters, fixtureBytes(QStringLiteral("px4_outputs.json"))));
    Actuators* const actuators = connection.actuators;
    // Beeps for the motors only; spin directions for every function; 3D mode while DShot 3D is off: none.
    QCOMPARE(groupLabels(*actuators), QStringList({ "Beep", "Set Spin Direction 1" }));
    QCOMPARE(group(*actuators, "Beep")->actions()->count(), 4);
    QCOMPARE(group(*actuators, "Set Spin Direction 1")->actions()->count(), 5);
    QCOMPARE(action(*actuators, "Beep", 102)->label(), QStringLiteral("Motor 2"));
    QVERIFY(action(*actuators, "Set Spin Direction 1", 201));

    QSignalSpy changed(actuators, &Actuators::actuatorActionsChanged);
    connection.parameter(QStringLiteral("DSHOT_3D_EN"))->setRawValue(1);
    // Nothing runs the event loop after the write, so the groups must be rebuilt by the time
    // setRawValue returns. More than one signal per change is accepted.
    QVERIFY(changed.count() >= 1);
    // Groups in order of first appearance: the first function's actions in the document's key order.
    QCOMPARE(groupLabels(*actuators), QStringList({ "3D mode: On", "Beep", "Set Spin Direction 1" }));

    // A channel set to 0 takes its function's actions away.
    connection.parameter(QStringLiteral("PWM_MAIN_FUNC2"))->setRawValue(0);
    // Shows that the group itself is still there; the null check that follows would also pass if
    // the whole group had gone.
    QCOMPARE(group(*actuators, "Beep")->actions()->count(), 3);
    QVERIFY(!action(*actuators, "Beep", 102));
}

void tst_ActuatorActions::beepCommand()
{
    Connection connection;
    QVERIFY(connection.connect(quadParameters(), fixtureBytes(QStringLiteral("px4_outputs.json"))));
    Action* const beep = action(*connection.actuators, "Beep", 101);
    QVERIFY(beep);
    beep->trigger();
    // The command travels over UDP, so its arrival needs the event loop and is waited for.
    QTRY_COMPARE(connection.responder.commandLongs(configureCommand).size(), 1);
    const TestVehicleCommands::Command command = connection.responder.commandLongs(configureCommand).first().command;
    QCOMPARE(command.targetComponent, uint8_t(1));
    QCOMPARE(command.params[0], 1.0f); // ACTUATOR_CONFIGURATION_BEEP
    QCOMPARE(command.params[4], 1101.0f);
    // Indexes count from 0: index 4 is parameter 5 with the function, 101 + 1000 = 1101, and index
    // 0 is the configuration. The remaining five must stay zero.
    for (const int zero : { 1, 2, 3, 5, 6 }) {
        QCOMPARE(command.params[zero], 0.0f);
    }
    QTRY_VERIFY(!beep->commandInProgress());
    QVERIFY(_backend->messages.isEmpty());
}

void tst_ActuatorActions::pressWhileWaitingIgnored()
{
    Connection connection;
    QVERIFY(connection.connect(quadParameters(), fixtureBytes(QStringLiteral("px4_outputs.json"))));
    connection.responder.setAnswer(configureCommand, 0, 100);
    Action* const spin = action(*connection.actuators, "Set Spin Direction 1", 103);
    QVERIFY(spin);
    spin->trigger();
    // The event loop doesn't run between the two presses, so the first command is still unanswered
    // here.
    spin->trigger();
    QTRY_VERIFY(!spin->commandInProgress());
    // Counted after the command has ended, so a second command sent meanwhile would show up. The
    // configuration in the first parameter is 4 for this action, where a beep has 1.
    QCOMPARE(connection.responder.commandLongs(configureCommand).size(), 1);
    QCOMPARE(connection.responder.commandLongs(configureCommand).first().command.params[0], 4.0f);

    // Answered: the next press goes out.
    spin->trigger();
    QTRY_COMPARE(connection.responder.commandLongs(configureCommand).size(), 2);
    QTRY_VERIFY(!spin->commandInProgress());
    QVERIFY(_backend->messages.isEmpty());
}

void tst_ActuatorActions::otherActionWhileWaitingFails()
{
    Connection connection;
    QVERIFY(connection.connect(quadParameters(), fixtureBytes(QStringLiteral("px4_outputs.json"))));
    connection.responder.setAnswer(configureCommand, 0, 100);
    Action* const first = action(*connection.actuators, "Beep", 101);
    Action* const second = action(*connection.actuators, "Beep", 102);
    first->trigger();
    // The command queue refuses the same command to the same component while one waits.
    second->trigger();
    // Compared without waiting: the refusal is reported before trigger returns, and the refused
    // action must not stay in progress.
    QCOMPARE(_backend->messages, QStringList({ "Actuator action command failed" }));
    QVERIFY(!second->commandInProgress());
    QTRY_VERIFY(!first->commandInProgress());
    // The vehicle saw the first command alone; the refused one never left the ground station.
    QCOMPARE(connection.responder.commandLongs(configureCommand).size(), 1);

    // The refused one is free again.
    second->trigger();
    QTRY_COMPARE(connection.responder.commandLongs(configureCommand).size(), 2);
    QCOMPARE(connection.responder.commandLongs(configureCommand).last().command.params[4], 1102.0f);
    QTRY_VERIFY(!second->commandInProgress());
    // Still the one message from the refusal: the accepted retry adds none.
    QCOMPARE(_backend->messages.size(), 1);
}

void tst_ActuatorActions::results_data()
{
    QTest::addColumn<int>("result"); // -1: never answered
    QTest::addColumn<bool>("shown");

    QTest::newRow("accepted") << 0 << false;
    QTest::newRow("temporarily rejected") << 1 << true;
    QTest::newRow("denied") << 2 << true;
    QTest::newRow("unsupported") << 3 << true;
    QTest::newRow("failed") << 4 << true;
    // A command that runs out of time ends without a message, unlike one the vehicle answers with
    // a rejection.
    QTest::newRow("never answered") << -1 << false;
}

void tst_ActuatorActions::results()
{
    QFETCH(int, result);
    QFETCH(bool, shown);

    Connection connection;
    QVERIFY(connection.connect(quadParameters(), fixtureBytes(QStringLiteral("px4_outputs.json"))));
    // Without a result the responder leaves the command unanswered, so the queue's timeout has to
    // end it.
    connection.responder.setAnswer(
        configureCommand, result < 0 ? std::nullopt : std::optional<uint8_t>(uint8_t(result)));
    Action* const beep = action(*connection.actuators, "Beep", 104);
    beep->trigger();
    // The limit must stay above the short command timeouts that Connection::connect sets, or the
    // unanswered row fails.
    QTRY_VERIFY_WITH_TIMEOUT(!beep->commandInProgress(), 3000);
    QCOMPARE(_backend->messages, shown ? QStringList({ "Actuator action command failed" }) : QStringList());
    // Holds for the unanswered row too: the command is not sent a second time.
    QCOMPARE(connection.responder.commandLongs(configureCommand).size(), 1);
}

QTEST_MAIN(tst_ActuatorActions)
#include "tst_ActuatorActions.moc"
