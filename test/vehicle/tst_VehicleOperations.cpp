// The vehicle's operations against the scripted test vehicle over UDP: the command of every
// operation with its parameters, the capability gates and their texts, mode changes, the go-to
// distance limit, calibration and the direct messages, reboot, manual control (also from another
// thread) and the signing set-up that only a secure link may carry.

#include "AppSettings.h"
#include "Fact.h"
#include "FirmwarePlugin.h"
#include "FlyViewSettings.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "ScriptedFirmwarePlugin.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleCommandQueue.h"
#include "VehicleLinkManager.h"
#include "VehicleTestFixture.h"
#include "mavlink_enums.h"
#include "msgs/command_long.h"
#include "msgs/manual_control.h"
#include "msgs/mission_set_current.h"
#include "msgs/param_map_rc.h"
#include "msgs/set_gps_global_origin.h"
#include "msgs/set_mode.h"
#include "msgs/setup_signing.h"
#include "msgs/system_time.h"

#include <QtCore/QCryptographicHash>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

namespace {

using Operation = std::function<void(Vehicle*)>;
using Params = QList<float>;

constexpr int checkMs = 50;
// Also used as the third timing value in _connect, so a command without an answer is given up well
// within the 3 s that the tests wait.
constexpr int ackTimeoutMs = 300;
const double nanValue = std::nan("");

// NaN compares unequal to itself, yet in MAVLink parameters it is a meaningful value, so two NaNs
// have to count as a match. Other values are compared exactly.
bool sameParam(float actual, float expected)
{
    return (std::isnan(actual) && std::isnan(expected)) || actual == expected;
}

// Takes doubles so that a table can mix integers, fractions and NaN, and narrows them as the
// command does. A float cannot hold 473977419 and becomes 473977408 on both sides, so the
// comparison still holds.
Params ps(std::initializer_list<double> values)
{
    Params params;
    for (const double value : values) {
        params.append(float(value));
    }
    return params;
}

// Text for the failure output of the comparisons; it reads exactly seven floats, the parameter
// count of a MAVLink command.
QString paramsText(const float* params)
{
    QStringList texts;
    for (int i = 0; i < 7; i++) {
        texts << QString::number(double(params[i]));
    }
    return texts.join(QLatin1Char(','));
}

} // namespace

// Lets a std::function serve as a column type of the data tables. It has to stand outside the
// unnamed namespace and before the first use in addColumn or QFETCH; QList<float> is known to Qt
// without it.
Q_DECLARE_METATYPE(Operation)

class tst_VehicleOperations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void commandTable_data();
    void commandTable();
    void vtolTransitionOnlyOnChange();
    void gripperUnknownOptionSendsNothing();
    void genericPluginGates_data();
    void genericPluginGates();
    void guidedActionsGoToPlugin_data();
    void guidedActionsGoToPlugin();
    void positionCommands_data();
    void positionCommands();
    void roiIgnoresInvalidCoordinate();
    void gotoDistanceLimit();
    void flightModeBySetMode();
    void flightModeByCommand();
    void flightModeUnknownNameSendsNothing();
    void missionSequenceFallback();
    void calibration_data();
    void calibration();
    void paramMapRC();
    void estimatorOriginAndTime();
    void estimatorOriginConverted_data();
    void estimatorOriginConverted();
    void rebootAccepted();
    void rebootFailed_data();
    void rebootFailed();
    void manualControlScaling();
    void manualControlNotOnHighLatency();
    void virtualJoystickOnlyWithoutJoystick();
    void manualControlFromAnotherThread();
    void setupSigningRefusedOnNetworkLink();
    void setupSigningOverSecureLink();

private:
    Vehicle* _connect(TestVehicle& testVehicle, VehicleTest::Links& links, uint8_t autopilot, bool highLatency = false,
        bool secure = false);
    // A command that marks the end of what a step sent: once it arrived, nothing else is on its way.
    static void _sendMarker(Vehicle* vehicle);
    // Looks for at least one marker since _connect, so it can tell the end of a single step per
    // test; a second marker would be reported as there at once.
    static bool _waitForMarker(TestVehicle& testVehicle);

    MultiVehicleManager* _manager = nullptr;
    // One factory, and with it one plugin object, serves all the tests. The plugin keeps its
    // capabilities and its list of calls until init() resets them.
    ScriptedFirmwarePluginFactory* _factory = nullptr;
    std::unique_ptr<VehicleTestBackend> _backend;
};

void tst_VehicleOperations::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("TalvenkoVehicleOperationsTest"));
    _manager = MultiVehicleManager::instance();
    _manager->setGcsHeartBeatEnabled(false);
    // Has to exist before a vehicle with the scripted autopilot type connects, since that vehicle
    // gets its plugin from here.
    _factory = new ScriptedFirmwarePluginFactory();
}

void tst_VehicleOperations::init()
{
    _backend = std::make_unique<VehicleTestBackend>();
    // Back to the defaults, so that capabilities, recorded calls and the mode and home item
    // switches of one test don't reach the next.
    _factory->plugin.reset();
}

void tst_VehicleOperations::cleanup()
{
    QCOMPARE(_manager->vehicleCount(), 0);
    _backend.reset();
}

// Brings up one vehicle of the given autopilot type: 12 is PX4, 0 the generic one, and
// scriptedAutopilot leads to the factory's plugin. The type is set before the first heartbeat,
// because the vehicle is created from it. Returns nullptr when the start fails or no vehicle is
// added within 2 s.
Vehicle* tst_VehicleOperations::_connect(
    TestVehicle& testVehicle, VehicleTest::Links& links, uint8_t autopilot, bool highLatency, bool secure)
{
    testVehicle.setAutopilot(autopilot);
    if (!testVehicle.start()) {
        return nullptr;
    }
    links.connect(testVehicle, QStringLiteral("Link %1").arg(testVehicle.systemId()), highLatency, secure);
    // Created before the heartbeat is sent, so that the signal cannot be missed.
    QSignalSpy added(_manager, &MultiVehicleManager::vehicleAdded);
    testVehicle.sendHeartbeat();
    if (!added.wait(2000)) {
        return nullptr;
    }
    auto* const vehicle = added.first().first().value<Vehicle*>();
    vehicle->commandQueue()->setTiming({ checkMs, ackTimeoutMs, ackTimeoutMs });
    // Frames and commands from connecting are dropped, as many tests expect an exact number
    // afterwards. Tests script the vehicle's answers after this call, not before it.
    testVehicle.clearReceived();
    testVehicle.commands().reset();
    return vehicle;
}

// Tests that nothing was sent cannot simply wait for something to arrive. They send this command
// after the step instead: it takes the same link behind whatever the step sent, so once it is
// there the rest has arrived too. It counts as a received command itself, which is why such tests
// expect a count of 1.
void tst_VehicleOperations::_sendMarker(Vehicle* vehicle)
{
    vehicle->sendCommandLong(vehicle->defaultComponentId(), MAV_CMD_DO_SET_PARAMETER, false, 12345.0f);
}

bool tst_VehicleOperations::_waitForMarker(TestVehicle& testVehicle)
{
    return QTest::qWaitFor(
        [&testVehicle] { return testVehicle.commands().receivedCount(MAV_CMD_DO_SET_PARAMETER) > 0; }, 3000);
}

