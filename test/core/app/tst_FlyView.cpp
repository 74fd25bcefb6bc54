// The Fly view and the tool bar after a normal boot, against scripted PX4 and ArduPilot vehicles
// over UDP: the flight-mode indicator, the confirmed guided actions (what reaches the vehicle), the
// messages indicator, the main status through a loss of communication, a second vehicle, missing
// telemetry and an instrument face that does not load.

#include "Fact.h"
#include "FirmwarePlugin.h"
#include "FlightMapSettings.h"
#include "FlightModeSettings.h"
#include "FlyViewSettings.h"
#include "FlyViewTestSupport.h"
#include "ParameterManager.h"
#include "PtyPeer.h"
#include "SerialConfiguration.h"
#include "SettingsManager.h"
#include "VehicleLinkManager.h"
#include "VehicleTerrainAltitude.h"
#include "mavlink_wire.h"
#include "msgs/attitude.h"
#include "msgs/command_long.h"
#include "msgs/heartbeat.h"
#include "msgs/orbit_execution_status.h"
#include "msgs/set_mode.h"
#include "msgs/statustext.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtCore/QtMath>

using FlyViewTest::VehicleConnection;

namespace {

// Each value is handed as a plain number to the controller's request and isShown and compared with
// its pendingAction, so it has to agree with the controller's own numbering. Zero is left out
// because pendingAction is 0 when no action is pending.
enum GuidedAction {
    Arm = 1,
    Disarm = 2,
    EmergencyStop = 3,
    Takeoff = 4,
    Land = 5,
    RTL = 6,
    Pause = 7,
    StartMission = 8,
    ChangeAltitude = 9,
    GotoLocation = 10,
    Orbit = 11,
    ROI = 12,
};

// The states bringTo can prepare. The data rows carry them as int and the tests cast them back;
// every state but OnGround counts as armed.
enum VehicleState { OnGround, ArmedOnGround, Flying };

} // namespace

// All tests share one window, booted once in initTestCase. Each test that needs a vehicle makes
// its own connection, and cleanup takes popups and vehicles away again, so a test may assume that
// it starts with no vehicle and no pending action.
class tst_FlyView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void noVehicle();
    void flightModeIndicator_data();
    void flightModeIndicator();
    void hiddenModesRewriteSetting();
    void guidedActions_data();
    void guidedActions();
    void slideConfirmsAndCancelDrops();
    void goToBeyondTheLimitRefused();
    void actionsTheFirmwareLacksAreNotOffered_data();
    void actionsTheFirmwareLacksAreNotOffered();
    void statusTextsReachMessageIndicator();
    void communicationLostAndRegained();
    void disconnectWhenEveryLinkIsSilent();
    void linkIndicatorShowsTheUsbBoardOnceChosenAgain();
    void secondVehicleListedAndSelectable();
    void missingTelemetryShowsBlanks();
    void telemetryBarShowsValues();
    void failingInstrumentFallsBack();
    void orbitCircleShowsDirection_data();
    void orbitCircleShowsDirection();
    void firmwareImagesShown_data();
    void firmwareImagesShown();
    void vehicleLabelsReadOnTheMap();
    void loadProgressAlongTheToolBar();

private:
    // Gives null when the window holds no object of that name. Tests use this both to wait for
    // something to appear and to prove that it is absent.
    QObject* find(const QString& name) const { return FlyViewTest::find(_app.window, name); }
    // Null until the tool bar has loaded the page, which happens after a vehicle connects; hence
    // the QTRY_VERIFY before a test reads from it.
    QObject* indicator(const QString& name) const;
    QObject* guided() const { return find(QStringLiteral("guidedActionsController")); }
    // Returns whether the controller took the action up for confirmation. Nothing has been sent to
    // the vehicle at that point; sending waits for accept on the confirmation.
    bool requestAction(int action, const QGeoCoordinate& coordinate = QGeoCoordinate());
    // Returns void because QVERIFY and its relatives leave a function with a bare return. Helpers
    // that return a value, such as the lambdas further down, report a bool and leave the check to
    // the test.
    void bringTo(VehicleConnection& connection, VehicleState state);

    // The commands an action sent, without the vehicle's own set-up requests (message intervals,
    // message and capability requests).
    QList<int> actionCommands() const;

    // Declared before the connection, so that it is destroyed after it: members go in reverse
    // order, and a vehicle needs the running program to leave properly.
    FlyViewTest::App _app;
    FlyViewTest::TileServer _tiles;
    // Empty between tests. Tests with two vehicles keep the second one in a local variable.
    std::unique_ptr<VehicleConnection> _connection;
};

void tst_FlyView::initTestCase()
{
    // The local tile server answers every path with a map picture, which an elevation tile is
    // not: the vehicles here ask no terrain.
    VehicleTerrainAltitude::setTerrainServiceEnabled(false);
    // Every test reads _app.window, so nothing can run if the boot fails. Tests that resize the
    // window bring it back to this size before they end.
    QVERIFY(FlyViewTest::bootShown(_app, _tiles, QSize(1920, 1080)));
}

void tst_FlyView::cleanupTestCase()
{
    // Normally empty by now, since cleanup resets it after each test. It still comes before the
    // shutdown so that no link outlives the program it belongs to.
    _connection.reset();
    _app.shutDown();
}

void tst_FlyView::init()
{
    // Set anew for each test. A test that provokes a warning on purpose announces it with
    // QTest::ignoreMessage first, as failingInstrumentFallsBack does.
    failOnUnexpectedWarnings();
}

// Runs after each test, also after one that failed half way, so it assumes nothing about how far
// the test came. The order is from the outside in: the pending action, the open popups, the
// vehicle.
void tst_FlyView::cleanup()
{
    // The controller lives as long as the window, so an action left waiting would outlast its
    // vehicle and meet the next test; guidedActions expects to find pendingAction at 0.
    QMetaObject::invokeMethod(guided(), "cancel");
    // Drop-downs and the critical message box a test left open.
    FlyViewTest::closePopups(_app.window);
    // Dropping the connection does not remove the vehicle at once; the program needs its event
    // loop for that, hence the wait. Without it the next test's bringTo could pick up the old
    // vehicle as the active one.
    _connection.reset();
    QVERIFY(FlyViewTest::waitForNoVehicles());
}

QObject* tst_FlyView::indicator(const QString& name) const
{
    // The tool bar loads each indicator page into a Loader; the page's root carries the name.
    return find(name);
}

QList<int> tst_FlyView::actionCommands() const
{
    // Keeps the order of arrival and keeps repeats, so comparing with an expected list also
    // catches a command sent twice or in the wrong order.
    QList<int> commands;
    for (const TestVehicleCommands::Command& command : _connection->vehicle.commands().received()) {
        // These requests can arrive at any time after connecting, even after bringTo has cleared
        // the record. If the program starts to send another command of its own accord, its id
        // belongs here, or the checks for "nothing sent" fail.
        if (command.command != 511 && command.command != 512 && command.command != 520) {
            commands << int(command.command);
        }
    }
    return commands;
}

// Calls the controller's QML function, whose arguments and result are all QVariant. An invalid
// coordinate is passed as an empty QVariant, which QML sees as undefined, so actions without a
// place can leave it out.
bool tst_FlyView::requestAction(int action, const QGeoCoordinate& coordinate)
{
    // Stays empty if the call itself does not succeed, and an empty QVariant reads as false, so a
    // false result covers that case as well as a refusal.
    QVariant accepted;
    QMetaObject::invokeMethod(guided(), "request", Q_RETURN_ARG(QVariant, accepted), Q_ARG(QVariant, action),
        Q_ARG(QVariant, coordinate.isValid() ? QVariant::fromValue(coordinate) : QVariant()));
    return accepted.toBool();
}

// Brings the vehicle to a known state and then forgets the traffic that took, so that whatever is
// recorded afterwards comes from the action under test. The connection has to be the one behind
// the active vehicle, since the waiting is done on that vehicle.
void tst_FlyView::bringTo(VehicleConnection& connection, VehicleState state)
{
    Vehicle* vehicle = MultiVehicleManager::instance()->activeVehicle();
    QVERIFY(vehicle);
    // Every state has a position, so that the actions that need one can run.
    connection.sendPosition(47.3977, 8.5456, state == Flying ? 30.0 : 0.0);
    // fly() has to leave the vehicle armed as well, because the armed check below expects that of
    // every state but OnGround.
    if (state == Flying) {
        connection.fly();
        QTRY_VERIFY(vehicle->flying());
    } else if (state == ArmedOnGround) {
        // Adds the armed bit, 128, and keeps the other bits and the custom mode: a base mode of 81
        // becomes 209. The heartbeat sent right after spares the wait for the next regular one.
        connection.vehicle.setMode(uint8_t(connection.vehicle.baseMode() | 128), connection.vehicle.customMode());
        connection.vehicle.sendHeartbeat();
    }
    // Also confirms the unarmed case: with OnGround the comparison is with false.
    QTRY_COMPARE(vehicle->armed(), state != OnGround);
    // An altitude not yet received is NaN, which compares unequal to everything, so the test asks
    // for "no longer NaN" and not for a value.
    QTRY_VERIFY(!std::isnan(vehicle->altitudeAMSL()->rawValue().toDouble()));
    // The position may come in a later message than the altitude; a go-to from an unknown one
    // goes nowhere.
    QTRY_VERIFY(vehicle->coordinate().isValid());
    // Has to stay last. Both records are cleared, the raw messages and the commands, because tests
    // count SET_MODE in the first and command ids in the second.
    connection.vehicle.clearReceived();
    connection.vehicle.commands().reset();
}

