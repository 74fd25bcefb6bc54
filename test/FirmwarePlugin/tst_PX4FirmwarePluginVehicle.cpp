// The PX4 plugin driving a scripted PX4 vehicle over UDP on 127.0.0.1: every guided action's
// command and parameters, the refusals when position or home are unknown, takeoff then arm and the
// takeoff handler's end with its request, pause then altitude change, mode changes and the mission
// start with its failures, and the firmware version warning once per vehicle.
//
// Until the vehicle's own HEARTBEAT handler exists, the test follows the scripted vehicle's
// heartbeats into the Vehicle itself (_followHeartbeats).

#include "Fact.h"
#include "LinkInterface.h"
#include "PX4FirmwarePlugin.h"
#include "Vehicle.h"
#include "VehicleCommandQueue.h"
#include "VehicleLinkManager.h"
#include "VehicleTestFixture.h"
#include "mavlink_enums.h"
#include "msgs/autopilot_version.h"
#include "msgs/command_ack.h"
#include "msgs/heartbeat.h"
#include "msgs/set_mode.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtCore/QTimer>
#include <QtPositioning/QGeoCoordinate>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Params the plugin leaves open arrive as NaN. NaN is unequal even to itself, so expected lists
// holding it must go through sameParams and not through a plain compare.
constexpr float nanValue = std::numeric_limits<float>::quiet_NaN();
// Home altitude 100 plus relative altitude 20 gives 120, far from the AMSL altitude 488, so an
// action that builds its target from the wrong altitude misses the expected value by hundreds of
// metres.
constexpr double homeAltitude = 100.0;
constexpr double altitudeRelative = 20.0;
constexpr double altitudeAMSL = 488.0;
const QGeoCoordinate position(47.0, 8.0, altitudeAMSL);
// The altitude 0 here must not reach the vehicle: the go-to rows expect the vehicle's own 488
// instead.
const QGeoCoordinate target(47.001, 8.002, 0);
constexpr uint16_t flushCommand = MAV_CMD_DO_SET_RELAY;

using Operation = std::function<void(PX4FirmwarePlugin&, Vehicle&)>;
using Params = QList<float>;

// Compares the seven command params in order, so expected must hold at least seven entries. A NaN
// matches just another NaN, because the fuzzy compare with one NaN side is false. A mismatch is
// logged with its param number counted from 1.
bool sameParams(const float* received, const Params& expected)
{
    for (int i = 0; i < 7; i++) {
        const bool bothNan = std::isnan(received[i]) && std::isnan(expected[i]);
        // qFuzzyCompare scales its tolerance by the smaller value, so a plain compare with 0 would
        // demand an exact match; adding 1 moves the zeros to 1. The tolerance is about one part in
        // 100000, which for 470010000 is some 4700 units, so COMMAND_INT coordinates need an exact
        // integer check as well.
        if (!bothNan && !qFuzzyCompare(1.0f + received[i], 1.0f + expected[i])) {
            qWarning() << "param" << i + 1 << "is" << received[i] << "expected" << expected[i];
            return false;
        }
    }
    return true;
}

} // namespace

// Lets QTest::addColumn and QFETCH carry an Operation. It has to stand at global scope, outside
// the unnamed namespace. Params needs no such line, since Qt declares QList of a known type
// itself.
Q_DECLARE_METATYPE(Operation)

class tst_PX4FirmwarePluginVehicle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs init and cleanup around each data row, so a row starts with a fresh backend,
    // fresh links and a fresh scripted vehicle.
    void init();
    void cleanup();

    void guidedCommands_data();
    void guidedCommands();
    void refusals_data();
    void refusals();
    void takeoffThenArm_data();
    void takeoffThenArm();
    void takeoffHandlerEndsWithItsRequest();
    void pauseThenChangeAltitude_data();
    void pauseThenChangeAltitude();
    void modeActions_data();
    void modeActions();
    void startMission_data();
    void startMission();
    void startMissionWaitOutlivesVehicle_data();
    void startMissionWaitOutlivesVehicle();
    void versionWarningOncePerVehicle();

private:
    // Returns null when the scripted vehicle does not start or a wait runs out. A QVERIFY in a
    // helper would leave just the helper, so the callers check the pointer themselves.
    Vehicle* _connect(TestVehicle& testVehicle, int vehicleType = 2);
    // Stands in for the vehicle's HEARTBEAT handler: mode and armed state follow the heartbeats.
    void _followHeartbeats(Vehicle& vehicle);
    // The scripted vehicle takes the modes it is set to and arms when asked.
    void _obey(TestVehicle& testVehicle, bool changesMode, bool arms);
    // Gives the vehicle all the values the guided actions need; refusals() then takes one away.
    // commandInt decides whether the vehicle offers COMMAND_INT.
    void _placeVehicle(Vehicle& vehicle, bool commandInt);
    // Sends a command and waits for it: every command sent before it has then arrived.
    bool _flush(PX4FirmwarePlugin& plugin, Vehicle& vehicle, TestVehicle& testVehicle);
    // The cast gives null for a vehicle of another firmware, and callers dereference the result at
    // once, so the vehicle must be a PX4 one.
    static PX4FirmwarePlugin* _plugin(Vehicle* vehicle)
    {
        return qobject_cast<PX4FirmwarePlugin*>(vehicle->firmwarePlugin());
    }

    MultiVehicleManager* _manager = nullptr;
    std::unique_ptr<VehicleTestBackend> _backend;
    std::unique_ptr<VehicleTest::Links> _links;
    std::unique_ptr<TestVehicle> _testVehicle;
};