// One row per operation that comes down to a single COMMAND_LONG, with the command's number and
// its leading parameters. Parameters a row leaves out are expected to be 0.
void tst_VehicleOperations::commandTable_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<int>("command");
    QTest::addColumn<Params>("params");
    QTest::newRow("arm") << Operation([](Vehicle* v) { v->setArmed(true, true); }) << 400 << ps({ 1 });
    QTest::newRow("disarm") << Operation([](Vehicle* v) { v->setArmed(false, true); }) << 400 << ps({ 0 });
    // Forced arming and the emergency stop are the ordinary arm command with 21196 in the second
    // parameter, the value by which MAVLink marks a forced request.
    QTest::newRow("force arm") << Operation([](Vehicle* v) { v->forceArm(); }) << 400 << ps({ 1, 21196 });
    QTest::newRow("emergency stop") << Operation([](Vehicle* v) { v->emergencyStop(); }) << 400 << ps({ 0, 21196 });
    QTest::newRow("abort landing") << Operation([](Vehicle* v) { v->abortLanding(30); }) << 191 << ps({ 30 });
    // The first parameter, -1, addresses all landing gear; the second is 0 for down and 1 for up.
    QTest::newRow("landing gear deploy") << Operation([](Vehicle* v) { v->landingGearDeploy(); }) << 2520
                                         << ps({ -1, 0 });
    QTest::newRow("landing gear retract")
        << Operation([](Vehicle* v) { v->landingGearRetract(); }) << 2520 << ps({ -1, 1 });
    // Motor 2 at 15 percent for 3 s. The 0 in second place says that the throttle is a percentage,
    // and the closing 2 selects the motor order of the board.
    QTest::newRow("motor test") << Operation([](Vehicle* v) { v->motorTest(2, 15, 3, true); }) << 209
                                << ps({ 2, 0, 15, 3, 0, 2 });
    QTest::newRow("reboot") << Operation([](Vehicle* v) { v->rebootVehicle(); }) << 246 << ps({ 1 });
    QTest::newRow("flash bootloader") << Operation([](Vehicle* v) { v->flashBootloader(); }) << 42650
                                      << ps({ 0, 0, 0, 0, 290876 });
    QTest::newRow("simple camera") << Operation([](Vehicle* v) { v->triggerSimpleCamera(); }) << 203
                                   << ps({ 0, 0, 0, 0, 1 });
    QTest::newRow("gripper release") << Operation([](Vehicle* v) { v->sendGripperAction(KVXMAVLink::Gripper_release); })
                                     << 211 << ps({ 1, 0 });
    QTest::newRow("gripper grab") << Operation([](Vehicle* v) { v->sendGripperAction(KVXMAVLink::Gripper_grab); })
                                  << 211 << ps({ 1, 1 });
    // 4 is MAV_VTOL_STATE_FW. The row works because the vehicle is not in forward flight yet;
    // without a change no command is sent, see vtolTransitionOnlyOnChange().
    QTest::newRow("vtol to fixed wing") << Operation([](Vehicle* v) { v->setVtolInFwdFlight(true); }) << 3000
                                        << ps({ 4 });
    // The calibration command with all parameters at 0 ends a running calibration.
    QTest::newRow("stop calibration") << Operation([](Vehicle* v) { v->stopCalibration(true); }) << 241 << ps({});
    QTest::newRow("uavcan start") << Operation([](Vehicle* v) { v->startUavcanConfiguration(); }) << 243 << ps({ 1 });
    QTest::newRow("uavcan stop") << Operation([](Vehicle* v) { v->stopUavcanConfiguration(); }) << 243 << ps({ 0 });
    QTest::newRow("logging start") << Operation([](Vehicle* v) { v->sendLoggingStart(); }) << 2510 << ps({});
    QTest::newRow("logging stop") << Operation([](Vehicle* v) { v->sendLoggingStop(); }) << 2511 << ps({});
    QTest::newRow("radio pairing") << Operation([](Vehicle* v) { v->startRadioPairing(1, 2); }) << 500 << ps({ 1, 2 });
    // Sequence 3 goes out as 2: for this vehicle the home position is not an item of the mission
    // on board, so the numbers there are one lower. missionSequenceFallback() covers both ways of
    // counting.
    QTest::newRow("mission sequence") << Operation([](Vehicle* v) { v->setCurrentMissionSequence(3); }) << 224
                                      << ps({ 2 });
    QTest::newRow("raw command") << Operation([](Vehicle* v) { v->sendCommand(1, 183, false, 5, 1500); }) << 183
                                 << ps({ 5, 1500 });
}

// Runs one row against a vehicle that acknowledges by default and checks the single command it
// got.
void tst_VehicleOperations::commandTable()
{
    QFETCH(Operation, operation);
    QFETCH(int, command);
    QFETCH(Params, params);
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links, 12);
    QVERIFY(vehicle);
    operation(vehicle);
    // An exact count and not a minimum: an operation that sends a second command fails here or in
    // the parameter check.
    QTRY_COMPARE_WITH_TIMEOUT(testVehicle.commands().received().count(), 1, 3000);
    const TestVehicleCommands::Command& sent = testVehicle.commands().received().first();
    QCOMPARE(int(sent.command), command);
    QVERIFY(!sent.commandInt);
    QCOMPARE(int(sent.targetComponent), 1);
    // Filled up with zeros, so a stray value in a parameter the row doesn't name is caught as
    // well.
    float expected[7] = { 0, 0, 0, 0, 0, 0, 0 };
    for (int i = 0; i < params.count(); i++) {
        expected[i] = params[i];
    }
    for (int i = 0; i < 7; i++) {
        QVERIFY2(sameParam(sent.params[i], expected[i]), qPrintable(paramsText(sent.params)));
    }
}

// The vehicle starts out in multicopter flight, so the request matches the present state and must
// not become a command. The marker gives the proof without a fixed waiting time.
void tst_VehicleOperations::vtolTransitionOnlyOnChange()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links, 12);
    QVERIFY(vehicle);
    // Not in forward flight: asking for multicopter flight changes nothing.
    vehicle->setVtolInFwdFlight(false);
    _sendMarker(vehicle);
    QVERIFY(_waitForMarker(testVehicle));
    QCOMPARE(testVehicle.commands().receivedCount(MAV_CMD_DO_VTOL_TRANSITION), 0);
}

// An option that is neither grab nor release is dropped without a command; the one command
// received is the marker.
void tst_VehicleOperations::gripperUnknownOptionSendsNothing()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links, 12);
    QVERIFY(vehicle);
    vehicle->sendGripperAction(KVXMAVLink::Invalid_option);
    _sendMarker(vehicle);
    QVERIFY(_waitForMarker(testVehicle));
    QCOMPARE(testVehicle.commands().received().count(), 1);
}