// Tells apart two kinds of absence. The main status, the tool strip and the map exist from the
// start and are merely hidden or shown, while an indicator page for a vehicle does not exist at
// all until there is one.
void tst_FlyView::noVehicle()
{
    auto* status = FlyViewTest::findItem(_app.window, QStringLiteral("linkStatus"));
    QVERIFY(status);
    QVERIFY(status->isVisible());
    QCOMPARE(status->property("text").toString(), QStringLiteral("Disconnected"));
    QVERIFY(!FlyViewTest::findItem(_app.window, QStringLiteral("mainStatusIndicator"))->isVisible());
    QVERIFY(!FlyViewTest::findItem(_app.window, QStringLiteral("flyViewToolStrip"))->isVisible());
    QVERIFY(FlyViewTest::findItem(_app.window, QStringLiteral("flyViewMap"))->isVisible());
    // A check for null, not for visibility: the page must not have been loaded.
    QVERIFY(!indicator(QStringLiteral("flightModeIndicator")));
}

// Each row names a mode that the default settings show and one that the firmware offers but the
// defaults hide. Both must be names the firmware plugin uses, since the test looks them up in the
// vehicle's own list.
void tst_FlyView::flightModeIndicator_data()
{
    QTest::addColumn<int>("autopilot");
    QTest::addColumn<int>("vehicleType");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("hiddenMode");
    QTest::addColumn<bool>("setModeMessage");

    // PX4 sends SET_MODE; ArduPilot queues MAV_CMD_DO_SET_MODE. The defaults hide some modes.
    QTest::newRow("PX4 quadrotor") << 12 << 2 << "Hold"
                                   << "Manual" << true;
    QTest::newRow("ArduCopter") << 3 << 2 << "Loiter"
                                << "Acro" << false;
}

// Checks the menu against the vehicle's modes, then picks a mode with its button and follows it
// the whole way: the message that goes out, the mode the vehicle takes up, and the text on the
// tool bar.
void tst_FlyView::flightModeIndicator()
{
    QFETCH(int, autopilot);
    QFETCH(int, vehicleType);
    QFETCH(QString, mode);
    QFETCH(QString, hiddenMode);
    QFETCH(bool, setModeMessage);

    _connection = std::make_unique<VehicleConnection>();
    // Firmware and type are set before connecting, so that the very first heartbeat carries them;
    // the list of modes depends on both.
    _connection->vehicle.setAutopilot(uint8_t(autopilot));
    _connection->vehicle.setVehicleType(uint8_t(vehicleType));
    Vehicle* vehicle = _connection->connect(QStringLiteral("Flight mode link"));
    QVERIFY(vehicle);
    QTRY_VERIFY(indicator(QStringLiteral("flightModeIndicator")));
    QObject* modes = indicator(QStringLiteral("flightModeIndicator"));

    const QStringList firmwareModes = vehicle->flightModes();
    QVERIFY(firmwareModes.contains(mode));
    // The indicator keeps the full list beside the shown one. The hidden mode has to be in the
    // first and missing from the second, which proves that it was filtered and not simply unknown.
    QCOMPARE(modes->property("allModes").toStringList(), firmwareModes);
    const QStringList shown = modes->property("shownModes").toStringList();
    QVERIFY(shown.contains(mode));
    QVERIFY(firmwareModes.contains(hiddenMode));
    QVERIFY(!shown.contains(hiddenMode));
    // A hidden mode has no button at all, rather than an invisible one.
    QVERIFY(!find(QStringLiteral("flightMode_") + hiddenMode));
    QVERIFY(find(QStringLiteral("someModesHidden"))->property("visible").isValid());

    // Drops what connecting sent, so that the counts below belong to the click alone.
    _connection->vehicle.clearReceived();
    QObject* button = find(QStringLiteral("flightMode_") + mode);
    QVERIFY(button);
    QVERIFY(QMetaObject::invokeMethod(button, "clicked"));

    // The expected mode number is asked of the firmware plugin instead of being written here, so
    // the test needs no table of modes for each firmware. The call fills both variables; the
    // checks below use the custom mode.
    uint8_t baseMode = 0;
    uint32_t customMode = 0;
    QVERIFY(vehicle->firmwarePlugin()->setFlightMode(vehicle, mode, &baseMode, &customMode));
    if (setModeMessage) {
        // Waits for exactly one message. The target is compared too, since a SET_MODE for another
        // system id would be ignored by a real vehicle.
        QTRY_COMPARE(_connection->vehicle.receivedCount(MAVLINK_MSG_ID_SET_MODE), 1);
        mavlink_set_mode_t setMode;
        mavlink_decode_set_mode(&_connection->vehicle.receivedOf(MAVLINK_MSG_ID_SET_MODE).first().message, &setMode);
        QCOMPARE(setMode.custom_mode, customMode);
        QCOMPARE(setMode.target_system, _connection->vehicle.systemId());
    } else {
        // The queued command carries the mode number as its second parameter, params[1]. Command
        // parameters are floats, hence the cast of the expected number before comparing.
        QTRY_COMPARE(_connection->vehicle.commands().receivedCount(176), 1);
        QCOMPARE(_connection->vehicle.commands().received().last().params[1], float(customMode));
        // Asking by both ways would set the mode twice, so the other way must have stayed silent.
        QCOMPARE(_connection->vehicle.receivedCount(MAVLINK_MSG_ID_SET_MODE), 0);
    }
    // Closes the circle: the program shows the mode the vehicle has, not merely the one that was
    // asked for.
    QTRY_COMPARE(vehicle->flightMode(), mode);
    QCOMPARE(modes->property("text").toString(), mode);
}

// The setting is one string of mode names separated by commas. Starting from
// "Offboard,NoSuchMode", hiding Hold must leave Hold and Offboard in the firmware's order, and
// showing Hold again must leave "Offboard" alone.
void tst_FlyView::hiddenModesRewriteSetting()
{
    _connection = std::make_unique<VehicleConnection>();
    Vehicle* vehicle = _connection->connect(QStringLiteral("Hidden modes link"));
    QVERIFY(vehicle);
    QTRY_VERIFY(indicator(QStringLiteral("flightModeIndicator")));
    QObject* modes = indicator(QStringLiteral("flightModeIndicator"));
    // The setting for PX4 multirotors is the one in use because the connection is left at its
    // default firmware and type.
    Fact* hidden = SettingsManager::instance()->flightModeSettings()->px4HiddenFlightModesMultiRotor();
    // The setting belongs to the whole program and not to this test, so the value found here is
    // written back as the last step.
    const QVariant original = hidden->rawValue();

    // Written in the menu's order, whatever order the switches were used in; modes the firmware does
    // not offer drop out.
    hidden->setRawValue(QStringLiteral("Offboard,NoSuchMode"));
    QVERIFY(QMetaObject::invokeMethod(
        modes, "setModeHidden", Q_ARG(QVariant, QStringLiteral("Hold")), Q_ARG(QVariant, true)));
    // The expected text is put together in the order of the vehicle's list, so a change of that
    // order in the firmware plugin needs no change here.
    const QStringList all = vehicle->flightModes();
    QStringList expected;
    for (const QString& mode : all) {
        if (mode == QLatin1String("Hold") || mode == QLatin1String("Offboard")) {
            expected << mode;
        }
    }
    QCOMPARE(hidden->rawValue().toString(), expected.join(QLatin1Char(',')));
    QVERIFY(!modes->property("shownModes").toStringList().contains(QStringLiteral("Hold")));
    QVERIFY(QMetaObject::invokeMethod(
        modes, "setModeHidden", Q_ARG(QVariant, QStringLiteral("Hold")), Q_ARG(QVariant, false)));
    QCOMPARE(hidden->rawValue().toString(), QStringLiteral("Offboard"));
    // An empty setting hides nothing, so the note that some modes are hidden has to go as well.
    hidden->setRawValue(QString());
    QVERIFY(!find(QStringLiteral("someModesHidden"))->property("visible").toBool());
    hidden->setRawValue(original);
}