void tst_PX4FirmwarePluginVehicle::initTestCase()
{
    qRegisterMetaType<Operation>();
    VehicleTest::initProcess(QStringLiteral("TalvenkoPX4PluginVehicleTest"));
    _manager = MultiVehicleManager::instance();
    _manager->setGcsHeartBeatEnabled(false);
}

void tst_PX4FirmwarePluginVehicle::init()
{
    // The pattern matches any warning with text, so one unexpected warning fails the row. A
    // warning that belongs to a test must be announced with QTest::ignoreMessage before it is
    // logged.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _backend = std::make_unique<VehicleTestBackend>();
    _links = std::make_unique<VehicleTest::Links>();
    _testVehicle = std::make_unique<TestVehicle>();
}

void tst_PX4FirmwarePluginVehicle::cleanup()
{
    // The links close while the scripted vehicle still exists, and their vehicles leave the
    // manager with them. The count check then catches a vehicle that would leak into the next row.
    // The backend goes last, so it can still take messages posted during the teardown.
    _links.reset();
    _testVehicle.reset();
    QCOMPARE(_manager->vehicleCount(), 0);
    _backend.reset();
}

Vehicle* tst_PX4FirmwarePluginVehicle::_connect(TestVehicle& testVehicle, int vehicleType)
{
    // The heartbeat carries the type, so it has to be set before the first one goes out.
    testVehicle.setVehicleType(uint8_t(vehicleType));
    if (!testVehicle.start()) {
        return nullptr;
    }
    _links->connect(testVehicle, QStringLiteral("PX4 %1").arg(testVehicle.systemId()));
    // The spy exists before the heartbeat is sent, so the signal cannot slip by between the two.
    QSignalSpy added(_manager, &MultiVehicleManager::vehicleAdded);
    testVehicle.sendHeartbeat();
    if (!added.wait(2000)) {
        return nullptr;
    }
    auto* const vehicle = added.first().first().value<Vehicle*>();
    _followHeartbeats(*vehicle);
    // The heartbeat that made the vehicle came before the test followed them.
    QSignalSpy heard(vehicle, &Vehicle::mavlinkMessageReceived);
    testVehicle.sendHeartbeat();
    // The follower was connected before this spy, and Qt calls slots in the order of connection.
    // When the wait ends on the heartbeat, its mode and armed state are therefore already in the
    // vehicle.
    return heard.wait(2000) ? vehicle : nullptr;
}

void tst_PX4FirmwarePluginVehicle::_followHeartbeats(Vehicle& vehicle)
{
    // The vehicle is also the context object, so the connection ends with it and the captured
    // reference is not used after its destruction.
    connect(&vehicle, &Vehicle::mavlinkMessageReceived, &vehicle, [&vehicle](const mavlink_message_t& message) {
        // Heartbeats of other components in the same system must not overwrite the autopilot's
        // mode and armed state.
        if (message.msgid != MAVLINK_MSG_ID_HEARTBEAT || message.compid != vehicle.defaultComponentId()) {
            return;
        }
        mavlink_heartbeat_t heartbeat {};
        mavlink_decode_heartbeat(&message, &heartbeat);
        vehicle.setBaseAndCustomMode(heartbeat.base_mode, heartbeat.custom_mode);
        vehicle.setArmedState(heartbeat.base_mode & MAV_MODE_FLAG_SAFETY_ARMED);
    });
}

// Installs two independent answers. SET_MODE is handled through the message signal, commands
// through the command handler, so a test can let one succeed and the other fail.
void tst_PX4FirmwarePluginVehicle::_obey(TestVehicle& testVehicle, bool changesMode, bool arms)
{
    connect(&testVehicle, &TestVehicle::messageReceived, &testVehicle,
        [&testVehicle, changesMode](const mavlink_message_t& message) {
            // With changesMode false the request is swallowed without a heartbeat, so the vehicle
            // goes on showing its old mode.
            if (message.msgid != MAVLINK_MSG_ID_SET_MODE || !changesMode) {
                return;
            }
            mavlink_set_mode_t setMode {};
            mavlink_decode_set_mode(&message, &setMode);
            // The mode must be stored before the heartbeat goes out, since the heartbeat reports
            // it. _followHeartbeats then carries it into the Vehicle, where flightMode() shows it.
            testVehicle.setMode(setMode.base_mode, setMode.custom_mode);
            testVehicle.sendHeartbeat();
        });
    testVehicle.commands().setHandler(
        [&testVehicle, arms](const TestVehicleCommands::Command& command) -> std::optional<uint8_t> {
            // Everything but arming is accepted, including the repositions and the flush command.
            if (command.command != MAV_CMD_COMPONENT_ARM_DISARM) {
                return uint8_t(MAV_RESULT_ACCEPTED);
            }
            // A refusal sends no heartbeat, so the vehicle stays disarmed; startMission() checks
            // this through armed(). The heartbeat of an accepted arming names 0x4040000, the
            // Mission mode, so arming does not take the vehicle out of the mode that
            // startMission() compares afterwards.
            if (!arms) {
                return uint8_t(MAV_RESULT_DENIED);
            }
            // The heartbeat with the armed flag comes first, as an autopilot reports the new state.
            testVehicle.send(mavlink_pack_heartbeat, testVehicle.vehicleType(), testVehicle.autopilot(),
                uint8_t(MAV_MODE_FLAG_SAFETY_ARMED | MAV_MODE_FLAG_CUSTOM_MODE_ENABLED), uint32_t(0x4040000),
                uint8_t(MAV_STATE_ACTIVE), uint8_t(3));
            return uint8_t(MAV_RESULT_ACCEPTED);
        });
}