// The generic autopilot offers none of these operations. Each row names the text the operator gets
// instead. The coordinate is captured by value, since the lambda runs long after this function has
// returned.
void tst_VehicleOperations::genericPluginGates_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("message");
    const QString guided = QStringLiteral("Guided mode not supported by Vehicle.");
    const QGeoCoordinate point(47.0, 8.0, 500);
    QTest::newRow("pause") << Operation([](Vehicle* v) { v->pauseVehicle(); })
                           << QStringLiteral("Pause not supported by vehicle.");
    QTest::newRow("rtl") << Operation([](Vehicle* v) { v->guidedModeRTL(false); }) << guided;
    QTest::newRow("land") << Operation([](Vehicle* v) { v->guidedModeLand(); }) << guided;
    QTest::newRow("takeoff") << Operation([](Vehicle* v) { v->guidedModeTakeoff(10); }) << guided;
    QTest::newRow("altitude") << Operation([](Vehicle* v) { v->guidedModeChangeAltitude(5, false); }) << guided;
    QTest::newRow("ground speed") << Operation([](Vehicle* v) { v->guidedModeChangeGroundSpeedMetersSecond(3); })
                                  << guided;
    QTest::newRow("airspeed") << Operation([](Vehicle* v) { v->guidedModeChangeEquivalentAirspeedMetersSecond(3); })
                              << guided;
    QTest::newRow("goto") << Operation([point](Vehicle* v) { v->guidedModeGotoLocation(point); }) << guided;
    QTest::newRow("heading") << Operation([point](Vehicle* v) { v->guidedModeChangeHeading(point); })
                             << QStringLiteral("Change Heading not supported by Vehicle.");
    QTest::newRow("orbit") << Operation([point](Vehicle* v) { v->guidedModeOrbit(point, 50, 500); })
                           << QStringLiteral("Orbit mode not supported by Vehicle.");
    QTest::newRow("roi") << Operation([point](Vehicle* v) { v->guidedModeROI(point); })
                         << QStringLiteral("ROI mode not supported by Vehicle.");
    QTest::newRow("stop roi") << Operation([](Vehicle* v) { v->stopGuidedModeROI(); })
                              << QStringLiteral("ROI mode not supported by Vehicle.");
    QTest::newRow("guided mode write") << Operation([](Vehicle* v) { v->setGuidedMode(true); }) << guided;
    QTest::newRow("start mission") << Operation([](Vehicle* v) { v->startMission(); }) << guided;
}

void tst_VehicleOperations::genericPluginGates()
{
    QFETCH(Operation, operation);
    QFETCH(QString, message);
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links, 0);
    QVERIFY(vehicle);
    // First the gates themselves: all the properties have to be false, otherwise the refusal below
    // could have another cause.
    QVERIFY(!vehicle->guidedModeSupported());
    QVERIFY(!vehicle->pauseVehicleSupported());
    QVERIFY(!vehicle->orbitModeSupported());
    QVERIFY(!vehicle->roiModeSupported());
    QVERIFY(!vehicle->changeHeadingSupported());
    QVERIFY(!vehicle->takeoffVehicleSupported());
    QVERIFY(!vehicle->flightModeSetAvailable());
    operation(vehicle);
    // Compared without waiting, so the text has to be given inside the call, and exactly once.
    QCOMPARE(_backend->messages, QStringList { message });
    _sendMarker(vehicle);
    QVERIFY(_waitForMarker(testVehicle));
    // Just the marker arrived: a refused operation sends no command.
    QCOMPARE(testVehicle.commands().received().count(), 1);
}

// The capability column holds the bit that opens the gate: 2 for pausing, 4 for the guided
// operations, 64 for the heading. The last two rows pass with 0, so starting the mission and
// writing the guided mode reach the plugin without a capability bit.
void tst_VehicleOperations::guidedActionsGoToPlugin_data()
{
    QTest::addColumn<int>("capability");
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("call");
    const QGeoCoordinate point(47.0, 8.0, 500);
    QTest::newRow("pause") << 2 << Operation([](Vehicle* v) { v->pauseVehicle(); }) << "pause";
    // The plugin records its calls as text with the arguments behind the name, so a true flag
    // reads as 1 and a false one as 0.
    QTest::newRow("rtl") << 4 << Operation([](Vehicle* v) { v->guidedModeRTL(true); }) << "rtl 1";
    QTest::newRow("land") << 4 << Operation([](Vehicle* v) { v->guidedModeLand(); }) << "land";
    QTest::newRow("takeoff") << 4 << Operation([](Vehicle* v) { v->guidedModeTakeoff(12); }) << "takeoff 12";
    QTest::newRow("altitude") << 4 << Operation([](Vehicle* v) { v->guidedModeChangeAltitude(-5, true); })
                              << "altitude -5 1";
    QTest::newRow("ground speed") << 4 << Operation([](Vehicle* v) { v->guidedModeChangeGroundSpeedMetersSecond(7); })
                                  << "groundspeed 7";
    QTest::newRow("airspeed") << 4
                              << Operation([](Vehicle* v) { v->guidedModeChangeEquivalentAirspeedMetersSecond(9); })
                              << "airspeed 9";
    QTest::newRow("heading") << 64 << Operation([point](Vehicle* v) { v->guidedModeChangeHeading(point); })
                             << "heading";
    QTest::newRow("mission") << 0 << Operation([](Vehicle* v) { v->startMission(); }) << "mission";
    QTest::newRow("guided mode") << 0 << Operation([](Vehicle* v) { v->setGuidedMode(false); }) << "guided 0";
}

// Counterpart of genericPluginGates(): with its bit set an operation ends up as one call of the
// plugin with the arguments unchanged, and the operator hears nothing.
void tst_VehicleOperations::guidedActionsGoToPlugin()
{
    QFETCH(int, capability);
    QFETCH(Operation, operation);
    QFETCH(QString, call);
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links, ScriptedFirmwarePluginFactory::scriptedAutopilot);
    QVERIFY(vehicle);
    // Makes sure that the vehicle runs on the scripted plugin; with another one the list of calls
    // would stay empty for the wrong reason.
    QCOMPARE(vehicle->firmwarePlugin(), &_factory->plugin);
    // Set after connecting, and still effective: the vehicle asks for the capabilities when the
    // operation is called.
    _factory->plugin.capabilities = capability;
    operation(vehicle);
    QCOMPARE(_factory->plugin.calls, QStringList { call });
    QVERIFY(_backend->messages.isEmpty());
}

// The same operation once as COMMAND_INT and once as COMMAND_LONG. The integer form carries
// degrees times 1e7, so 47.3977419 becomes 473977419; the long form squeezes the degrees into a
// float and loses digits. The frame -1 in the long rows is a filler, since COMMAND_LONG has no
// frame field and it isn't compared.
void tst_VehicleOperations::positionCommands_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<bool>("commandIntCapability");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("frame");
    QTest::addColumn<Params>("params");
    const QGeoCoordinate point(47.3977419, 8.5455938, 488);
    const Operation orbit([point](Vehicle* v) { v->guidedModeOrbit(point, 80, 520); });
    const Operation roi([point](Vehicle* v) { v->guidedModeROI(point); });
    const Operation stopRoi([](Vehicle* v) { v->stopGuidedModeROI(); });
    // The altitude is the 520 passed to the orbit call and not the 488 of the centre point; the
    // ROI rows take the point's own 488.
    QTest::newRow("orbit int") << orbit << true << 34 << 0
                               << ps({ 80, nanValue, 5, nanValue, 473977419, 85455938, 520 });
    QTest::newRow("orbit long") << orbit << false << 34 << -1
                                << ps({ 80, nanValue, 5, nanValue, float(47.3977419), float(8.5455938), 520 });
    QTest::newRow("roi int") << roi << true << 195 << 0
                             << ps({ nanValue, nanValue, nanValue, nanValue, 473977419, 85455938, 488 });
    QTest::newRow("roi long") << roi << false << 195 << -1
                              << ps({ nanValue, nanValue, nanValue, nanValue, float(47.3977419), float(8.5455938),
                                     488 });
    // Integer coordinates cannot be NaN, so INT32_MIN stands for "no position" in latitude and
    // longitude. The altitude is a float in both forms and stays NaN.
    QTest::newRow("stop roi int") << stopRoi << true << 197 << 0
                                  << ps({ nanValue, nanValue, nanValue, nanValue, float(INT32_MIN), float(INT32_MIN),
                                         nanValue });
    QTest::newRow("stop roi long") << stopRoi << false << 197 << -1
                                   << ps({ nanValue, nanValue, nanValue, nanValue, nanValue, nanValue, nanValue });
}