// One row for each action and firmware. The list holds the commands in the order they must arrive;
// a change of mode counts in it just where it travels as a command, which is the case for
// ArduPilot (176) and not for PX4.
void tst_FlyView::guidedActions_data()
{
    QTest::addColumn<int>("autopilot");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("action");
    QTest::addColumn<QList<int>>("commands"); // COMMAND_LONG / COMMAND_INT ids the vehicle receives, in order
    QTest::addColumn<QString>("mode"); // the flight mode the vehicle is put in, empty for none

    const QGeoCoordinate none;
    QTest::newRow("PX4 arm") << 12 << int(OnGround) << int(Arm) << QList<int> { 400 } << "";
    QTest::newRow("PX4 disarm") << 12 << int(ArmedOnGround) << int(Disarm) << QList<int> { 400 } << "";
    // PX4 gets the takeoff command first and is armed after it, without a change of mode.
    // ArduCopter, further down, needs the reverse: Guided mode, then arming, then the takeoff
    // command.
    QTest::newRow("PX4 takeoff") << 12 << int(OnGround) << int(Takeoff) << QList<int> { 22, 400 } << "";
    // The list is empty because landing on PX4 is purely a change of mode, sent as SET_MODE; the
    // mode column is what proves that something happened. The return below works the same way.
    QTest::newRow("PX4 land") << 12 << int(Flying) << int(Land) << QList<int> {} << "Land";
    QTest::newRow("PX4 return") << 12 << int(Flying) << int(RTL) << QList<int> {} << "Return";
    // For PX4, command 192 serves the pause, the change of altitude and the go-to alike.
    // ArduCopter pauses by a change to Brake mode instead.
    QTest::newRow("PX4 pause") << 12 << int(Flying) << int(Pause) << QList<int> { 192 } << "";
    // Two things happen here, but the list shows one: the change to Mission goes out as SET_MODE,
    // and the 400 is the arming.
    QTest::newRow("PX4 start mission") << 12 << int(OnGround) << int(StartMission) << QList<int> { 400 } << "Mission";
    QTest::newRow("PX4 change altitude") << 12 << int(Flying) << int(ChangeAltitude) << QList<int> { 192 } << "";
    QTest::newRow("PX4 go to location") << 12 << int(Flying) << int(GotoLocation) << QList<int> { 192 } << "";
    QTest::newRow("PX4 orbit") << 12 << int(Flying) << int(Orbit) << QList<int> { 34 } << "";
    QTest::newRow("PX4 region of interest") << 12 << int(Flying) << int(ROI) << QList<int> { 195 } << "";
    QTest::newRow("PX4 emergency stop") << 12 << int(Flying) << int(EmergencyStop) << QList<int> { 400 } << "";
    QTest::newRow("ArduCopter arm") << 3 << int(OnGround) << int(Arm) << QList<int> { 400 } << "";
    // The order matters: the change of mode comes first, then the arming, and the takeoff command
    // ends the sequence.
    QTest::newRow("ArduCopter takeoff") << 3 << int(OnGround) << int(Takeoff) << QList<int> { 176, 400, 22 }
                                        << "Guided";
    QTest::newRow("ArduCopter land") << 3 << int(Flying) << int(Land) << QList<int> { 176 } << "Land";
    QTest::newRow("ArduCopter RTL") << 3 << int(Flying) << int(RTL) << QList<int> { 176 } << "RTL";
    QTest::newRow("ArduCopter pause") << 3 << int(Flying) << int(Pause) << QList<int> { 176 } << "Brake";
    QTest::newRow("ArduCopter region of interest") << 3 << int(Flying) << int(ROI) << QList<int> { 195 } << "";
}

// Takes each action along the operator's path: request, confirmation, sending. Nothing may reach
// the vehicle before the confirmation, and afterwards exactly the row's commands and mode.
void tst_FlyView::guidedActions()
{
    QFETCH(int, autopilot);
    QFETCH(int, state);
    QFETCH(int, action);
    QFETCH(QList<int>, commands);
    QFETCH(QString, mode);

    _connection = std::make_unique<VehicleConnection>();
    _connection->vehicle.setAutopilot(uint8_t(autopilot));
    Vehicle* vehicle = _connection->connect(QStringLiteral("Guided link"));
    QVERIFY(vehicle);
    bringTo(*_connection, VehicleState(state));

    // A point 100 m north of the vehicle, within the go-to limit.
    const QGeoCoordinate target = vehicle->coordinate().atDistanceAndAzimuth(100, 0);
    // A request left over from before would blur which action the confirmation below stands for.
    QTRY_VERIFY(guided()->property("pendingAction").toInt() == 0);
    // The target is passed for every action, also for those without a place, so that one call
    // serves all rows.
    QVERIFY2(requestAction(action, target), "action not offered");
    auto* confirm = FlyViewTest::findItem(_app.window, QStringLiteral("guidedActionConfirm"));
    QTRY_VERIFY(confirm->isVisible());
    // Nothing before the confirmation.
    QCoreApplication::processEvents();
    // Checked after the events have run, so that a command queued by the request itself would have
    // had its chance to go out.
    QCOMPARE(actionCommands().count(), 0);
    // Stands in for the finished slide; the slide itself is tried with real mouse events in
    // slideConfirmsAndCancelDrops.
    QVERIFY(QMetaObject::invokeMethod(confirm, "accept"));
    QTRY_VERIFY(!confirm->isVisible());

    // A sequence arrives step by step, for ArduCopter's takeoff first 176, then 176 and 400, then
    // also 22, so the comparison is repeated until the whole list is there. The longer timeout
    // leaves room for the changes between the steps.
    QTRY_COMPARE_WITH_TIMEOUT(actionCommands(), commands, 8000);
    // An emergency stop has the same command id as a plain disarm; the second parameter is what
    // sets it apart.
    if (action == EmergencyStop) {
        QCOMPARE(_connection->vehicle.commands().received().last().params[1], 21196.0f);
    }
    // Arming and disarming share command 400 as well. The first parameter tells them apart: 1
    // arms, 0 disarms.
    if (action == Arm) {
        QCOMPARE(_connection->vehicle.commands().received().last().params[0], 1.0f);
    }
    if (action == Disarm) {
        QCOMPARE(_connection->vehicle.commands().received().last().params[0], 0.0f);
    }
    if (!mode.isEmpty()) {
        QTRY_COMPARE(vehicle->flightMode(), mode);
    }
    // PX4 changes modes with SET_MODE, ArduPilot with the command.
    if (autopilot == 3) {
        QCOMPARE(_connection->vehicle.receivedCount(MAVLINK_MSG_ID_SET_MODE), 0);
    } else {
        // Compares two yes-or-no answers, so it catches both errors: a mode expected but not sent,
        // and a SET_MODE for an action that should not change the mode. For "PX4 land" both sides
        // are true, for "PX4 arm" both are false.
        QCOMPARE(_connection->vehicle.receivedCount(MAVLINK_MSG_ID_SET_MODE) > 0, !mode.isEmpty());
    }
}