void tst_PX4FirmwarePluginVehicle::_placeVehicle(Vehicle& vehicle, bool commandInt)
{
    vehicle.altitudeAMSL()->setRawValue(altitudeAMSL);
    vehicle.altitudeRelative()->setRawValue(altitudeRelative);
    vehicle.setCoordinate(position);
    vehicle.setHomePosition(QGeoCoordinate(47.0, 8.0, homeAltitude));
    // applyCapabilityBits gets the MAVLink 2 bit in both cases; the COMMAND_INT bit alone differs,
    // so the two go-to rows differ in nothing but the message type they must produce.
    vehicle.applyCapabilityBits(commandInt ? MAV_PROTOCOL_CAPABILITY_COMMAND_INT | MAV_PROTOCOL_CAPABILITY_MAVLINK2
                                           : MAV_PROTOCOL_CAPABILITY_MAVLINK2);
}

// Proves that nothing more is coming: a stray command sent earlier would have arrived ahead of
// this one. The flush itself lands in the received list, so a total taken afterwards is one higher
// than the number of commands under test.
bool tst_PX4FirmwarePluginVehicle::_flush(PX4FirmwarePlugin&, Vehicle& vehicle, TestVehicle& testVehicle)
{
    // A command the plugin never sends, so that no command queue refuses it as a duplicate; waited
    // for until its acknowledgement is back, so the next flush may follow at once.
    const int before = testVehicle.commands().receivedCount(flushCommand);
    // Made just before the send, so the spy does not hold acknowledgements from earlier flushes,
    // and a repeated flush waits for its own.
    QSignalSpy heard(&vehicle, &Vehicle::mavlinkMessageReceived);
    vehicle.sendCommandLong(vehicle.defaultComponentId(), flushCommand, false);
    const bool received
        = QTest::qWaitFor([&] { return testVehicle.commands().receivedCount(flushCommand) == before + 1; }, 2000);
    const bool acknowledged = QTest::qWaitFor(
        [&] {
            // Each poll scans all messages heard since the send, because other messages and
            // acknowledgements may arrive in between. Both the message id and the acknowledged
            // command have to match.
            return std::any_of(heard.cbegin(), heard.cend(), [](const QList<QVariant>& args) {
                const mavlink_message_t message = args.first().value<mavlink_message_t>();
                mavlink_command_ack_t ack {};
                mavlink_decode_command_ack(&message, &ack);
                return message.msgid == MAVLINK_MSG_ID_COMMAND_ACK && ack.command == flushCommand;
            });
        },
        2000);
    return received && acknowledged;
}

void tst_PX4FirmwarePluginVehicle::guidedCommands_data()
{
    QTest::addColumn<Operation>("operation");
    // capabilityCommandInt is what the vehicle offers, commandInt is what must arrive. They are
    // separate columns because offering COMMAND_INT is a condition, not the result.
    QTest::addColumn<bool>("capabilityCommandInt");
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("commandInt");
    QTest::addColumn<Params>("params");

    // The heading the plugin must work out itself from the vehicle's position to the target, here
    // about 54 degrees.
    const float azimuth = float(position.azimuthTo(target));
    // COMMAND_LONG carries its params as 32-bit floats, so the expected degrees are narrowed the
    // same way before they are compared.
    const float lat = float(target.latitude());
    const float lon = float(target.longitude());
    const float amsl = float(altitudeAMSL);

    // Command 192 is MAV_CMD_DO_REPOSITION. A pause is a reposition whose heading, latitude,
    // longitude and altitude are all NaN.
    QTest::newRow("pause") << Operation([](PX4FirmwarePlugin& p, Vehicle& v) { p.pauseVehicle(&v); }) << false << 192
                           << false << Params({ -1, 1, 0, nanValue, nanValue, nanValue, nanValue });
    // Differs from the pause in the fourth param alone, so the vehicle turns without being given a
    // new place or altitude.
    QTest::newRow("change heading") << Operation([](PX4FirmwarePlugin& p, Vehicle& v) {
        p.guidedModeChangeHeading(&v, target);
    }) << false << 192 << false << Params({ -1, 1, 0, azimuth, nanValue, nanValue, nanValue });
    QTest::newRow("go to as COMMAND_LONG")
        << Operation([](PX4FirmwarePlugin& p, Vehicle& v) { p.guidedModeGotoLocation(&v, target); }) << false << 192
        << false << Params({ -1, 1, 0, nanValue, lat, lon, amsl });
    // COMMAND_INT carries degrees times 10^7, so 47.001 becomes 470010000 and 8.002 becomes
    // 80020000. The altitude stays in metres.
    QTest::newRow("go to as COMMAND_INT")
        << Operation([](PX4FirmwarePlugin& p, Vehicle& v) { p.guidedModeGotoLocation(&v, target); }) << true << 192
        << true << Params({ -1, 1, 0, nanValue, float(470010000), float(80020000), amsl });
    // The caller gives a height above the vehicle, but the command carries an AMSL altitude: 488 +
    // 15 = 503.
    QTest::newRow("takeoff 15 m") << Operation([](PX4FirmwarePlugin& p, Vehicle& v) { p.guidedModeTakeoff(&v, 15); })
                                  << false << 22 << false
                                  << Params({ -1, 0, 0, nanValue, nanValue, nanValue, amsl + 15 });
    // Command 178 is MAV_CMD_DO_CHANGE_SPEED. The first param tells the two speed rows apart: 1
    // for ground speed, 0 for airspeed.
    QTest::newRow("ground speed") << Operation([](PX4FirmwarePlugin& p, Vehicle& v) {
        p.guidedModeChangeGroundSpeedMetersSecond(&v, 5);
    }) << false << 178 << false << Params({ 1, 5, -1, 0, 0, 0, 0 });
    QTest::newRow("equivalent airspeed") << Operation([](PX4FirmwarePlugin& p, Vehicle& v) {
        p.guidedModeChangeEquivalentAirspeedMetersSecond(&v, 15);
    }) << false << 178 << false << Params({ 0, 15, -1, 0, 0, 0, 0 });
    // The new altitude is built from home and relative altitude, 100 + 20 + 10 = 130, and not from
    // the AMSL altitude, which would give 498.
    QTest::newRow("altitude change without pause")
        << Operation([](PX4FirmwarePlugin& p, Vehicle& v) { p.guidedModeChangeAltitude(&v, 10, false); }) << false
        << 192 << false
        << Params({ -1, 1, 0, nanValue, nanValue, nanValue, float(homeAltitude + altitudeRelative + 10) });
}