void tst_VehicleOperations::positionCommands()
{
    QFETCH(Operation, operation);
    QFETCH(bool, commandIntCapability);
    QFETCH(int, command);
    QFETCH(int, frame);
    QFETCH(Params, params);
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links, ScriptedFirmwarePluginFactory::scriptedAutopilot);
    QVERIFY(vehicle);
    // Orbit and ROI, the bits 8 and 32, so neither operation stops at its gate.
    _factory->plugin.capabilities = 8 | 32;
    // This bit from the vehicle's capabilities alone decides which of the two forms is used.
    vehicle->applyCapabilityBits(commandIntCapability ? MAV_PROTOCOL_CAPABILITY_COMMAND_INT : 0);
    QSignalSpy roiCoord(vehicle, &Vehicle::roiCoordChanged);
    operation(vehicle);
    QTRY_COMPARE_WITH_TIMEOUT(testVehicle.commands().received().count(), 1, 3000);
    const TestVehicleCommands::Command& sent = testVehicle.commands().received().first();
    QCOMPARE(int(sent.command), command);
    QCOMPARE(sent.commandInt, commandIntCapability);
    if (commandIntCapability) {
        QCOMPARE(int(sent.frame), frame);
    }
    for (int i = 0; i < 7; i++) {
        QVERIFY2(sameParam(sent.params[i], params[i]), qPrintable(paramsText(sent.params)));
    }
    // The coordinate is announced by the time the command has arrived, and just for the command
    // that sets an ROI (195); orbit and stopping the ROI leave it alone.
    QCOMPARE(roiCoord.count(), command == 195 ? 1 : 0);
    // ROI follows the acknowledgement.
    QTRY_COMPARE(vehicle->isROIEnabled(), command == 195);
}

void tst_VehicleOperations::roiIgnoresInvalidCoordinate()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links, ScriptedFirmwarePluginFactory::scriptedAutopilot);
    QVERIFY(vehicle);
    // The ROI gate is open, so it is the invalid coordinate and not a missing capability that
    // holds the command back. This happens without a text for the operator.
    _factory->plugin.capabilities = 32;
    vehicle->guidedModeROI(QGeoCoordinate());
    _sendMarker(vehicle);
    QVERIFY(_waitForMarker(testVehicle));
    QCOMPARE(testVehicle.commands().received().count(), 1);
    QVERIFY(_backend->messages.isEmpty());
}

// Three cases in a row: no position of its own, a target exactly at the limit, and one a metre
// beyond it. The limit is an application setting that outlives the test, so its old value is saved
// and put back at the end.
void tst_VehicleOperations::gotoDistanceLimit()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links, ScriptedFirmwarePluginFactory::scriptedAutopilot);
    QVERIFY(vehicle);
    _factory->plugin.capabilities = 4;
    const QGeoCoordinate here(47.0, 8.0, 400);
    const QGeoCoordinate target = here.atDistanceAndAzimuth(1000, 45);

    // Without a position of its own the vehicle goes nowhere.
    vehicle->guidedModeGotoLocation(target);
    QVERIFY(_factory->plugin.calls.isEmpty());
    QVERIFY(_backend->messages.isEmpty());

    vehicle->setCoordinate(here);
    Fact* const limit = SettingsManager::instance()->flyViewSettings()->maxGoToLocationDistance();
    const QVariant saved = limit->rawValue();
    // The limit equals the distance to the target, about 1000 m. The call goes through, so the
    // limit itself still counts as near enough.
    limit->setRawValue(here.distanceTo(target));
    vehicle->guidedModeGotoLocation(target);
    QCOMPARE(_factory->plugin.calls, QStringList { QStringLiteral("goto") });
    QCOMPARE(_factory->plugin.gotoCoordinate, target);

    // One metre less and the same target is too far: the plugin gets no second call and the
    // operator is told.
    limit->setRawValue(here.distanceTo(target) - 1.0);
    vehicle->guidedModeGotoLocation(target);
    QCOMPARE(_factory->plugin.calls.count(), 1);
    // The text names the limit, not the distance to the target, rounded to whole numbers (about
    // 999 here) and with the unit chosen in the settings.
    const QString expected = QStringLiteral("New location is too far. Must be less than %1 %2.")
                                 .arg(QString::number(qRound64(here.distanceTo(target) - 1.0)),
                                     FactMetaData::appSettingsHorizontalDistanceUnitsString());
    QCOMPARE(_backend->messages, QStringList { expected });
    limit->setRawValue(saved);
}

// Without setModeCommand the plugin's mode goes out as a SET_MODE message, for which there is no
// acknowledgement. The test follows it from the request to the vehicle's next heartbeat, which is
// what changes the property.
void tst_VehicleOperations::flightModeBySetMode()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    // Set before connecting, so that the first heartbeat already reports this mode.
    testVehicle.setMode(128 | 1 | 16, 2); // armed, custom mode, stabilize; "Hold"
    Vehicle* const vehicle = _connect(testVehicle, links, ScriptedFirmwarePluginFactory::scriptedAutopilot);
    QVERIFY(vehicle);
    QTRY_COMPARE(vehicle->flightMode(), QStringLiteral("Hold"));
    QSignalSpy modeChanged(vehicle, &Vehicle::flightModeChanged);
    vehicle->setFlightMode(QStringLiteral("Manual"));
    QTRY_COMPARE_WITH_TIMEOUT(testVehicle.receivedCount(MAVLINK_MSG_ID_SET_MODE), 1, 3000);
    mavlink_set_mode_t setMode {};
    mavlink_decode_set_mode(&testVehicle.receivedOf(MAVLINK_MSG_ID_SET_MODE).first().message, &setMode);
    QCOMPARE(setMode.custom_mode, 1u);
    QCOMPARE(int(setMode.target_system), int(testVehicle.systemId()));
    // 128 | 1 | 16 = 145, just what the vehicle reported: a mode change carries the armed and
    // stabilize bits along, so it doesn't disarm the vehicle by the way.
    QCOMPARE(int(setMode.base_mode), 128 | 1 | 16);
    QCOMPARE(testVehicle.commands().receivedCount(MAV_CMD_DO_SET_MODE), 0);
    // The property follows only the vehicle's report.
    QCOMPARE(vehicle->flightMode(), QStringLiteral("Hold"));
    QCOMPARE(modeChanged.count(), 0);
    // Now the vehicle reports custom mode 1, "Manual", and the property follows with the
    // heartbeat.
    testVehicle.setMode(128 | 1 | 16, 1);
    testVehicle.sendHeartbeat();
    QVERIFY(modeChanged.wait(2000));
    QCOMPARE(modeChanged.first().first().toString(), QStringLiteral("Manual"));
}