// Tries the confirmation as the operator handles it. The command record is not cleared in between,
// so the single arming command at the end also shows that neither the cancelled request nor the
// half drag sent one.
void tst_FlyView::slideConfirmsAndCancelDrops()
{
    _connection = std::make_unique<VehicleConnection>();
    Vehicle* vehicle = _connection->connect(QStringLiteral("Slide link"));
    QVERIFY(vehicle);
    bringTo(*_connection, OnGround);

    // Cancel: nothing is sent.
    QVERIFY(requestAction(Arm));
    QObject* cancel = find(QStringLiteral("guidedActionCancel"));
    QTRY_VERIFY(cancel->property("visible").toBool());
    QVERIFY(QMetaObject::invokeMethod(cancel, "clicked"));
    // Zero means the controller has let go of the action, not just that the confirmation is
    // hidden.
    QCOMPARE(guided()->property("pendingAction").toInt(), 0);

    // A drag that stops half way does not confirm; one to the end does.
    QVERIFY(requestAction(Arm));
    auto* handle = FlyViewTest::findItem(_app.window, QStringLiteral("slideHandle"));
    auto* track = FlyViewTest::findItem(_app.window, QStringLiteral("guidedSlideToConfirm"));
    QTRY_VERIFY(handle->isVisible());
    // The sizes are settled some time after the confirmation shows. Until the track is clearly
    // longer than the handle, a drag computed from them would go nowhere.
    QTRY_VERIFY(track->width() > handle->width() * 2);
    // The fraction is of the handle's free way, the track's width less its own. With a track of
    // 300 and a handle of 50, 0.5 moves it by 125 pixels, and 1.2 moves the mouse by 300, beyond
    // the end.
    auto drag = [this, handle, track](double fraction) {
        // Taken from the handle's present place on each call, so the handle has to be back at the
        // start before the next drag.
        const QPoint start = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
        const QPoint end = start + QPoint(int((track->width() - handle->width()) * fraction), 0);
        // Sent as the platform delivers them: the moves carry the held button.
        auto send = [this](QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent event(type, QPointF(at), _app.window->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
            QCoreApplication::sendEvent(_app.window, &event);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        // The way is split into ten moves, so the slider sees a movement and not a jump.
        // Multiplying before dividing makes the tenth move land exactly on the end point, where
        // the button is then released.
        for (int step = 1; step <= 10; step++) {
            send(QEvent::MouseMove, start + (end - start) * step / 10, Qt::NoButton, Qt::LeftButton);
        }
        send(QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
    };
    drag(0.5);
    QCoreApplication::processEvents();
    // The action is still waiting: a drag given up half way neither confirms nor cancels it.
    QCOMPARE(guided()->property("pendingAction").toInt(), int(Arm));
    // The handle glides back by itself. The second drag must not start before it is there, or it
    // would begin in the middle of the track.
    QTRY_VERIFY(handle->x() < 5);
    // Past the end, as a hand does: the handle stops there.
    drag(1.2);
    QTRY_COMPARE(_connection->vehicle.commands().receivedCount(400), 1);
    QTRY_VERIFY(vehicle->armed());
}

// Tries the distance limit from both sides, one metre over and one metre under. With a limit of
// 1000 m that is 1001 m, refused, and 999 m, sent.
void tst_FlyView::goToBeyondTheLimitRefused()
{
    _connection = std::make_unique<VehicleConnection>();
    Vehicle* vehicle = _connection->connect(QStringLiteral("Go to link"));
    QVERIFY(vehicle);
    bringTo(*_connection, Flying);
    // Read from the setting, so the test follows a changed default.
    const double limit
        = SettingsManager::instance()->flyViewSettings()->maxGoToLocationDistance()->rawValue().toDouble();

    // One metre beyond the limit: refused with the operator told, nothing sent.
    QVERIFY(requestAction(GotoLocation, vehicle->coordinate().atDistanceAndAzimuth(limit + 1, 90)));
    // The request itself is accepted even for a place too far away; the distance is judged at the
    // confirmation, which is why the refusal is looked for after accept.
    QVERIFY(QMetaObject::invokeMethod(find(QStringLiteral("guidedActionConfirm")), "accept"));
    // Looks through all objects below the window for an open popup. The class is asked for by
    // name, which needs no private Qt header, and just the start of the text is compared, because
    // the rest may vary.
    auto refusalShown = [this] {
        for (QObject* object : _app.window->findChildren<QObject*>()) {
            if (object->inherits("QQuickPopup") && object->property("opened").toBool()
                && object->property("text").toString().startsWith(QLatin1String("New location is too far"))) {
                return true;
            }
        }
        return false;
    };
    QTRY_VERIFY(refusalShown());
    // Has to follow the wait for the message: by then the program has made its decision, so an
    // empty list means refused and not merely late.
    QCOMPARE(actionCommands().count(), 0);

    // Within it: the go-to is sent.
    QVERIFY(requestAction(GotoLocation, vehicle->coordinate().atDistanceAndAzimuth(limit - 1, 90)));
    QVERIFY(QMetaObject::invokeMethod(find(QStringLiteral("guidedActionConfirm")), "accept"));
    // Exactly one command, so the refused go-to was not kept and sent along with this one.
    QTRY_COMPARE(actionCommands(), QList<int> { 192 });
}

// The rows have two kinds of reason. Most name something the firmware or the type of vehicle
// cannot do; the last two are possible in general but not in the vehicle's present state.
void tst_FlyView::actionsTheFirmwareLacksAreNotOffered_data()
{
    QTest::addColumn<int>("autopilot");
    QTest::addColumn<int>("vehicleType");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("action");

    QTest::newRow("ArduCopter orbit") << 3 << 2 << int(Flying) << int(Orbit);
    QTest::newRow("ArduPlane takeoff") << 3 << 1 << int(OnGround) << int(Takeoff);
    QTest::newRow("PX4 plane region of interest") << 12 << 1 << int(Flying) << int(ROI);
    QTest::newRow("PX4 plane orbit") << 12 << 1 << int(Flying) << int(Orbit);
    QTest::newRow("generic takeoff") << 0 << 2 << int(OnGround) << int(Takeoff);
    QTest::newRow("land on the ground") << 12 << 2 << int(OnGround) << int(Land);
    QTest::newRow("disarm in the air") << 12 << 2 << int(Flying) << int(Disarm);
}

// Asks twice, since the two answers serve different callers: isShown decides what the operator
// sees, and request has to refuse even when called without a button.
void tst_FlyView::actionsTheFirmwareLacksAreNotOffered()
{
    QFETCH(int, autopilot);
    QFETCH(int, vehicleType);
    QFETCH(int, state);
    QFETCH(int, action);

    _connection = std::make_unique<VehicleConnection>();
    _connection->vehicle.setAutopilot(uint8_t(autopilot));
    _connection->vehicle.setVehicleType(uint8_t(vehicleType));
    QVERIFY(_connection->connect(QStringLiteral("Lacking link")));
    bringTo(*_connection, VehicleState(state));

    QVariant shown;
    QVERIFY(QMetaObject::invokeMethod(guided(), "isShown", Q_RETURN_ARG(QVariant, shown), Q_ARG(QVariant, action)));
    QVERIFY(!shown.toBool());
    // A valid coordinate is passed along, so the refusal cannot be due to a missing place.
    QVERIFY(!requestAction(action, MultiVehicleManager::instance()->activeVehicle()->coordinate()));
    QCoreApplication::processEvents();
    QCOMPARE(actionCommands().count(), 0);
}

// Sends an info, a warning and a critical text and follows the unread count, the colour and the
// order in the list. In MAVLink a lower severity number is more serious: 6 is info, 4 warning, 2
// critical.
void tst_FlyView::statusTextsReachMessageIndicator()
{
    _connection = std::make_unique<VehicleConnection>();
    Vehicle* vehicle = _connection->connect(QStringLiteral("Messages link"));
    QVERIFY(vehicle);
    QTRY_VERIFY(indicator(QStringLiteral("messageIndicator")));
    QObject* messages = indicator(QStringLiteral("messageIndicator"));
    // Remembered before the first text arrives, as the colour that the warning must change.
    const QColor normal = messages->property("textColor").value<QColor>();

    // The two zeros after the text say that it is complete in itself and not a piece of a longer
    // one.
    _connection->vehicle.send(mavlink_pack_statustext, uint8_t(6), "First info text", uint16_t(0), uint8_t(0));
    _connection->vehicle.send(mavlink_pack_statustext, uint8_t(4), "Second warning text", uint16_t(0), uint8_t(0));
    QTRY_COMPARE(messages->property("unreadCount").toInt(), 2);
    QVERIFY(messages->property("textColor").value<QColor>() != normal);
    _connection->vehicle.send(mavlink_pack_statustext, uint8_t(2), "Third critical text", uint16_t(0), uint8_t(0));
    QTRY_COMPARE(messages->property("unreadCount").toInt(), 3);
    // The indicator's own palette is found by a property it has, so the expected red is the one of
    // the theme in use and not a fixed value.
    QObject* palette = nullptr;
    for (QObject* child : messages->children()) {
        if (child->metaObject()->indexOfProperty("colorRed") >= 0) {
            palette = child;
        }
    }
    QVERIFY(palette);
    QTRY_COMPARE(messages->property("textColor").value<QColor>(), palette->property("colorRed").value<QColor>());

    // Newest first in the drop-down.
    QObject* list = find(QStringLiteral("messageText"));
    // Compares where the three texts stand. A missing text gives -1, which the chain also catches:
    // the third must be at 0 or later, and each of the others must come after the one before it.
    auto inOrder = [list] {
        const QString text = list->property("text").toString();
        const int third = text.indexOf(QLatin1String("Third critical text"));
        const int second = text.indexOf(QLatin1String("Second warning text"));
        const int first = text.indexOf(QLatin1String("First info text"));
        return third >= 0 && second > third && first > second;
    };
    QTRY_VERIFY(inOrder());
}

// Silences the vehicle by stopping its heartbeats while the link itself stays open, then lets them
// go on. The status must go red and afterwards return to what it was.
void tst_FlyView::communicationLostAndRegained()
{
    _connection = std::make_unique<VehicleConnection>();
    Vehicle* vehicle = _connection->connect(QStringLiteral("Lost link"));
    QVERIFY(vehicle);
    QObject* status = find(QStringLiteral("mainStatusIndicator"));
    QTRY_VERIFY(status->property("visible").toBool());
    // Which of the two texts shows depends on the vehicle's state and is not the point here; it is
    // kept to compare with after the loss.
    const QString before = status->property("statusText").toString();
    QVERIFY(before == QLatin1String("Ready To Fly") || before == QLatin1String("Not Ready"));

    _connection->vehicle.stopHeartbeats();
    QTRY_COMPARE_WITH_TIMEOUT(status->property("statusText").toString(), QStringLiteral("Communication Lost"), 8000);
    QCOMPARE(status->property("statusLevel").toString(), QStringLiteral("red"));
    // Guided actions are not offered to a vehicle that does not answer.
    QVERIFY(!requestAction(Arm));
    _connection->vehicle.startHeartbeats(200);
    // The same vehicle has to recover by its heartbeats alone, without being connected again.
    QTRY_COMPARE_WITH_TIMEOUT(status->property("statusText").toString(), before, 5000);
}

// Once every link of the vehicle is silent the fly view offers Disconnect; the operator's click lets
// the vehicle go, and it leaves the views.
void tst_FlyView::disconnectWhenEveryLinkIsSilent()
{
    _connection = std::make_unique<VehicleConnection>();
    Vehicle* const vehicle = _connection->connect(QStringLiteral("Silent link"));
    QVERIFY(vehicle);
    QQuickItem* const button = FlyViewTest::findItem(_app.window, QStringLiteral("flyViewDisconnect"));
    QVERIFY(button);
    // The button is in the window from the start, so the pointer found here stays good for the
    // whole test.
    QVERIFY(!button->isVisible());

    _connection->vehicle.stopHeartbeats();
    QTRY_VERIFY_WITH_TIMEOUT(button->isVisible(), 8000);
    QVERIFY(vehicle->vehicleLinkManager()->communicationLost());
    // The click below goes to a place computed from the button's geometry, so the layout has to be
    // at rest first.
    FlyViewTest::settle(_app.window);
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("flyview-disconnect")));
    // The program deletes the vehicle when it lets it go. The guard turns null at that moment,
    // while the plain pointer must not be used any more after the click.
    const QPointer<Vehicle> guard(vehicle);
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier,
        button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    QTRY_VERIFY_WITH_TIMEOUT(!guard, 5000);
    QCOMPARE(MultiVehicleManager::instance()->vehicleCount(), 0);
    QTRY_VERIFY(!button->isVisible());
    // Without a vehicle the view is back in the state that noVehicle describes.
    QVERIFY(!FlyViewTest::findItem(_app.window, QStringLiteral("flyViewToolStrip"))->isVisible());
}

// The tool bar's link indicator names the primary link. A board on its USB cable that joins a
// healthy radio does not take over at once; once the radio falls silent it wins the new choice over
// the Wi-Fi link, and the bar and the drop-down say so.
void tst_FlyView::linkIndicatorShowsTheUsbBoardOnceChosenAgain()
{
    _connection = std::make_unique<VehicleConnection>();
    Vehicle* const vehicle = _connection->connect(QStringLiteral("Radio"));
    QVERIFY(vehicle);
    // Just another name for the first vehicle, which is heard here as the radio.
    TestVehicle& radio = _connection->vehicle;
    VehicleLinkManager* const linkManager = vehicle->vehicleLinkManager();
    LinkManager* const manager = LinkManager::instance();

    // A pseudo-terminal plays the serial line: the program opens its slave end and the test writes
    // the board's bytes at the other. What the program sends to the board is ignored.
    PtyPeer board([](const QByteArray&, uint32_t) {});
    QVERIFY(board.isOpen());
    // The links this test adds go again whatever its outcome, before the board's line closes, so
    // that the vehicle can leave.
    struct OwnLinks {
        QList<SharedLinkConfigurationPtr> configurations;
        // Declared after the board and therefore destroyed before it. A destructor is used because
        // a failing check leaves the test early. A configuration that never got connected has no
        // link, hence the check before disconnecting.
        ~OwnLinks()
        {
            for (const SharedLinkConfigurationPtr& config : configurations) {
                if (config->link()) {
                    config->link()->disconnect();
                }
                LinkManager::instance()->removeConfiguration(config.get());
            }
        }
    } ownLinks;

    TestVehicle wifi; // the same system heard on a second link
    // Same system id, firmware and type as the radio, so that these heartbeats join the existing
    // vehicle as a further link instead of making a second vehicle.
    wifi.setSystemId(radio.systemId());
    wifi.setAutopilot(radio.autopilot());
    wifi.setVehicleType(radio.vehicleType());
    QVERIFY(wifi.start());
    const UdpTestLink::Connected wifiLink = UdpTestLink::connect(QStringLiteral("WiFi"), wifi.port());
    QVERIFY(wifiLink.configuration);
    FlyViewTest::closeLostPortMessages();
    ownLinks.configurations << wifiLink.configuration;
    // Comes after connecting, because the port the link listens on is not known before.
    wifi.setTarget(QHostAddress::LocalHost, wifiLink.localPort);
    wifi.startHeartbeats(200);
    QTRY_COMPARE(linkManager->linkNames().count(), 2);

    // The plain pointer is handed to addConfiguration; from then on the shared pointer it returns
    // is the one to work with.
    auto* const usb = new SerialConfiguration(QStringLiteral("USB"));
    usb->setPortName(board.slavePath());
    // A pseudo-terminal is no USB device, so the test has to state this itself.
    usb->setUsbDirect(true);
    const SharedLinkConfigurationPtr usbConfig = manager->addConfiguration(usb);
    ownLinks.configurations << usbConfig;
    QVERIFY(manager->createConnectedLink(usbConfig));
    // The board speaks over the serial line and not over UDP, so its heartbeat is packed by hand
    // and written as bytes. It repeats the radio's type and modes, read anew each time, so that
    // the extra link changes nothing about the vehicle but how it is heard.
    const auto boardHeartbeat = [&board, &radio] {
        mavlink_message_t message {};
        mavlink_pack_heartbeat(radio.systemId(), 1, TestVehicle::packChannel, &message, radio.vehicleType(),
            radio.autopilot(), radio.baseMode(), radio.customMode(), 4 /* MAV_STATE_ACTIVE */, 3);
        uint8_t bytes[MAVLINK_MAX_PACKET_LEN];
        const uint16_t length = mavlink_frame_to_bytes(bytes, &message);
        board.write(QByteArray(reinterpret_cast<const char*>(bytes), length));
    };
    QTimer boardHeartbeats;
    connect(&boardHeartbeats, &QTimer::timeout, this, boardHeartbeat);
    boardHeartbeats.start(200);
    // The names come in the order in which the links joined, so the list also shows that none was
    // added twice.
    QTRY_COMPARE_WITH_TIMEOUT(linkManager->linkNames(),
        QStringList({ QStringLiteral("Radio"), QStringLiteral("WiFi"), QStringLiteral("USB") }), 3000);

    QObject* const linkIndicator = indicator(QStringLiteral("linkIndicator"));
    QVERIFY(linkIndicator);
    auto* const indicatorItem = qobject_cast<QQuickItem*>(linkIndicator);
    QVERIFY(indicatorItem);
    QTRY_VERIFY(indicatorItem->isVisible());
    // The healthy radio stays primary.
    QCOMPARE(linkIndicator->property("text").toString(), QStringLiteral("Radio"));

    // The radio falls silent: the primary is chosen again, and the board wins over the Wi-Fi.
    radio.stopHeartbeats();
    // Silence is noticed only after the link manager's own time limit has run out, so the wait is
    // built on that constant with three seconds to spare, and it follows if the limit changes.
    QTRY_COMPARE_WITH_TIMEOUT(linkIndicator->property("text").toString(), QStringLiteral("USB"),
        VehicleLinkManager::heartbeatMaxElapsedMsecs + 3000);
    QCOMPARE(linkManager->primaryLinkName(), QStringLiteral("USB"));

    const auto clickCentre = [this](QQuickItem* item) {
        QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier,
            item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    };
    // The switch is announced in a message the operator acknowledges before anything else.
    const QString switched = QStringLiteral("Switching communication to secondary link.");
    QObject* dialog = nullptr;
    // Found by its exact text, since another message could be open at the same time.
    QTRY_VERIFY((dialog = FlyViewTest::findIf(_app.window, [&switched](QObject* object) {
        return object->inherits("QQuickPopup") && object->property("opened").toBool()
            && object->property("text").toString() == switched;
    })));
    QQuickItem* ok = nullptr;
    // Searches the visual children from this dialog's footer downwards, so that the button found
    // is its own and not one of another popup. An empty entry, as from a dialog without a footer,
    // is passed over.
    QList<QQuickItem*> pending { dialog->property("footer").value<QQuickItem*>() };
    while (!pending.isEmpty() && !ok) {
        QQuickItem* const next = pending.takeFirst();
        if (next && next->objectName() == QLatin1String("dialogButton_OK")) {
            ok = next;
        } else if (next) {
            pending += next->childItems();
        }
    }
    QVERIFY(ok);
    const QPointer<QObject> shown(dialog);
    clickCentre(ok);
    // Closed messages are destroyed.
    QTRY_VERIFY(!shown || !shown->property("opened").toBool());
    // Opens the drop-down with the choices. The message had to be closed first, because it takes
    // the clicks as long as it is open.
    clickCentre(indicatorItem);
    QQuickItem* choiceUsb = nullptr;
    QTRY_VERIFY(
        (choiceUsb = FlyViewTest::findItem(_app.window, QStringLiteral("linkChoice_USB"))) && choiceUsb->isVisible());
    QQuickItem* const choiceRadio = FlyViewTest::findItem(_app.window, QStringLiteral("linkChoice_Radio"));
    QQuickItem* const choiceWifi = FlyViewTest::findItem(_app.window, QStringLiteral("linkChoice_WiFi"));
    QVERIFY(choiceRadio && choiceWifi);
    QCOMPARE(choiceUsb->property("text").toString(), QStringLiteral("USB"));
    QCOMPARE(choiceRadio->property("text").toString(), QStringLiteral("Radio (Comm Lost)"));
    QCOMPARE(choiceWifi->property("text").toString(), QStringLiteral("WiFi"));
    // The highlight marks the primary link alone; the silent radio stays in the list, with a note,
    // so it can still be seen.
    QVERIFY(choiceUsb->property("showHighlight").toBool());
    QVERIFY(!choiceRadio->property("showHighlight").toBool());
    QVERIFY(!choiceWifi->property("showHighlight").toBool());
    // The larger size comes last because it is the one the window was booted with.
    for (const QSize size : { QSize(1280, 800), QSize(1920, 1080) }) {
        _app.window->resize(size);
        QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("flyview-links-usb-primary-%1").arg(size.width())));
        QVERIFY(choiceUsb->isVisible());
    }

    // Both go quiet before the locals are destroyed, so that no heartbeat arrives while ownLinks
    // takes the links away.
    boardHeartbeats.stop();
    wifi.stopHeartbeats();
}