void tst_PX4FirmwarePluginVehicle::guidedCommands()
{
    QFETCH(Operation, operation);
    QFETCH(bool, capabilityCommandInt);
    QFETCH(int, command);
    QFETCH(bool, commandInt);
    QFETCH(Params, params);

    Vehicle* const vehicle = _connect(*_testVehicle);
    QVERIFY(vehicle);
    // Must come after _connect, since it writes into the Vehicle, and before the operation, which
    // reads these values.
    _placeVehicle(*vehicle, capabilityCommandInt);
    // Armed, so an accepted takeoff sends nothing more.
    vehicle->setArmedState(true);
    operation(*_plugin(vehicle), *vehicle);
    QTRY_COMPARE_WITH_TIMEOUT(_testVehicle->commands().received().count(), 1, 2000);
    const TestVehicleCommands::Command received = _testVehicle->commands().received().first();
    QCOMPARE(int(received.command), command);
    QCOMPARE(received.commandInt, commandInt);
    QCOMPARE(int(received.targetComponent), vehicle->defaultComponentId());
    if (commandInt) {
        // The params were compared as floats with a tolerance of thousands of units; the integer
        // fields show that the coordinates arrive exactly.
        QCOMPARE(int(received.frame), int(MAV_FRAME_GLOBAL));
        QCOMPARE(received.x, int32_t(470010000));
        QCOMPARE(received.y, int32_t(80020000));
    }
    QVERIFY(sameParams(received.params, params));
    QVERIFY(_flush(*_plugin(vehicle), *vehicle, *_testVehicle));
    // One command from the action and one from the flush. A third would mean that the action sent
    // something extra.
    QCOMPARE(_testVehicle->commands().received().count(), 2);
    QCOMPARE(_backend->messages, QStringList());
}

void tst_PX4FirmwarePluginVehicle::refusals_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<int>("vehicleType");
    // Names the one value taken away after _placeVehicle; an empty string takes nothing away, for
    // the row refused because of the vehicle type.
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QString>("message");

    QTest::newRow("takeoff without position")
        << Operation([](PX4FirmwarePlugin& p, Vehicle& v) { p.guidedModeTakeoff(&v, 10); }) << 2
        << QStringLiteral("altitude") << QStringLiteral("Unable to takeoff, vehicle position not known.");
    // Only the AMSL altitude is missing here, and the coordinate is still valid: the go-to needs
    // that altitude for its command, and the message speaks of the position all the same.
    QTest::newRow("go to without position")
        << Operation([](PX4FirmwarePlugin& p, Vehicle& v) { p.guidedModeGotoLocation(&v, target); }) << 2
        << QStringLiteral("altitude") << QStringLiteral("Unable to go to location, vehicle position not known.");
    QTest::newRow("altitude change without home")
        << Operation([](PX4FirmwarePlugin& p, Vehicle& v) { p.guidedModeChangeAltitude(&v, 5, false); }) << 2
        << QStringLiteral("home") << QStringLiteral("Unable to change altitude, home position unknown.");
    // Asks for a pause first. The refusal has to come before that pause, because the test accepts
    // no command besides the flush.
    QTest::newRow("altitude change without home altitude")
        << Operation([](PX4FirmwarePlugin& p, Vehicle& v) { p.guidedModeChangeAltitude(&v, 5, true); }) << 2
        << QStringLiteral("home altitude")
        << QStringLiteral("Unable to change altitude, home position altitude unknown.");
    QTest::newRow("altitude change without vehicle altitude")
        << Operation([](PX4FirmwarePlugin& p, Vehicle& v) { p.guidedModeChangeAltitude(&v, 5, true); }) << 2
        << QStringLiteral("relative altitude")
        << QStringLiteral("Unable to change altitude, vehicle altitude not known.");
    QTest::newRow("heading without position")
        << Operation([](PX4FirmwarePlugin& p, Vehicle& v) { p.guidedModeChangeHeading(&v, target); }) << 2
        << QStringLiteral("position") << QStringLiteral("Unable to change heading, vehicle position not known.");
    QTest::newRow("fixed wing does not rotate")
        << Operation([](PX4FirmwarePlugin& p, Vehicle& v) { p.guidedModeChangeHeading(&v, target); }) << 1 << QString()
        << QStringLiteral("Vehicle does not support guided rotate");
}