// With setModeCommand the mode travels as a queued command. The vehicle leaves the first one
// unanswered, so the second finds the same command still open and is refused with a text.
void tst_VehicleOperations::flightModeByCommand()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links, ScriptedFirmwarePluginFactory::scriptedAutopilot);
    QVERIFY(vehicle);
    _factory->plugin.setModeCommand = true;
    testVehicle.commands().ignore(MAV_CMD_DO_SET_MODE);
    vehicle->setFlightMode(QStringLiteral("Hold"));
    vehicle->setFlightMode(QStringLiteral("Hold"));
    QTRY_COMPARE_WITH_TIMEOUT(testVehicle.commands().receivedCount(MAV_CMD_DO_SET_MODE), 1, 3000);
    const TestVehicleCommands::Command& sent = testVehicle.commands().received().first();
    // The first parameter has just the custom mode flag, 1, and the second the number of "Hold",
    // 2.
    QCOMPARE(sent.params[0], 1.0f);
    QCOMPARE(sent.params[1], 2.0f);
    QCOMPARE(testVehicle.receivedCount(MAVLINK_MSG_ID_SET_MODE), 0);
    QVERIFY(!_backend->messages.isEmpty());
    // The first text is the refusal of the duplicate, given inside the second call; how many texts
    // there are in all is left open.
    QVERIFY2(_backend->messages.first().startsWith(QStringLiteral("Unable to send command: ")),
        qPrintable(_backend->messages.first()));
    QVERIFY(_backend->messages.first().contains(QStringLiteral("Waiting on previous response to same command.")));
}

void tst_VehicleOperations::flightModeUnknownNameSendsNothing()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links, ScriptedFirmwarePluginFactory::scriptedAutopilot);
    QVERIFY(vehicle);
    // Announces the warning before the call that causes it. Qt also fails the test if the warning
    // doesn't come, so this is a check and not just a way to keep the log quiet.
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QStringLiteral("^FirmwarePlugin::setFlightMode failed, flightMode: \"Acro\"")));
    vehicle->setFlightMode(QStringLiteral("Acro"));
    _sendMarker(vehicle);
    QVERIFY(_waitForMarker(testVehicle));
    QCOMPARE(testVehicle.receivedCount(MAVLINK_MSG_ID_SET_MODE), 0);
    QCOMPARE(testVehicle.commands().received().count(), 1);
}

// The sequence is first tried as a command; when the vehicle calls that unsupported, the same
// number goes out again as MISSION_SET_CURRENT. The vehicle object remembers the answer, which the
// second half relies on.
void tst_VehicleOperations::missionSequenceFallback()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links, ScriptedFirmwarePluginFactory::scriptedAutopilot);
    QVERIFY(vehicle);
    // With the home position as an item of the mission on board the number is sent unchanged, 3 as
    // 3.
    _factory->plugin.homeItem = true;
    testVehicle.commands().setResult(MAV_CMD_DO_SET_MISSION_CURRENT, MAV_RESULT_UNSUPPORTED);
    vehicle->setCurrentMissionSequence(3);
    QTRY_COMPARE_WITH_TIMEOUT(testVehicle.receivedCount(MAVLINK_MSG_ID_MISSION_SET_CURRENT), 1, 3000);
    QCOMPARE(testVehicle.commands().received().first().params[0], 3.0f);
    mavlink_mission_set_current_t current {};
    mavlink_decode_mission_set_current(
        &testVehicle.receivedOf(MAVLINK_MSG_ID_MISSION_SET_CURRENT).first().message, &current);
    QCOMPARE(int(current.seq), 3);
    QCOMPARE(int(current.target_system), int(testVehicle.systemId()));
    QCOMPARE(int(current.target_component), 1);

    // Now known to be unsupported: straight to the message, without the command.
    _factory->plugin.homeItem = false;
    vehicle->setCurrentMissionSequence(5);
    QTRY_COMPARE_WITH_TIMEOUT(testVehicle.receivedCount(MAVLINK_MSG_ID_MISSION_SET_CURRENT), 2, 3000);
    mavlink_decode_mission_set_current(
        &testVehicle.receivedOf(MAVLINK_MSG_ID_MISSION_SET_CURRENT).last().message, &current);
    // Without a home item the number goes down by one, 5 to 4, on the message path just as on the
    // command path.
    QCOMPARE(int(current.seq), 4);
    // Still the one command from the first call: the second didn't try it again.
    QCOMPARE(testVehicle.commands().receivedCount(MAV_CMD_DO_SET_MISSION_CURRENT), 1);
}

// Each kind of calibration has its own place among the parameters of PREFLIGHT_CALIBRATION (241):
// gyro first, then magnetometer, pressure, radio, accelerometer, airspeed or compass interference,
// and ESC last. The number in the place picks the variant, as in the accelerometer's 1 for the
// full calibration, 2 for level and 4 for the simple one.
void tst_VehicleOperations::calibration_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("vehicleType");
    QTest::addColumn<Params>("params");
    QTest::newRow("radio") << int(KVXMAVLink::CalibrationRadio) << 2 << ps({ 0, 0, 0, 1 });
    QTest::newRow("gyro") << int(KVXMAVLink::CalibrationGyro) << 2 << ps({ 1 });
    QTest::newRow("mag") << int(KVXMAVLink::CalibrationMag) << 2 << ps({ 0, 1 });
    QTest::newRow("accel") << int(KVXMAVLink::CalibrationAccel) << 2 << ps({ 0, 0, 0, 0, 1 });
    QTest::newRow("level") << int(KVXMAVLink::CalibrationLevel) << 2 << ps({ 0, 0, 0, 0, 2 });
    QTest::newRow("esc") << int(KVXMAVLink::CalibrationEsc) << 2 << ps({ 0, 0, 0, 0, 0, 0, 1 });
    QTest::newRow("copy trims") << int(KVXMAVLink::CalibrationCopyTrims) << 2 << ps({ 0, 0, 0, 2 });
    QTest::newRow("compass mot") << int(KVXMAVLink::CalibrationAPMCompassMot) << 2 << ps({ 0, 0, 0, 0, 0, 1 });
    QTest::newRow("pressure airspeed") << int(KVXMAVLink::CalibrationAPMPressureAirspeed) << 2 << ps({ 0, 0, 1 });
    // Here the vehicle type matters: a quadrotor (2) and a rover (10) calibrate the gyro along
    // with the pressure sensor, a fixed wing (1) the pressure sensor alone.
    QTest::newRow("preflight multirotor") << int(KVXMAVLink::CalibrationAPMPreFlight) << 2 << ps({ 1, 0, 1 });
    QTest::newRow("preflight rover") << int(KVXMAVLink::CalibrationAPMPreFlight) << 10 << ps({ 1, 0, 1 });
    QTest::newRow("preflight fixed wing") << int(KVXMAVLink::CalibrationAPMPreFlight) << 1 << ps({ 0, 0, 1 });
    QTest::newRow("px4 airspeed") << int(KVXMAVLink::CalibrationPX4Airspeed) << 2 << ps({ 0, 0, 0, 0, 0, 1 });
    QTest::newRow("px4 pressure") << int(KVXMAVLink::CalibrationPX4Pressure) << 2 << ps({ 0, 0, 1 });
    QTest::newRow("accel simple") << int(KVXMAVLink::CalibrationAPMAccelSimple) << 2 << ps({ 0, 0, 0, 0, 4 });
    // No kind chosen still sends the command, with all parameters at 0.
    QTest::newRow("none") << int(KVXMAVLink::CalibrationNone) << 2 << ps({});
}