// Ids 1 and 2 are given explicitly, since the names in the window, such as vehicleChoice_2 and
// "Vehicle 2", are made from them.
void tst_FlyView::secondVehicleListedAndSelectable()
{
    _connection = std::make_unique<VehicleConnection>(1);
    QVERIFY(_connection->connect(QStringLiteral("First link")));
    QObject* list = find(QStringLiteral("multiVehicleList"));
    QVERIFY(list);
    QVERIFY(!list->property("visible").toBool());

    VehicleConnection second(2);
    Vehicle* secondVehicle = second.connect(QStringLiteral("Second link"));
    QVERIFY(secondVehicle);
    QTRY_VERIFY(list->property("visible").toBool());
    QTRY_VERIFY(indicator(QStringLiteral("multiVehicleSelector")));
    QObject* selector = indicator(QStringLiteral("multiVehicleSelector"));
    QTRY_VERIFY(selector->property("showIndicator").toBool());
    // A vehicle that joins later does not take over by itself; the operator has to choose it, as
    // the click below does.
    QVERIFY(MultiVehicleManager::instance()->activeVehicle() != secondVehicle);

    QObject* choice = find(QStringLiteral("vehicleChoice_2"));
    QVERIFY(choice);
    QVERIFY(QMetaObject::invokeMethod(choice, "clicked"));
    QTRY_COMPARE(MultiVehicleManager::instance()->activeVehicle(), secondVehicle);
    QTRY_COMPARE(selector->property("text").toString(), QStringLiteral("Vehicle 2"));

    // Disconnected here, while the first vehicle stays, to see the list hide again with one
    // vehicle left.
    second.disconnect();
    QTRY_VERIFY_WITH_TIMEOUT(!list->property("visible").toBool(), 10000);
}