void tst_PX4FirmwarePluginVehicle::refusals()
{
    QFETCH(Operation, operation);
    QFETCH(int, vehicleType);
    QFETCH(QString, missing);
    QFETCH(QString, message);

    Vehicle* const vehicle = _connect(*_testVehicle, vehicleType);
    QVERIFY(vehicle);
    _placeVehicle(*vehicle, false);
    if (missing == QLatin1String("altitude")) {
        // NaN stands for an altitude that is not known; 0 would be a usable value.
        vehicle->altitudeAMSL()->setRawValue(std::nan(""));
    } else if (missing == QLatin1String("home")) {
        // A default-constructed coordinate is invalid, which is how an unknown home or position
        // looks to the plugin.
        vehicle->setHomePosition(QGeoCoordinate());
    } else if (missing == QLatin1String("position")) {
        vehicle->setCoordinate(QGeoCoordinate());
    } else if (missing == QLatin1String("relative altitude")) {
        vehicle->altitudeRelative()->setRawValue(std::nan(""));
    } else if (missing == QLatin1String("home altitude")) {
        // Latitude and longitude alone make a valid coordinate whose altitude is NaN. This reaches
        // the altitude check, which the invalid coordinate of the "home" case does not.
        vehicle->setHomePosition(QGeoCoordinate(47.0, 8.0));
    }
    operation(*_plugin(vehicle), *vehicle);
    // Compared without waiting, so the refusal must be reported before the operation returns.
    QCOMPARE(_backend->messages, QStringList({ message }));
    QVERIFY(_flush(*_plugin(vehicle), *vehicle, *_testVehicle));
    // The single command is the flush, so the refused action sent nothing.
    QCOMPARE(_testVehicle->commands().received().count(), 1);
}

void tst_PX4FirmwarePluginVehicle::takeoffThenArm_data()
{
    QTest::addColumn<int>("result"); // -1: no answer
    QTest::addColumn<bool>("alreadyArmed");
    // Whether an arm command must follow the takeoff. That takes both an accepted takeoff and a
    // vehicle that is still disarmed.
    QTest::addColumn<bool>("arms");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("accepted") << int(MAV_RESULT_ACCEPTED) << false << true << QStringList();
    QTest::newRow("accepted while armed") << int(MAV_RESULT_ACCEPTED) << true << false << QStringList();
    // The command queue's texts, with the command's name as the queue knows it.
    const QString name = VehicleCommandQueue::rawCommandName(MAV_CMD_NAV_TAKEOFF);
    QTest::newRow("denied") << int(MAV_RESULT_DENIED) << false << false
                            << QStringList({ QStringLiteral("%1 command denied").arg(name) });
    QTest::newRow("temporarily rejected")
        << int(MAV_RESULT_TEMPORARILY_REJECTED) << false << false
        << QStringList({ QStringLiteral("%1 command temporarily rejected").arg(name) });
    QTest::newRow("no answer") << -1 << false << false
                               << QStringList({ QStringLiteral("Vehicle did not respond to command: %1").arg(name) });
}

void tst_PX4FirmwarePluginVehicle::takeoffThenArm()
{
    QFETCH(int, result);
    QFETCH(bool, alreadyArmed);
    QFETCH(bool, arms);
    QFETCH(QStringList, messages);

    // The answer is scripted before the takeoff is sent. A negative result means no
    // acknowledgement at all, which the command queue reports after it has given up waiting.
    if (result < 0) {
        _testVehicle->commands().ignore(MAV_CMD_NAV_TAKEOFF);
    } else {
        _testVehicle->commands().setResult(MAV_CMD_NAV_TAKEOFF, uint8_t(result));
    }
    Vehicle* const vehicle = _connect(*_testVehicle);
    QVERIFY(vehicle);
    _placeVehicle(*vehicle, false);
    vehicle->setArmedState(alreadyArmed);
    _plugin(vehicle)->guidedModeTakeoff(vehicle, 10);
    QTRY_COMPARE_WITH_TIMEOUT(_testVehicle->commands().receivedCount(MAV_CMD_NAV_TAKEOFF), 1, 2000);
    // An accepted takeoff on an armed vehicle has neither an arm command nor a message to wait
    // for; the flush below shows that nothing followed.
    if (arms) {
        QTRY_COMPARE_WITH_TIMEOUT(_testVehicle->commands().receivedCount(MAV_CMD_COMPONENT_ARM_DISARM), 1, 2000);
        const TestVehicleCommands::Command arm = _testVehicle->commands().received().last();
        QCOMPARE(arm.params[0], 1.0f);
    } else if (!messages.isEmpty()) {
        // The limit is longer than elsewhere because the row without an answer has to sit out the
        // command queue's own timeout.
        QTRY_COMPARE_WITH_TIMEOUT(_backend->messages, messages, 5000);
    }
    QVERIFY(_flush(*_plugin(vehicle), *vehicle, *_testVehicle));
    // Counted again after the flush, so a second arm command, or one that was not due, is noticed.
    QCOMPARE(_testVehicle->commands().receivedCount(MAV_CMD_COMPONENT_ARM_DISARM), arms ? 1 : 0);
    QCOMPARE(_backend->messages, messages);
}