void tst_VehicleOperations::calibration()
{
    QFETCH(int, type);
    QFETCH(int, vehicleType);
    QFETCH(Params, params);
    VehicleTest::Links links;
    TestVehicle testVehicle;
    // Has to be set before connecting, as the vehicle learns its type from the heartbeat.
    testVehicle.setVehicleType(uint8_t(vehicleType));
    Vehicle* const vehicle = _connect(testVehicle, links, 12);
    QVERIFY(vehicle);
    vehicle->startCalibration(KVXMAVLink::CalibrationType(type));
    // Not queued: a second one goes out at once, the queue holds nothing.
    vehicle->startCalibration(KVXMAVLink::CalibrationType(type));
    // The queue would refuse the second call as a duplicate of an open command; both frames
    // arriving shows that calibration bypasses it. It also means that a lost frame is not
    // repeated.
    QCOMPARE(vehicle->commandQueue()->count(), 0);
    // Counts raw COMMAND_LONG frames and not entries of the command script, so that the
    // confirmation field can be read as well.
    QTRY_COMPARE_WITH_TIMEOUT(testVehicle.receivedCount(MAVLINK_MSG_ID_COMMAND_LONG), 2, 3000);
    mavlink_command_long_t sent {};
    mavlink_decode_command_long(&testVehicle.receivedOf(MAVLINK_MSG_ID_COMMAND_LONG).first().message, &sent);
    QCOMPARE(int(sent.command), 241);
    QCOMPARE(int(sent.confirmation), 0);
    QCOMPARE(int(sent.target_component), 1);
    const float actual[7]
        = { sent.param1, sent.param2, sent.param3, sent.param4, sent.param5, sent.param6, sent.param7 };
    for (int i = 0; i < 7; i++) {
        QVERIFY2(actual[i] == (i < params.count() ? params[i] : 0.0f), qPrintable(paramsText(actual)));
    }
}

// Covers the tuning of a parameter by an RC channel: one message that sets up a mapping and the
// three that clear all mappings, 1 + 3 = 4 frames.
void tst_VehicleOperations::paramMapRC()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links, 12);
    QVERIFY(vehicle);
    vehicle->sendParamMapRC(QStringLiteral("MC_ROLLRATE_P_LONGER_NAME"), 0.5, 0.15, 1, 0.05, 0.3);
    vehicle->clearAllParamMapRC();
    QTRY_COMPARE_WITH_TIMEOUT(testVehicle.receivedCount(MAVLINK_MSG_ID_PARAM_MAP_RC), 4, 3000);
    const QList<TestVehicle::Frame> frames = testVehicle.receivedOf(MAVLINK_MSG_ID_PARAM_MAP_RC);
    mavlink_param_map_rc_t map {};
    mavlink_decode_param_map_rc(&frames[0].message, &map);
    // The field has 16 bytes, and a name that fills it has no terminating zero. The 25 characters
    // are cut to the first 16, and the length is given here because reading up to a zero would run
    // past the field.
    QCOMPARE(QByteArray(map.param_id, 16), QByteArray("MC_ROLLRATE_P_LO"));
    // -1 tells the vehicle to find the parameter by its name and not by an index.
    QCOMPARE(int(map.param_index), -1);
    QCOMPARE(int(map.parameter_rc_channel_index), 1);
    QCOMPARE(map.param_value0, 0.15f);
    QCOMPARE(map.scale, 0.5f);
    QCOMPARE(map.param_value_min, 0.05f);
    QCOMPARE(map.param_value_max, 0.3f);
    QCOMPARE(int(map.target_system), int(testVehicle.systemId()));
    QCOMPARE(int(map.target_component), 1);
    // Clearing sends -2, which removes a mapping, for the channels 0, 1 and 2 in turn, with the
    // name and the scale left empty.
    for (int i = 1; i < 4; i++) {
        mavlink_decode_param_map_rc(&frames[i].message, &map);
        QCOMPARE(int(map.param_index), -2);
        QCOMPARE(int(map.parameter_rc_channel_index), i - 1);
        QCOMPARE(QByteArray(map.param_id, 16), QByteArray(16, '\0'));
        QCOMPARE(map.scale, 0.0f);
    }
}

void tst_VehicleOperations::estimatorOriginAndTime()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links, 12);
    QVERIFY(vehicle);
    vehicle->setEstimatorOrigin(QGeoCoordinate(-33.8688197, 151.2092955, 58.25));
    QTRY_COMPARE_WITH_TIMEOUT(testVehicle.receivedCount(MAVLINK_MSG_ID_SET_GPS_GLOBAL_ORIGIN), 1, 3000);
    mavlink_set_gps_global_origin_t origin {};
    mavlink_decode_set_gps_global_origin(
        &testVehicle.receivedOf(MAVLINK_MSG_ID_SET_GPS_GLOBAL_ORIGIN).first().message, &origin);
    // Degrees times 1e7 and metres times 1000: -33.8688197 becomes -338688197 and 58.25 m becomes
    // 58250 mm.
    QCOMPARE(origin.latitude, -338688197);
    QCOMPARE(origin.longitude, 1512092955);
    QCOMPARE(origin.altitude, 58250);
    QCOMPARE(int(origin.target_system), int(testVehicle.systemId()));
    QCOMPARE(origin.time_usec, uint64_t(1) << 63);

    // Parameters ready: the vehicle gets the ground station's time twice.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    // The test sets the flag itself, so no parameter download is needed to trigger the time
    // messages.
    vehicle->parameterManager()->setParametersReady(true);
    QTRY_COMPARE_WITH_TIMEOUT(testVehicle.receivedCount(MAVLINK_MSG_ID_SYSTEM_TIME), 2, 3000);
    mavlink_system_time_t time {};
    mavlink_decode_system_time(&testVehicle.receivedOf(MAVLINK_MSG_ID_SYSTEM_TIME).first().message, &time);
    // The time is taken in milliseconds and sent in microseconds, so it is not before the moment
    // noted above and its last three digits are 0.
    QVERIFY(time.time_unix_usec >= uint64_t(before) * 1000);
    QCOMPARE(time.time_unix_usec % 1000, uint64_t(0));
    QCOMPARE(time.time_boot_ms, 0u);
}