// Connects a vehicle that sends heartbeats but neither position nor battery nor attitude, and
// expects placeholders instead of zeros or NaN.
void tst_FlyView::missingTelemetryShowsBlanks()
{
    auto* map = FlyViewTest::findItem(_app.window, QStringLiteral("flyViewMap"));
    // A place well away from (0, 0), set before the vehicle connects, so that an unwanted jump of
    // the map cannot go unseen.
    const QGeoCoordinate center(12.5, 45.25);
    map->setProperty("center", QVariant::fromValue(center));

    _connection = std::make_unique<VehicleConnection>();
    Vehicle* vehicle = _connection->connect(QStringLiteral("Silent link"));
    QVERIFY(vehicle);
    QTRY_VERIFY(indicator(QStringLiteral("batteryIndicator")));
    QCOMPARE(indicator(QStringLiteral("batteryIndicator"))->property("text").toString(), QStringLiteral("--"));
    QTRY_VERIFY(find(QStringLiteral("compassHeadingText")));
    QCOMPARE(find(QStringLiteral("compassHeadingText"))->property("text").toString(), QStringLiteral("--"));
    QVERIFY(find(QStringLiteral("attitudeMissing"))->property("visible").toBool());
    // Lets the events that are waiting run once, so that a move of the map already queued would
    // take place before the centre is read.
    QTest::qWait(0);
    // No position: no jump of the map to (0, 0).
    const QGeoCoordinate shown = map->property("center").value<QGeoCoordinate>();
    // A millionth of a degree of latitude is about 11 cm, enough for rounding and far too little
    // for a real move.
    QVERIFY(qAbs(shown.latitude() - center.latitude()) < 1e-6);
    QVERIFY(qAbs(shown.longitude() - center.longitude()) < 1e-6);
    const QString gps = indicator(QStringLiteral("gpsIndicator"))->property("text").toString();
    QVERIFY2(!gps.contains(QLatin1String("NaN")), qPrintable(gps));
}

void tst_FlyView::telemetryBarShowsValues()
{
    // The texts of the telemetry bar's values, column by column.
    const auto values = [this] {
        // Walks down the visual tree, because the cells share one object name and a search by name
        // would give a single item. If the bar is missing the list stays empty, and the checks
        // that look for a value fail.
        QStringList texts;
        QList<QQuickItem*> pending { FlyViewTest::findItem(_app.window, QStringLiteral("telemetryBar")) };
        while (!pending.isEmpty()) {
            QQuickItem* item = pending.takeFirst();
            if (!item) {
                continue;
            }
            if (item->objectName() == QLatin1String("instrumentValueText")) {
                texts << item->property("text").toString();
            }
            pending += item->childItems();
        }
        return texts;
    };
    _connection = std::make_unique<VehicleConnection>();
    Vehicle* vehicle = _connection->connect(QStringLiteral("Telemetry bar link"));
    QVERIFY(vehicle);
    _connection->fly();
    QTRY_COMPARE(vehicle->altitudeRelative()->rawValue().toDouble(), 30.0);
    // The cells were made with the window, before any vehicle: they follow the one that came.
    const QString altitude = vehicle->altitudeRelative()->enumOrValueString();
    // The expected text comes from the same Fact, so unit and number of decimals fit whatever the
    // settings say. The texts actually shown are printed if it does not turn up.
    QTRY_VERIFY2(values().contains(altitude), qPrintable(values().join(QLatin1Char('|'))));
    // The dashes are what a cell shows without a value.
    QVERIFY2(!values().contains(QStringLiteral("-----")), qPrintable(values().join(QLatin1Char('|'))));
    // A second altitude proves that the cells stay connected to the vehicle and did not just read
    // it once.
    _connection->sendPosition(47.3978, 8.5456, 42.5);
    QTRY_COMPARE(vehicle->altitudeRelative()->rawValue().toDouble(), 42.5);
    QTRY_VERIFY(values().contains(vehicle->altitudeRelative()->enumOrValueString()));
}