void tst_PX4FirmwarePluginVehicle::takeoffHandlerEndsWithItsRequest()
{
    _testVehicle->commands().setResult(MAV_CMD_NAV_TAKEOFF, MAV_RESULT_DENIED);
    Vehicle* const vehicle = _connect(*_testVehicle);
    QVERIFY(vehicle);
    _placeVehicle(*vehicle, false);
    PX4FirmwarePlugin* const plugin = _plugin(vehicle);

    plugin->guidedModeTakeoff(vehicle, 10);
    // The message shows that the refusal has been handled, so the acceptance sent next is truly
    // late.
    QTRY_COMPARE_WITH_TIMEOUT(_backend->messages.count(), 1, 2000);
    // A late acceptance of the refused takeoff arms nothing: its handler ended with the refusal.
    _testVehicle->commands().sendAck(MAV_CMD_NAV_TAKEOFF, MAV_RESULT_ACCEPTED);
    QSignalSpy acks(vehicle, &Vehicle::mavlinkMessageReceived);
    // Waits until the late acknowledgement has reached the vehicle; otherwise the count of 0 below
    // could pass before anything had a chance to arm.
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(acks.cbegin(), acks.cend(),
                                 [](const QList<QVariant>& args) {
                                     return args.first().value<mavlink_message_t>().msgid == MAVLINK_MSG_ID_COMMAND_ACK;
                                 }),
        2000);
    QVERIFY(_flush(*plugin, *vehicle, *_testVehicle));
    QCOMPARE(_testVehicle->commands().receivedCount(MAV_CMD_COMPONENT_ARM_DISARM), 0);

    // The next takeoff has a handler of its own, which arms once.
    _testVehicle->commands().setResult(MAV_CMD_NAV_TAKEOFF, MAV_RESULT_ACCEPTED);
    plugin->guidedModeTakeoff(vehicle, 10);
    QTRY_COMPARE_WITH_TIMEOUT(_testVehicle->commands().receivedCount(MAV_CMD_COMPONENT_ARM_DISARM), 1, 2000);
    // A repeated acceptance after the handler has done its work must not arm again, so the total
    // stays at 1.
    _testVehicle->commands().sendAck(MAV_CMD_NAV_TAKEOFF, MAV_RESULT_ACCEPTED);
    QVERIFY(_flush(*plugin, *vehicle, *_testVehicle));
    QCOMPARE(_testVehicle->commands().receivedCount(MAV_CMD_COMPONENT_ARM_DISARM), 1);
}

void tst_PX4FirmwarePluginVehicle::pauseThenChangeAltitude_data()
{
    QTest::addColumn<int>("pauseResult");
    // Commands expected before the flush: the pause and the altitude change, or the pause alone
    // when it is denied.
    QTest::addColumn<int>("commands");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("pause accepted") << int(MAV_RESULT_ACCEPTED) << 2 << QStringList();
    QTest::newRow("pause denied") << int(MAV_RESULT_DENIED) << 1
                                  << QStringList({ QStringLiteral("Unable to pause vehicle.") });
}

void tst_PX4FirmwarePluginVehicle::pauseThenChangeAltitude()
{
    QFETCH(int, pauseResult);
    QFETCH(int, commands);
    QFETCH(QStringList, messages);

    // Pause and altitude change are the same MAV_CMD_DO_REPOSITION, so the command number cannot
    // tell them apart; the seventh param can. For the change it is a number, for the pause NaN.
    _testVehicle->commands().setHandler(
        [pauseResult](const TestVehicleCommands::Command& command) -> std::optional<uint8_t> {
            // Only the pause (altitude NaN) gets the scripted answer.
            return uint8_t(std::isnan(command.params[6]) ? pauseResult : MAV_RESULT_ACCEPTED);
        });
    Vehicle* const vehicle = _connect(*_testVehicle);
    QVERIFY(vehicle);
    _placeVehicle(*vehicle, false);
    _plugin(vehicle)->guidedModeChangeAltitude(vehicle, -5, true);
    QTRY_COMPARE_WITH_TIMEOUT(_testVehicle->commands().received().count(), commands, 2000);
    // A copy, so the flush sent later does not change what first() and last() refer to here.
    const QList<TestVehicleCommands::Command> received = _testVehicle->commands().received();
    QVERIFY(sameParams(received.first().params, Params({ -1, 1, 0, nanValue, nanValue, nanValue, nanValue })));
    // The change is relative to the present altitude and may be negative: 100 + 20 - 5 = 115.
    if (commands == 2) {
        QVERIFY(sameParams(received.last().params,
            Params({ -1, 1, 0, nanValue, nanValue, nanValue, float(homeAltitude + altitudeRelative - 5) })));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(_backend->messages, messages, 2000);
    }
    QVERIFY(_flush(*_plugin(vehicle), *vehicle, *_testVehicle));
    QCOMPARE(_testVehicle->commands().received().count(), commands + 1);
    QCOMPARE(_backend->messages, messages);
}