// Edge cases of the conversion to 32 bit integers. Converting NaN or an out of range double
// directly would be undefined in C++, so each has a defined result here: the lowest value for an
// unknown altitude, and the nearest limit for one that doesn't fit.
void tst_VehicleOperations::estimatorOriginConverted_data()
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr int32_t lowest = std::numeric_limits<int32_t>::min();
    constexpr int32_t highest = std::numeric_limits<int32_t>::max();
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("altitude");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<int>("expectedLatitude");
    QTest::addColumn<int>("expectedLongitude");
    QTest::addColumn<int>("expectedAltitude");
    QTest::newRow("2-D point: NaN altitude") << 47.5 << 8.25 << nan << true << 475000000 << 82500000 << int(lowest);
    // 3.0e6 m are 3000000000 mm, above the 2147483647 that fit, so the highest value is expected;
    // the next row is the same downwards.
    QTest::newRow("altitude beyond 32 bits") << 47.5 << 8.25 << 3.0e6 << true << 475000000 << 82500000 << int(highest);
    QTest::newRow("altitude below 32 bits") << 47.5 << 8.25 << -3.0e6 << true << 475000000 << 82500000 << int(lowest);
    // -0.00000019 degrees times 1e7 is -1.9 and becomes -1, where rounding would give -2. The
    // altitude, -1.9 mm, behaves the same way.
    QTest::newRow("truncated toward zero") << -0.00000019 << 0.00000019 << -0.0019 << true << -1 << 1 << -1;
    // No position: nothing to send.
    QTest::newRow("NaN latitude") << nan << 8.25 << 400.0 << false << 0 << 0 << 0;
    // QGeoCoordinate holds a latitude beyond 90 degrees to be invalid, so this takes the same path
    // as NaN.
    QTest::newRow("latitude out of range") << 1000.0 << 8.25 << 400.0 << false << 0 << 0 << 0;
}

void tst_VehicleOperations::estimatorOriginConverted()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(double, altitude);
    QFETCH(bool, sent);
    QFETCH(int, expectedLatitude);
    QFETCH(int, expectedLongitude);
    QFETCH(int, expectedAltitude);
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links, 12);
    QVERIFY(vehicle);
    // Without a position the operation warns instead of sending; the announced warning has to come
    // or the test fails.
    if (!sent) {
        QTest::ignoreMessage(QtWarningMsg, "setEstimatorOrigin: no valid position, nothing sent");
    }
    vehicle->setEstimatorOrigin(QGeoCoordinate(latitude, longitude, altitude));
    // The marker serves both kinds of rows: it shows that nothing was sent for an invalid position
    // and that exactly one message was sent for a valid one.
    _sendMarker(vehicle);
    QVERIFY(_waitForMarker(testVehicle));
    QCOMPARE(testVehicle.receivedCount(MAVLINK_MSG_ID_SET_GPS_GLOBAL_ORIGIN), sent ? 1 : 0);
    if (!sent) {
        // No frame arrived in these rows, and first() on an empty list must not be called.
        return;
    }
    mavlink_set_gps_global_origin_t origin {};
    mavlink_decode_set_gps_global_origin(
        &testVehicle.receivedOf(MAVLINK_MSG_ID_SET_GPS_GLOBAL_ORIGIN).first().message, &origin);
    QCOMPARE(origin.latitude, expectedLatitude);
    QCOMPARE(origin.longitude, expectedLongitude);
    QCOMPARE(origin.altitude, expectedAltitude);
}

// An accepted reboot makes the manager drop the vehicle at once, without waiting for the link to
// fall silent and without a text for the operator.
void tst_VehicleOperations::rebootAccepted()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links, 12);
    // From here on the pointer is good until the removal; after that the test talks to the manager
    // and the test vehicle alone.
    QVERIFY(vehicle);
    QSignalSpy removed(_manager, &MultiVehicleManager::vehicleRemoved);
    vehicle->rebootVehicle();
    QVERIFY(removed.wait(3000));
    // Polled, because the signal may come before the count has gone down.
    QTRY_COMPARE(_manager->vehicleCount(), 0);
    QVERIFY(_backend->messages.isEmpty());

    // The rebooted vehicle comes back on a link of its own and is a new vehicle.
    links.connect(testVehicle, QStringLiteral("After reboot"));
    QSignalSpy added(_manager, &MultiVehicleManager::vehicleAdded);
    testVehicle.sendHeartbeat();
    QVERIFY(added.wait(2000));
    QCOMPARE(_manager->vehicleCount(), 1);
}

// A refusal, a failure and silence have to end alike: one text, and the vehicle stays connected.
void tst_VehicleOperations::rebootFailed_data()
{
    QTest::addColumn<int>("result");
    QTest::newRow("denied") << int(MAV_RESULT_DENIED);
    QTest::newRow("failed") << int(MAV_RESULT_FAILED);
    QTest::newRow("no answer") << -1;
}

void tst_VehicleOperations::rebootFailed()
{
    QFETCH(int, result);
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links, 12);
    QVERIFY(vehicle);
    // -1 is not a MAV_RESULT but selects the silent vehicle, whose command fails when the queue
    // stops waiting for the answer.
    if (result < 0) {
        testVehicle.commands().ignore(MAV_CMD_PREFLIGHT_REBOOT_SHUTDOWN);
    } else {
        testVehicle.commands().setResult(MAV_CMD_PREFLIGHT_REBOOT_SHUTDOWN, uint8_t(result));
    }
    vehicle->rebootVehicle();
    QTRY_COMPARE_WITH_TIMEOUT(_backend->messages, QStringList { QStringLiteral("Vehicle reboot failed.") }, 3000);
    QCOMPARE(_manager->vehicleCount(), 1);
}

// Covers the order and the scaling of the axes. The call takes roll, pitch, yaw and thrust from -1
// to 1, the message has them in y, x, r and z as thousandths.
void tst_VehicleOperations::manualControlScaling()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links, 12);
    QVERIFY(vehicle);
    QSignalSpy sentChanged(vehicle, &Vehicle::messagesSentChanged);
    const unsigned sentBefore = vehicle->messagesSent();
    // Pitch and thrust are chosen so that rounding and cutting off differ: 0.7509 * 1000 = 750.9
    // is expected as 750, and -0.2505 as -250. The buttons use the lowest and the highest of 16
    // bits.
    vehicle->sendManualControl(0.5f, -0.2505f, 1.0f, 0.7509f, 0x8001);
    QTRY_COMPARE_WITH_TIMEOUT(testVehicle.receivedCount(MAVLINK_MSG_ID_MANUAL_CONTROL), 1, 3000);
    mavlink_manual_control_t control {};
    mavlink_decode_manual_control(&testVehicle.receivedOf(MAVLINK_MSG_ID_MANUAL_CONTROL).first().message, &control);
    QCOMPARE(int(control.x), -250); // pitch
    QCOMPARE(int(control.y), 500); // roll
    QCOMPARE(int(control.z), 750); // thrust
    QCOMPARE(int(control.r), 1000); // yaw
    QCOMPARE(int(control.buttons), 0x8001);
    QCOMPARE(int(control.target), int(testVehicle.systemId()));
    QCOMPARE(int(control.buttons2), 0);
    QCOMPARE(int(control.enabled_extensions), 0);
    // Manual control is counted like any other message, and the change is signalled once.
    QCOMPARE(vehicle->messagesSent(), sentBefore + 1);
    QCOMPARE(sentChanged.count(), 1);
}

// On a link marked as high latency the stick positions are dropped before sending. The marker
// still gets through, so the link itself works and it is manual control alone that is held back.
void tst_VehicleOperations::manualControlNotOnHighLatency()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links, 12, true);
    QVERIFY(vehicle);
    vehicle->sendManualControl(0.5f, 0.5f, 0.5f, 0.5f, 0);
    _sendMarker(vehicle);
    QVERIFY(_waitForMarker(testVehicle));
    QCOMPARE(testVehicle.receivedCount(MAVLINK_MSG_ID_MANUAL_CONTROL), 0);
}