// Chooses an instrument that does not exist, then one that does. The panel must show the fallback
// for the first and still take the second, so a failure does not stick.
void tst_FlyView::failingInstrumentFallsBack()
{
    _connection = std::make_unique<VehicleConnection>();
    QVERIFY(_connection->connect(QStringLiteral("Instrument link")));
    QObject* panel = find(QStringLiteral("instrumentPanel"));
    QVERIFY(panel);
    Fact* instrument = SettingsManager::instance()->flyViewSettings()->instrumentQmlFile();
    const QVariant original = instrument->rawValue();

    // Has to stand before the setting is changed: the warning comes during that change, and init
    // makes an unannounced one fail the test.
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QStringLiteral("Instrument panel qrc:/qml/NoSuchInstrument.qml could not be loaded")));
    instrument->setRawValue(QStringLiteral("qrc:/qml/NoSuchInstrument.qml"));
    // Compared without waiting, as the fallback is in place by the time the setting's change
    // returns.
    QCOMPARE(panel->property("shownInstrument").toString(), QStringLiteral("qrc:/qml/VerticalCompassAttitude.qml"));
    QVERIFY(panel->property("item").value<QObject*>());

    instrument->setRawValue(QStringLiteral("qrc:/qml/IntegratedCompassAttitude.qml"));
    QCOMPARE(panel->property("shownInstrument").toString(), QStringLiteral("qrc:/qml/IntegratedCompassAttitude.qml"));
    instrument->setRawValue(original);
}

void tst_FlyView::orbitCircleShowsDirection_data()
{
    // The vehicle reports the direction in the sign of the radius: positive is clockwise.
    QTest::addColumn<float>("reportedRadius");
    QTest::addColumn<QList<double>>("arrowHeadings"); // at the north point, then the south point

    // Going clockwise a vehicle heads east, 90, at the north point and west, 270, at the south
    // point; the other direction swaps the two.
    QTest::newRow("clockwise") << 80.0f << QList<double> { 90, 270 };
    QTest::newRow("counter-clockwise") << -80.0f << QList<double> { 270, 90 };
}

// Sends a single report of an orbit and checks the circle and its two arrows, then waits for them
// to go by themselves because no further report follows.
void tst_FlyView::orbitCircleShowsDirection()
{
    QFETCH(float, reportedRadius);
    QFETCH(QList<double>, arrowHeadings);

    _connection = std::make_unique<VehicleConnection>();
    Vehicle* vehicle = _connection->connect(QStringLiteral("Orbit link"));
    QVERIFY(vehicle);
    bringTo(*_connection, Flying);
    QQuickItem* circle = FlyViewTest::findItem(_app.window, QStringLiteral("orbitMapCircle"));
    QVERIFY(circle);
    QVERIFY(!circle->isVisible());

    const QGeoCoordinate center(47.3990, 8.5460);
    // Latitude and longitude travel as whole numbers of 1e-7 degrees, so 47.3990 is sent as
    // 473990000.
    _connection->vehicle.send(mavlink_pack_orbit_execution_status, uint64_t(0), reportedRadius, uint8_t(0),
        int32_t(center.latitude() * 1e7), int32_t(center.longitude() * 1e7), 30.0f);
    QTRY_VERIFY(circle->isVisible());
    // The same 80 for both rows: the sign of the reported radius gives the direction and must not
    // reach the size of the circle.
    QCOMPARE(circle->property("radius").toDouble(), 80.0);
    const QGeoCoordinate shownCenter = circle->property("center").value<QGeoCoordinate>();
    // One unit of the transmitted coordinate is about a centimetre, so a tenth of a metre covers
    // the rounding.
    QVERIFY(shownCenter.distanceTo(center) < 0.1);

    QList<QQuickItem*> arrows;
    // Both arrows have the same name, so they are collected from the map's visual tree instead of
    // being looked up one by one.
    QList<QQuickItem*> pending { FlyViewTest::findItem(_app.window, QStringLiteral("flyViewMap")) };
    while (!pending.isEmpty()) {
        QQuickItem* item = pending.takeFirst();
        if (item->objectName() == QLatin1String("orbitRotationArrow")) {
            arrows << item;
        }
        pending += item->childItems();
    }
    QCOMPARE(arrows.size(), 2);
    // Puts the northern arrow first, as arrowHeadings has it; the order in the tree says nothing
    // about the place on the map.
    std::sort(arrows.begin(), arrows.end(), [](QQuickItem* a, QQuickItem* b) {
        return a->property("coordinate").value<QGeoCoordinate>().latitude()
            > b->property("coordinate").value<QGeoCoordinate>().latitude();
    });
    for (int i = 0; i < arrows.size(); ++i) {
        QVERIFY(arrows[i]->isVisible());
        const QGeoCoordinate at = arrows[i]->property("coordinate").value<QGeoCoordinate>();
        // The arrows have to sit on the circle itself, to the nearest metre.
        QCOMPARE(qRound(center.distanceTo(at)), 80);
        QCOMPARE(arrows[i]->property("heading").toDouble(), arrowHeadings[i]);
    }

    // Once the reports stop the orbit is over and its circle goes.
    QTRY_VERIFY_WITH_TIMEOUT(!circle->isVisible(), 6000);
    // The arrows are hidden with the circle and not destroyed, so the pointers collected above can
    // still be read.
    QVERIFY(!arrows.first()->isVisible());
}

// ArduSub has one picture for both roles, so its two icon columns are the same; with the others
// they differ.
void tst_FlyView::firmwareImagesShown_data()
{
    QTest::addColumn<int>("autopilot");
    QTest::addColumn<int>("vehicleType");
    QTest::addColumn<QString>("brandImage");
    QTest::addColumn<QString>("activeIcon");
    QTest::addColumn<QString>("otherIcon");

    QTest::newRow("PX4 quadrotor") << 12 << 2 << "/qmlimages/PX4/BrandImage"
                                   << "/qmlimages/vehicleArrowOpaque.svg"
                                   << "/qmlimages/vehicleArrowOutline.svg";
    QTest::newRow("ArduCopter") << 3 << 2 << "/qmlimages/APM/BrandImage"
                                << "/qmlimages/vehicleArrowOpaque.svg"
                                << "/qmlimages/vehicleArrowOutline.svg";
    QTest::newRow("ArduSub") << 3 << 12 << "/qmlimages/APM/BrandImageSub"
                             << "/qmlimages/subVehicleArrowOpaque.png"
                             << "/qmlimages/subVehicleArrowOpaque.png";
}