void tst_PX4FirmwarePluginVehicle::modeActions_data()
{
    QTest::addColumn<Operation>("operation");
    // The exact custom mode that SET_MODE must carry. The same number then gives the expected name
    // through the plugin's flightMode().
    QTest::addColumn<uint>("customMode");

    QTest::newRow("guided on: Hold") << Operation([](PX4FirmwarePlugin& p, Vehicle& v) { p.setGuidedMode(&v, true); })
                                     << 0x3040000u;
    QTest::newRow("return") << Operation([](PX4FirmwarePlugin& p, Vehicle& v) { p.guidedModeRTL(&v, true); })
                            << 0x5040000u;
    QTest::newRow("land") << Operation([](PX4FirmwarePlugin& p, Vehicle& v) { p.guidedModeLand(&v); }) << 0x6040000u;
    // Goes through the Vehicle and not the plugin's guided calls. The name is in lower case, so
    // the row passes only if the lookup accepts that spelling.
    QTest::newRow("a mode by name") << Operation([](PX4FirmwarePlugin&, Vehicle& v) {
        v.setFlightMode(QStringLiteral("position"));
    }) << 0x30000u;
}

void tst_PX4FirmwarePluginVehicle::modeActions()
{
    QFETCH(Operation, operation);
    QFETCH(uint, customMode);
    // The vehicle starts in Manual, which is no row's target, so a mode seen later can come only
    // from the action. It is set before _connect because the heartbeats there report it.
    _testVehicle->setMode(MAV_MODE_FLAG_CUSTOM_MODE_ENABLED, 0x10000);
    Vehicle* const vehicle = _connect(*_testVehicle);
    QVERIFY(vehicle);
    QTRY_COMPARE_WITH_TIMEOUT(vehicle->flightMode(), QStringLiteral("Manual"), 2000);
    _obey(*_testVehicle, true, true);
    operation(*_plugin(vehicle), *vehicle);
    QTRY_COMPARE_WITH_TIMEOUT(_testVehicle->receivedCount(MAVLINK_MSG_ID_SET_MODE), 1, 2000);
    mavlink_set_mode_t setMode {};
    const mavlink_message_t message = _testVehicle->receivedOf(MAVLINK_MSG_ID_SET_MODE).first().message;
    mavlink_decode_set_mode(&message, &setMode);
    QCOMPARE(setMode.custom_mode, customMode);
    QCOMPARE(int(setMode.target_system), vehicle->id());
    QVERIFY(setMode.base_mode & MAV_MODE_FLAG_CUSTOM_MODE_ENABLED);
    // Closes the circle: the scripted vehicle takes the mode, reports it by heartbeat, and the
    // Vehicle must show the name the plugin gives that number.
    QTRY_COMPARE_WITH_TIMEOUT(vehicle->flightMode(), _plugin(vehicle)->flightMode(vehicle, 1, customMode), 2000);

    // Guided off pauses with a reposition.
    _plugin(vehicle)->setGuidedMode(vehicle, false);
    QTRY_COMPARE_WITH_TIMEOUT(_testVehicle->commands().receivedCount(MAV_CMD_DO_REPOSITION), 1, 2000);
    QCOMPARE(_backend->messages, QStringList());
}

void tst_PX4FirmwarePluginVehicle::startMission_data()
{
    QTest::addColumn<bool>("changesMode");
    QTest::addColumn<bool>("arms");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("mission and armed") << true << true << QStringList();
    QTest::newRow("mode not taken") << false << true
                                    << QStringList({ QStringLiteral(
                                           "Unable to start mission: Vehicle not changing to Mission flight mode.") });
    QTest::newRow("arming rejected") << true << false
                                     << QStringList(
                                            { QStringLiteral("Unable to start mission: Vehicle rejected arming.") });
}

void tst_PX4FirmwarePluginVehicle::startMission()
{
    QFETCH(bool, changesMode);
    QFETCH(bool, arms);
    QFETCH(QStringList, messages);

    // Starting in Hold makes the plugin ask for the Mission mode; a vehicle already in it would
    // skip that step.
    _testVehicle->setMode(MAV_MODE_FLAG_CUSTOM_MODE_ENABLED, 0x3040000);
    Vehicle* const vehicle = _connect(*_testVehicle);
    QVERIFY(vehicle);
    QTRY_COMPARE_WITH_TIMEOUT(vehicle->flightMode(), QStringLiteral("Hold"), 2000);
    _obey(*_testVehicle, changesMode, arms);

    _plugin(vehicle)->startMission(vehicle);
    // Read straight after the call: startMission returns when the mode change and the arming have
    // succeeded or failed, and handles events while it waits, so the scripted vehicle can answer
    // in between.
    QCOMPARE(_backend->messages, messages);
    QVERIFY(_testVehicle->receivedCount(MAVLINK_MSG_ID_SET_MODE) >= 1);
    if (changesMode) {
        QCOMPARE(vehicle->flightMode(), QStringLiteral("Mission"));
        // The arm command is sent once even when it is refused; a rejection does not lead to a
        // second attempt.
        QCOMPARE(_testVehicle->commands().receivedCount(MAV_CMD_COMPONENT_ARM_DISARM), 1);
        QCOMPARE(vehicle->armed(), arms);
    } else {
        // Three attempts, then it gives up without arming.
        QCOMPARE(_testVehicle->receivedCount(MAVLINK_MSG_ID_SET_MODE), 3);
        QCOMPARE(_testVehicle->commands().receivedCount(MAV_CMD_COMPONENT_ARM_DISARM), 0);
    }
}