// The on-screen sticks and a joystick would contradict each other, so the former are ignored while
// a joystick is enabled. The marker closes the first half, so a frame counted in the second half
// belongs to the second call.
void tst_VehicleOperations::virtualJoystickOnlyWithoutJoystick()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links, 12);
    QVERIFY(vehicle);
    vehicle->setJoystickEnabled(true);
    vehicle->virtualTabletJoystickValue(0.1, 0.2, 0.3, 0.4);
    _sendMarker(vehicle);
    QVERIFY(_waitForMarker(testVehicle));
    QCOMPARE(testVehicle.receivedCount(MAVLINK_MSG_ID_MANUAL_CONTROL), 0);

    vehicle->setJoystickEnabled(false);
    vehicle->virtualTabletJoystickValue(0.1, 0.2, 0.3, 0.4);
    QTRY_COMPARE_WITH_TIMEOUT(testVehicle.receivedCount(MAVLINK_MSG_ID_MANUAL_CONTROL), 1, 3000);
    mavlink_manual_control_t control {};
    mavlink_decode_manual_control(&testVehicle.receivedOf(MAVLINK_MSG_ID_MANUAL_CONTROL).first().message, &control);
    // Same order as in sendManualControl: roll 0.1 is in y, pitch 0.2 in x, yaw 0.3 in r and
    // thrust 0.4 in z.
    QCOMPARE(int(control.y), 100);
    QCOMPARE(int(control.x), 200);
    QCOMPARE(int(control.r), 300);
    QCOMPARE(int(control.z), 400);
    QCOMPARE(int(control.buttons), 0);
}

// sendManualControl may be called from a thread other than the vehicle's. The test lets both
// threads send on one link and then accounts for each message, on the receiving side and in the
// vehicle's own counter.
void tst_VehicleOperations::manualControlFromAnotherThread()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links, 12);
    QVERIFY(vehicle);
    constexpr int sends = 100;
    const unsigned sentBefore = vehicle->messagesSent();
    // Written by the joystick's thread and read by the loop below, hence atomic.
    std::atomic<bool> done { false };
    // The joystick's thread sends while the GUI thread keeps sending commands and messages of its own
    // on the same link and the primary link is looked at again.
    std::thread joystick([vehicle, &done] {
        for (int i = 0; i < sends; i++) {
            // The loop index goes out as the button mask and so gives each frame a number of its
            // own, which the check at the end uses.
            vehicle->sendManualControl(0.01f * float(i % 100), 0, 0, 0.5f, uint16_t(i));
        }
        done = true;
    });
    // A bounded number of sends of its own, so the test vehicle's socket is never flooded.
    int guiSends = 0;
    // Runs 30 rounds at least, so that the GUI thread has sent its share, and goes on until the
    // other thread is done, with 1000 rounds as the upper end. Nothing in here may leave the
    // function early: a std::thread destroyed before join() ends the program.
    for (int round = 0; round < 30 || (!done && round < 1000); round++) {
        if (round < 30) {
            vehicle->clearAllParamMapRC();
            // Each call sends three messages, one per channel, so 30 rounds make 90.
            guiSends += 3;
        }
        // Makes the vehicle deal with its primary link again while the other thread is sending
        // over it.
        emit vehicle->vehicleLinkManager()->primaryLinkChanged();
        QCoreApplication::processEvents();
    }
    // The counts are compared after this, when the other thread can no longer add to them; it also
    // holds a reference to the local done.
    joystick.join();
    QTRY_COMPARE_WITH_TIMEOUT(testVehicle.receivedCount(MAVLINK_MSG_ID_MANUAL_CONTROL), sends, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(testVehicle.receivedCount(MAVLINK_MSG_ID_PARAM_MAP_RC), guiSends, 5000);
    // 100 from the joystick and 90 from the GUI thread make 190. An increment lost between the two
    // threads would show here.
    QCOMPARE(vehicle->messagesSent(), sentBefore + unsigned(sends + guiSends));
    // Every frame arrived whole and in its channel's order.
    QSet<uint16_t> buttons;
    for (const TestVehicle::Frame& frame : testVehicle.receivedOf(MAVLINK_MSG_ID_MANUAL_CONTROL)) {
        mavlink_manual_control_t control {};
        mavlink_decode_manual_control(&frame.message, &control);
        buttons.insert(control.buttons);
    }
    // 100 different button values in 100 frames: none was lost, doubled or mixed with another.
    QCOMPARE(buttons.count(), sends);
}

// The signing key travels in the message itself, so on a link not marked as secure the set-up is
// refused before anything is sent, and the operator is told why.
void tst_VehicleOperations::setupSigningRefusedOnNetworkLink()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links, 12);
    QVERIFY(vehicle);
    vehicle->sendSetupSigning();
    QCOMPARE(_backend->messages,
        QStringList {
            QStringLiteral("The signing key can only be sent to the vehicle over a direct USB connection.") });
    _sendMarker(vehicle);
    QVERIFY(_waitForMarker(testVehicle));
    QCOMPARE(testVehicle.receivedCount(MAVLINK_MSG_ID_SETUP_SIGNING), 0);
}

// The last argument of _connect marks the link as secure, the one difference from the refused
// case. Each call sends the message twice, so the counts go from 2 to 4.
void tst_VehicleOperations::setupSigningOverSecureLink()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links, 12, false, true);
    QVERIFY(vehicle);
    // No key set: the vehicle is told to stop signing (zero key and timestamp).
    vehicle->sendSetupSigning();
    QTRY_COMPARE_WITH_TIMEOUT(testVehicle.receivedCount(MAVLINK_MSG_ID_SETUP_SIGNING), 2, 3000);
    mavlink_setup_signing_t setup {};
    mavlink_decode_setup_signing(&testVehicle.receivedOf(MAVLINK_MSG_ID_SETUP_SIGNING).first().message, &setup);
    QCOMPARE(int(setup.target_system), int(testVehicle.systemId()));
    QCOMPARE(int(setup.target_component), 1);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(setup.secret_key), 32), QByteArray(32, '\0'));
    QCOMPARE(setup.initial_timestamp, uint64_t(0));

    // With a key: its SHA-256 digest, the one every signing link uses, and the current time.
    Fact* const key = SettingsManager::instance()->appSettings()->mavlink2SigningKey();
    // The setting holds a passphrase of any length; hashing turns it into the 32 bytes that the
    // key field takes.
    key->setRawValue(QStringLiteral("correct horse"));
    vehicle->sendSetupSigning();
    QTRY_COMPARE_WITH_TIMEOUT(testVehicle.receivedCount(MAVLINK_MSG_ID_SETUP_SIGNING), 4, 3000);
    // The last frame, because the two from the first call are still in the list.
    mavlink_decode_setup_signing(&testVehicle.receivedOf(MAVLINK_MSG_ID_SETUP_SIGNING).last().message, &setup);
    // The setting is shared by the whole process. It is cleared before the comparisons, which
    // leave the function when they fail and would carry the key into later tests.
    key->setRawValue(QString());
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(setup.secret_key), 32),
        QCryptographicHash::hash("correct horse", QCryptographicHash::Sha256));
    // A time later than 0 is all that can be checked, since the clock moves on between sending and
    // comparing.
    QVERIFY(setup.initial_timestamp > 0);
    QVERIFY(_backend->messages.isEmpty());
}

QTEST_MAIN(tst_VehicleOperations)
#include "tst_VehicleOperations.moc"