// The tool bar ends with the firmware's brand image, and each vehicle is drawn on the map with its
// firmware's picture: the opaque one for the vehicle under control, the outline for the other.
void tst_FlyView::firmwareImagesShown()
{
    QFETCH(int, autopilot);
    QFETCH(int, vehicleType);
    QFETCH(QString, brandImage);
    QFETCH(QString, activeIcon);
    QFETCH(QString, otherIcon);

    QQuickItem* brand = FlyViewTest::findItem(_app.window, QStringLiteral("toolbarBrandImage"));
    QVERIFY(brand);
    QVERIFY(!brand->isVisible());

    _connection = std::make_unique<VehicleConnection>(1);
    _connection->vehicle.setAutopilot(uint8_t(autopilot));
    _connection->vehicle.setVehicleType(uint8_t(vehicleType));
    Vehicle* vehicle = _connection->connect(QStringLiteral("Brand link"));
    QVERIFY(vehicle);
    VehicleConnection second(2);
    second.vehicle.setAutopilot(uint8_t(autopilot));
    second.vehicle.setVehicleType(uint8_t(vehicleType));
    Vehicle* other = second.connect(QStringLiteral("Second brand link"));
    QVERIFY(other);
    // The first vehicle stays the active one when the second joins, which decides who gets which
    // icon below.
    QCOMPARE(MultiVehicleManager::instance()->activeVehicle(), vehicle);

    // Whatever the palette, the image named exists in the program and is what the bar shows.
    QCOMPARE(vehicle->brandImageIndoor(), brandImage);
    QCOMPARE(vehicle->brandImageOutdoor(), brandImage);
    // A path with a colon in front is read from the program's resources. The image is null if it
    // is missing or cannot be read, which a comparison of names alone would not show.
    for (const QString& path : { brandImage, activeIcon, otherIcon }) {
        QVERIFY2(!QImage(QLatin1Char(':') + path).isNull(), qPrintable(path));
    }
    QTRY_VERIFY(brand->isVisible());
    QCOMPARE(brand->property("source").toUrl(), QUrl(QStringLiteral("qrc:") + brandImage));
    QCOMPARE(brand->property("status").toInt(), 1); // Image.Ready

    // The vehicles head east and north-east, so that the pictures turn.
    const float yaws[2] = { float(qDegreesToRadians(90.0)), float(qDegreesToRadians(45.0)) };
    // Same order as the headings above: the first vehicle heads 90 degrees, the second 45.
    VehicleConnection* const connections[2] = { _connection.get(), &second };
    for (int i = 0; i < 2; i++) {
        // The second vehicle stands about 22 m north and 30 m east of the first, so that the icons
        // lie apart.
        connections[i]->sendPosition(47.3977 + i * 0.0002, 8.5456 + i * 0.0004, 0.0);
        connections[i]->vehicle.send(mavlink_pack_attitude, uint32_t(0), 0.0f, 0.0f, yaws[i], 0.0f, 0.0f, 0.0f);
    }
    QTRY_VERIFY(vehicle->coordinate().isValid() && other->coordinate().isValid());
    // The angle travels in radians as a float, so it comes back as nearly 90 and is rounded before
    // comparing.
    QTRY_COMPARE(qRound(vehicle->heading()->rawValue().toDouble()), 90);
    QTRY_COMPARE(qRound(other->heading()->rawValue().toDouble()), 45);
    auto* map = FlyViewTest::findItem(_app.window, QStringLiteral("flyViewMap"));
    // The centre lies midway between the two vehicles, so that both are on the map at this close
    // zoom.
    map->setProperty("zoomLevel", 18.0);
    map->setProperty("center", QVariant::fromValue(QGeoCoordinate(47.3978, 8.5458)));
    const QList<QPair<Vehicle*, QString>> icons { { vehicle, activeIcon }, { other, otherIcon } };
    for (const auto& [shown, path] : icons) {
        const QString name = QStringLiteral("vehicleIcon_%1").arg(shown->id());
        QTRY_VERIFY(FlyViewTest::findItem(_app.window, name));
        QQuickItem* icon = FlyViewTest::findItem(_app.window, name);
        QCOMPARE(icon->property("source").toUrl(), QUrl(QStringLiteral("qrc:") + path));
        QTRY_VERIFY2(icon->isVisible(), qPrintable(name));
        // An icon is turned relative to the map: with a heading of 90 on a map turned by 30 it
        // would stand at 60.
        QCOMPARE(icon->property("rotation").toDouble(),
            shown->heading()->rawValue().toDouble() - map->property("bearing").toDouble());
    }

    // At both window sizes the image sits whole at the bar's right end, clear of the indicators.
    const QSize original = _app.window->size();
    for (const QSize& size : { QSize(1920, 1080), QSize(1280, 800) }) {
        _app.window->resize(size);
        QTRY_COMPARE(_app.window->width(), size.width());
        FlyViewTest::settle(_app.window);
        const QRectF onBar = brand->mapRectToScene(QRectF(0, 0, brand->width(), brand->height()));
        QVERIFY(brand->width() > brand->height() && brand->height() > 0);
        QVERIFY2(onBar.right() <= size.width(), qPrintable(QString::number(onBar.right())));
        // The right end of whatever else is visible in the bar. Hidden or empty neighbours take no
        // room and are left out.
        qreal othersEnd = 0;
        for (QQuickItem* sibling : brand->parentItem()->childItems()) {
            if (sibling != brand && sibling->isVisible() && sibling->width() > 0) {
                othersEnd = std::max(othersEnd, sibling->mapRectToScene(QRectF(0, 0, sibling->width(), 1)).right());
            }
        }
        QVERIFY2(othersEnd <= onBar.left(), qPrintable(QStringLiteral("%1 > %2").arg(othersEnd).arg(onBar.left())));
        QVERIFY(FlyViewTest::shoot(_app.window,
            QStringLiteral("flyview-firmware-images-%1-%2").arg(QTest::currentDataTag()).arg(size.width())));
    }
    _app.window->resize(original);
    // The second connection is a local variable; waiting here lets its vehicle leave while the
    // connection still exists.
    second.disconnect();
    QTRY_VERIFY_WITH_TIMEOUT(MultiVehicleManager::instance()->vehicles()->count() == 1, 10000);
}

// With several vehicles each carries its id beside it: light with a dark outline on photographs,
// dark with a light outline on drawn maps, as the map type chosen in the settings changes.
void tst_FlyView::vehicleLabelsReadOnTheMap()
{
    FlightMapSettings* const mapSettings = SettingsManager::instance()->flightMapSettings();
    const QVariant provider = mapSettings->mapProvider()->rawValue();
    const QVariant type = mapSettings->mapType()->rawValue();
    // Restores the settings however the test ends, since a failing check returns early and the map
    // type would otherwise carry over to later tests.
    const auto restore = qScopeGuard([&] {
        mapSettings->mapProvider()->setRawValue(provider);
        mapSettings->mapType()->setRawValue(type);
    });
    _connection = std::make_unique<VehicleConnection>(1);
    QVERIFY(_connection->connect(QStringLiteral("Label link")));
    VehicleConnection second(2);
    Vehicle* const other = second.connect(QStringLiteral("Second label link"));
    QVERIFY(other);
    // Only the second vehicle is given a position, as its label is the one examined.
    second.sendPosition(47.3977, 8.5456, 0.0);
    QTRY_VERIFY(other->coordinate().isValid());
    QQuickItem* label = nullptr;
    QTRY_VERIFY((label = FlyViewTest::findItem(_app.window, QStringLiteral("vehicleLabel_%1").arg(other->id()))));
    QTRY_VERIFY(label->isVisible());

    const QColor white(Qt::white);
    const QColor black(Qt::black);
    // The flag says whether the text has to be light. The rows change between drawn and
    // photographed maps and also change the provider, so the label has to follow both settings.
    const struct {
        const char* provider;
        const char* type;
        bool light;
    } maps[] = { { "Bing", "Road", false }, { "Bing", "Satellite", true }, { "Bing", "Hybrid", true },
        { "Google", "Street Map", false } };
    for (const auto& map : maps) {
        // The provider goes first because the names of the types belong to it: "Street Map" is
        // used with Google here, "Road" with Bing.
        mapSettings->mapProvider()->setRawValue(QString::fromLatin1(map.provider));
        mapSettings->mapType()->setRawValue(QString::fromLatin1(map.type));
        const QColor text = map.light ? white : black;
        QColor outline = map.light ? black : white;
        // The outline is about three quarters opaque, 192 of 255, in the colour opposite to the
        // text.
        outline.setAlpha(192);
        QTRY_COMPARE(label->property("color").value<QColor>(), text);
        QCOMPARE(label->property("styleColor").value<QColor>(), outline);
    }
    second.disconnect();
    QTRY_VERIFY_WITH_TIMEOUT(MultiVehicleManager::instance()->vehicles()->count() == 1, 10000);
}

// While a vehicle's parameters stream in, a bar along the tool bar's bottom edge grows with the load;
// it goes once they are all in.
void tst_FlyView::loadProgressAlongTheToolBar()
{
    QQuickItem* bar = FlyViewTest::findItem(_app.window, QStringLiteral("loadProgressBar"));
    QVERIFY(bar);
    QVERIFY(!bar->isVisible());

    _connection = std::make_unique<VehicleConnection>(FlyViewTest::freshSystemId());
    // A vehicle that is set up, so that the setup pages have what they read, with many more.
    FlyViewTest::setUpPX4Parameters(_connection->vehicle.parameters());
    // Fifty parameters at 20 ms each take about a second, long enough to catch the bar part of the
    // way.
    _connection->vehicle.parameters().fill(50);
    _connection->vehicle.parameters().setIntervalMsecs(20);
    Vehicle* vehicle = _connection->connect(QStringLiteral("Slow parameters link"));
    QVERIFY(vehicle);
    // The bar's full length is the width of its parent, the measure for the fractions below.
    const qreal barEnd = bar->parentItem()->width();
    // Asks for the whole set again, so that a load runs while the test is watching.
    vehicle->parameterManager()->refreshallParameters(0);
    QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible() && bar->width() > 0, FlyViewTest::vehicleBringUpMs);
    QTRY_VERIFY(bar->width() > barEnd * 0.2);
    // Growth is shown by two looks at the bar: a width that is past a fifth but short of the end,
    // and later a greater one.
    const qreal seen = bar->width();
    QVERIFY2(seen < barEnd, qPrintable(QString::number(seen)));
    QTRY_VERIFY(bar->width() > seen);
    QVERIFY(bar->isVisible());
    // No events run between the two readings, so both belong to the same moment. On a bar 1920
    // wide, a progress of 0.5 means 960.
    QCOMPARE(bar->width(), barEnd * vehicle->loadProgress());
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("flyview-load-progress")));

    // Waits for the parameters first and the bar second, so a failure tells whether the load or
    // the bar got stuck.
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->parameterManager()->parametersReady(), FlyViewTest::vehicleBringUpMs);
    QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), FlyViewTest::vehicleBringUpMs);
}

// This main makes no application object of its own; the program that _app boots has to bring it.
QTEST_APPLESS_MAIN(tst_FlyView)
#include "tst_FlyView.moc"