void tst_PX4FirmwarePluginVehicle::startMissionWaitOutlivesVehicle_data()
{
    QTest::addColumn<uint>("customMode");
    QTest::addColumn<QString>("warning");
    // In Hold the plugin first waits for the mode change. The other row starts in 0x4040000,
    // already Mission, so the plugin goes on to arming and waits there.
    QTest::newRow("mode wait") << 0x3040000u
                               << QStringLiteral("Vehicle went away while waiting for flight mode \"Mission\"");
    QTest::newRow("arming wait") << 0x4040000u << QStringLiteral("Vehicle went away while waiting for arming");
}

// The link drops while starting the mission waits on the vehicle: the vehicle is gone, so the
// operator is told of no refusal.
void tst_PX4FirmwarePluginVehicle::startMissionWaitOutlivesVehicle()
{
    QFETCH(uint, customMode);
    QFETCH(QString, warning);
    _testVehicle->setMode(MAV_MODE_FLAG_CUSTOM_MODE_ENABLED, customMode);
    Vehicle* const vehicle = _connect(*_testVehicle);
    QVERIFY(vehicle);
    // The vehicle takes no mode and refuses arming, so only its removal ends the wait.
    _obey(*_testVehicle, false, false);
    PX4FirmwarePlugin* const plugin = _plugin(vehicle);
    // One step lasts 60 s and the link drops after 100 ms, so a return within 30 s can come only
    // from noticing the removal and not from a step running out.
    constexpr int stepMsecs = 60000;
    plugin->setWaitStepMsecs(stepMsecs);
    // The plugin is used after the vehicle has gone, and the long step must not stay behind in it.
    // The guard also runs when a failed check leaves the test early.
    const auto restoreStep = qScopeGuard([plugin] { plugin->setWaitStepMsecs(FirmwarePlugin::waitStepMsecs); });

    // Holding the shared pointer keeps the link object alive through its own disconnect.
    const SharedLinkInterfacePtr link = vehicle->vehicleLinkManager()->primaryLink();
    QVERIFY(link);
    // startMission blocks, so the drop has to be scheduled beforehand; the timer fires in the
    // events handled during the wait.
    QTimer::singleShot(100, link.get(), [link] { link->disconnect(); });
    // Becomes null when the vehicle is destroyed. After startMission returns, the plain vehicle
    // pointer must not be used.
    const QPointer<Vehicle> guard(vehicle);
    const QDeadlineTimer halfAStep(stepMsecs / 2);
    // Must come before the call, because init() makes unexpected warnings fail. It also demands
    // the warning: the test fails if this text is never logged.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    plugin->startMission(vehicle);
    QVERIFY(!guard);
    QVERIFY2(!halfAStep.hasExpired(), "the wait ran on to the end of its step after the vehicle went");
    QCOMPARE(_backend->messages, QStringList());
}

void tst_PX4FirmwarePluginVehicle::versionWarningOncePerVehicle()
{
    TestVehicle second;
    // The manager tells vehicles apart by system id, so the second one needs its own.
    second.setSystemId(2);
    Vehicle* const vehicle = _connect(*_testVehicle);
    QVERIFY(vehicle);
    Vehicle* const secondVehicle = _connect(second);
    QVERIFY(secondVehicle);
    QSignalSpy firstMessages(vehicle, &Vehicle::mavlinkMessageReceived);
    QSignalSpy secondMessages(secondVehicle, &Vehicle::mavlinkMessageReceived);

    // Serves as each of the byte-array fields; 18 bytes is the size of the longest of them, and
    // the shorter ones read just its start.
    const uint8_t nothing[18] = {};
    // One byte for each part of the version: 01, 04, 00 is 1.4.0, just below the 1.4.1 named in
    // the warning.
    const uint32_t version140 = 0x01040000;
    // The first vehicle reports its old version twice, the second once. A warning for each report
    // would make three, a warning once for the whole program one; once per vehicle makes two.
    for (int i = 0; i < 2; i++) {
        _testVehicle->send(mavlink_pack_autopilot_version, uint64_t(0), version140, uint32_t(0), uint32_t(0),
            uint32_t(0), nothing, nothing, nothing, uint16_t(0), uint16_t(0), uint64_t(0), nothing);
    }
    second.send(mavlink_pack_autopilot_version, uint64_t(0), version140, uint32_t(0), uint32_t(0), uint32_t(0), nothing,
        nothing, nothing, uint16_t(0), uint16_t(0), uint64_t(0), nothing);
    auto versions = [](const QSignalSpy& spy) {
        return std::count_if(spy.cbegin(), spy.cend(), [](const QList<QVariant>& args) {
            return args.first().value<mavlink_message_t>().msgid == MAVLINK_MSG_ID_AUTOPILOT_VERSION;
        });
    };
    // All three reports must have arrived before the warnings are counted, or a repeated warning
    // could come too late to be noticed.
    QTRY_COMPARE_WITH_TIMEOUT(versions(firstMessages), 2, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(versions(secondMessages), 1, 2000);
    // One warning for each vehicle (the other message announces the second vehicle).
    QCOMPARE(
        _backend->messages.filter(QStringLiteral("Korvane supports PX4 Pro firmware Version 1.4.1 and above")).count(),
        2);
    // The second scripted vehicle is local and is destroyed when this function returns, before
    // cleanup() runs, so its link has to close here.
    _links.reset();
}

// The test class is declared in a source file, so the moc include has to follow it; without it,
// its meta-object, through which Qt Test finds the private slots, would not be linked.
QTEST_MAIN(tst_PX4FirmwarePluginVehicle)
#include "tst_PX4FirmwarePluginVehicle.moc"
