// The gimbal controller of a real vehicle against the scripted test vehicle's gimbal manager and
// device over UDP: discovery, the attitude it shows, the commands it sends and when it may send
// them, the status-request throttle of each vehicle, and attitudes it refuses.

#include "../vehicle/VehicleTestFixture.h"
#include "GimbalTestSupport.h"
#include "msgs/gimbal_device_attitude_status.h"
#include "msgs/gimbal_manager_information.h"
#include "msgs/gimbal_manager_status.h"
#include "msgs/heartbeat.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <cmath>

// Runs a real vehicle object against a scripted test vehicle over UDP and checks what its gimbal
// controller shows, sends and refuses. A test first makes the vehicle ready, then attaches one or
// more responders that play the gimbal manager and device, and in most cases lets discovery
// finish. From there it either calls the controller and reads the commands the responder recorded,
// or sends gimbal messages and reads the resulting gimbal state. The backend, links and test
// vehicle are rebuilt around each run, so no gimbal, control state or throttle on a vehicle
// carries over to the next.
class tst_GimbalController : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once, and init and cleanup around every run of a test, which for
    // a data-driven test means around each row.
    void initTestCase();
    void init();
    void cleanup();

    // A slot ending in _data fills the table for the test of the same name without the suffix; Qt
    // Test pairs them by name, so both must be renamed together.
    void discovery_data();
    void discovery();
    void messagesBeforeParametersLeaveNoTrace();
    void messagesNamingNoGimbalAreIgnored_data();
    void messagesNamingNoGimbalAreIgnored();
    void attitude_data();
    void attitude();
    void commands_data();
    void commands();
    void controlIsAcquiredBeforeTheFirstCommand();
    void othersInControlSendNothing();
    void ratesRepeatUntilStopped();
    void stopGoesOutWhileTheLastRateWaits();
    void statusRequestsAreThrottled();
    void statusThrottleIsPerVehicle();
    void badQuaternionIsRefused_data();
    void badQuaternionIsRefused();

private:
    // A vehicle with its parameters ready and its heading at 30 degrees.
    Vehicle* _readyVehicle(TestVehicle& testVehicle, VehicleTest::Links& links);

    // These three are owned here and replaced by init before each run. They are members rather
    // than locals so that a test left early by a failed check still has them torn down by cleanup.
    std::unique_ptr<VehicleTestBackend> _backend;
    std::unique_ptr<VehicleTest::Links> _links;
    std::unique_ptr<TestVehicle> _testVehicle;
};

namespace {

// Values 1000 and 1001 are MAVLink's gimbal manager pitch/yaw and configure commands. The first
// moves the gimbal, the second takes or gives up control of it.
constexpr int commandPitchYaw = 1000;
constexpr int commandConfigure = 1001;
// Control of a gimbal is held by a pair of system id and component id. This is the component half
// that the controller is expected to claim for the ground station.
constexpr int gcsComponentId = 190;
// The yaw lock bit of MAVLink's gimbal flags: yaw is held against north instead of turning with
// the vehicle.
constexpr uint8_t lockFlag = 16;

// MAVLink marks an unused command parameter with NaN. It is unequal to itself, so lists that
// contain it have to be compared through sameParam, never with ==.
const float notSet = std::nanf("");

// Rotation about the vertical axis in the order w, x, y, z that the attitude message uses.
std::array<float, 4> yawQuaternion(double degrees)
{
    // A quaternion holds half the rotation angle, hence 360 and not 180 in the conversion. For 170
    // degrees the half is 85, which gives w of about 0.087 and z of about 0.996.
    const double half = degrees * M_PI / 360.0;
    return { float(std::cos(half)), 0, 0, float(std::sin(half)) };
}

// Same half-angle form, but about the y axis, where a negative angle points down: -30 degrees
// gives w of about 0.966 and y of about -0.259.
std::array<float, 4> pitchQuaternion(double degrees)
{
    const double half = degrees * M_PI / 360.0;
    return { float(std::cos(half)), 0, float(std::sin(half)), 0 };
}

bool sameParam(float actual, float expected)
{
    // NaN matches NaN and nothing else: if just one side is NaN, the difference is NaN too and the
    // comparison with 0.001 is false.
    return (std::isnan(expected) && std::isnan(actual)) || std::fabs(actual - expected) < 0.001f;
}

// Used as the failure text of QVERIFY2, since a bare false from sameParams would not tell which
// parameter differed.
QString paramsText(const float (&params)[7])
{
    QStringList texts;
    for (float param : params) {
        texts << QString::number(param);
    }
    return texts.join(QLatin1String(", "));
}

bool sameParams(const float (&actual)[7], const QList<float>& expected)
{
    for (int i = 0; i < 7; i++) {
        // QList::value gives 0 for an index past the end, so an expected list shorter than seven
        // entries demands zeros for the rest instead of reading out of bounds.
        if (!sameParam(actual[i], expected.value(i))) {
            return false;
        }
    }
    return true;
}

} // namespace

void tst_GimbalController::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("tst_GimbalController"));
    MultiVehicleManager::instance()->setGcsHeartBeatEnabled(false);
    // Changes the process-wide default, so it is done here, before init and the tests create the
    // first vehicle.
    GimbalTest::shortenParameterTiming();
}

void tst_GimbalController::init()
{
    // The pattern matches any warning that has text, so an unexpected one fails the running test.
    // It is set in init because Qt Test forgets it after each test function. A test that expects a
    // warning has to announce it with ignoreMessage beforehand.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _backend = std::make_unique<VehicleTestBackend>();
    _links = std::make_unique<VehicleTest::Links>();
    _testVehicle = std::make_unique<TestVehicle>();
}

void tst_GimbalController::cleanup()
{
    // The links go first, while the test vehicle at their other end still exists, and the backend
    // goes last because it was there before both.
    _links.reset();
    _testVehicle.reset();
    _backend.reset();
}

// Returns null if linking, the parameter download or the heading fails, so callers check the
// result with QVERIFY. That macro leaves by a plain return and could not be used in here, where a
// pointer is returned.
Vehicle* tst_GimbalController::_readyVehicle(TestVehicle& testVehicle, VehicleTest::Links& links)
{
    Vehicle* const vehicle = VehicleTest::linkVehicle(testVehicle, links);
    // The order matters: the controller ignores gimbal messages until the parameters are ready.
    // The heading of 30 is what the expected azimuths and body yaws in the tables below are
    // computed from.
    if (!vehicle || !GimbalTest::makeParametersReady(testVehicle, vehicle)
        || !GimbalTest::setHeading(testVehicle, vehicle, 30)) {
        return nullptr;
    }
    return vehicle;
}

void tst_GimbalController::discovery_data()
{
    QTest::addColumn<int>("managerCompid");
    QTest::addColumn<int>("deviceId");
    QTest::addColumn<QString>("groupName");
    // The component that must be asked for the attitude stream. A device with its own MAVLink
    // component id, such as 154, is asked directly; a small id such as 2 denotes a device behind
    // its manager, so the request goes to manager 1.
    QTest::addColumn<int>("attitudeTarget");
    // The fact group name is "gimbal" followed by the manager id and the device id without a
    // separator: 1 and 154 give gimbal1154, 1 and 2 give gimbal12.
    QTest::newRow("MAVLink device 154 of manager 1") << 1 << 154 << QStringLiteral("gimbal1154") << 154;
    QTest::newRow("device 2 attached to manager 1") << 1 << 2 << QStringLiteral("gimbal12") << 1;
}

void tst_GimbalController::discovery()
{
    QFETCH(int, managerCompid);
    QFETCH(int, deviceId);
    QFETCH(QString, groupName);
    QFETCH(int, attitudeTarget);
    Vehicle* const vehicle = _readyVehicle(*_testVehicle, *_links);
    QVERIFY(vehicle);
    GimbalController* const controller = vehicle->gimbalController();
    QVERIFY(controller);
    TestVehicleGimbal responder(*_testVehicle, uint8_t(managerCompid), uint8_t(deviceId));
    // Created before discovery so that the change to the first gimbal is counted; exactly one is
    // expected.
    QSignalSpy activeChanged(controller, &GimbalController::activeGimbalChanged);

    Gimbal* const gimbal = GimbalTest::discover(*_testVehicle, vehicle, responder);
    QVERIFY(gimbal);
    QCOMPARE(controller->activeGimbal(), gimbal);
    QCOMPARE(activeChanged.count(), 1);
    QCOMPARE(controller->gimbals()->count(), 1);
    QCOMPARE(vehicle->getFactGroup(groupName), gimbal);
    QCOMPARE(gimbal->factNames(),
        QStringList({ "gimbalRoll", "gimbalPitch", "gimbalYaw", "gimbalAzimuth", "deviceId", "managerCompid" }));

    // Message ids in this test: 280 is the gimbal manager information, 281 the manager status and
    // 285 the device attitude status.
    const QList<TestVehicleGimbal::Command> information = responder.messageRequestsOf(280);
    QVERIFY(!information.isEmpty());
    QCOMPARE(int(information.first().targetComponent), managerCompid);
    const QList<TestVehicleGimbal::Command> status = responder.intervalRequestsOf(281);
    QCOMPARE(status.count(), 1);
    QCOMPARE(int(status.first().targetComponent), managerCompid);
    // The array counts from zero, so index 1 is the command's second parameter, the interval. Zero
    // asks for the message's default rate.
    QCOMPARE(status.first().params[1], 0.0f);
    const QList<TestVehicleGimbal::Command> attitude = responder.intervalRequestsOf(285);
    // The attitude may be requested more than once during discovery, so no exact count is demanded
    // and the last request is the one checked.
    QVERIFY(!attitude.isEmpty());
    QCOMPARE(int(attitude.last().targetComponent), attitudeTarget);
    // The requests name no device.
    for (const TestVehicleGimbal::Command& request : responder.commands()) {
        QCOMPARE(request.params[6], 0.0f);
    }

    // A complete gimbal asks nothing more.
    const int before = responder.commands().count();
    // sendAttitude returns once the gimbal has taken the attitude. The second one is sent after
    // the status, so it also gives the controller time to handle that status before the commands
    // are counted.
    QVERIFY(GimbalTest::sendAttitude(responder, gimbal));
    responder.sendStatus();
    QVERIFY(GimbalTest::sendAttitude(responder, gimbal));
    QCOMPARE(responder.commands().count(), before);
    QCOMPARE(controller->gimbals()->count(), 1);
}

void tst_GimbalController::messagesBeforeParametersLeaveNoTrace()
{
    // Linked directly instead of through _readyVehicle, because the parameters must not be ready
    // yet.
    Vehicle* const vehicle = VehicleTest::linkVehicle(*_testVehicle, *_links);
    QVERIFY(vehicle);
    GimbalController* const controller = vehicle->gimbalController();
    TestVehicleGimbal responder(*_testVehicle, 1, 154);
    responder.sendInformation();
    responder.sendStatus();
    responder.sendDeviceHeartbeat();
    mavlink_message_t heartbeat {};
    // A heartbeat from component 1, the sender that starts discovery once the parameters are
    // ready; here it must not cause a request.
    mavlink_pack_heartbeat(_testVehicle->systemId(), 1, TestVehicle::packChannel, &heartbeat, 2, 12, 0, 0, 4, 3);
    QVERIFY(VehicleTest::sendAndSettle(*_testVehicle, vehicle, responder.attitudeMessage()));
    QVERIFY(VehicleTest::sendAndSettle(*_testVehicle, vehicle, heartbeat));
    QCOMPARE(responder.commands().count(), 0);
    // Searches the controller's object tree instead of its gimbals list, so that a half-discovered
    // gimbal, which is not listed yet, would show up as well.
    QCOMPARE(controller->findChildren<Gimbal*>().count(), 0);

    // The information sent before is forgotten: the device's attitude names no gimbal yet.
    QVERIFY(GimbalTest::makeParametersReady(*_testVehicle, vehicle));
    QVERIFY(VehicleTest::sendAndSettle(*_testVehicle, vehicle, responder.attitudeMessage()));
    QCOMPARE(controller->findChildren<Gimbal*>().count(), 0);
    QCOMPARE(responder.commands().count(), 0);

    // From the start now: one information request from the heartbeat.
    Gimbal* const gimbal = GimbalTest::discover(*_testVehicle, vehicle, responder);
    QVERIFY(gimbal);
    QCOMPARE(responder.messageRequestsOf(280).count(), 1);
}

void tst_GimbalController::messagesNamingNoGimbalAreIgnored_data()
{
    QTest::addColumn<int>("messageId");
    QTest::addColumn<int>("senderCompid");
    QTest::addColumn<int>("deviceId");
    // The exact warning expected, or empty where the message has to be dropped silently.
    QTest::addColumn<QString>("warning");
    QTest::newRow("information for device 0")
        << 280 << 1 << 0
        << QStringLiteral("_handleGimbalManagerInformation for invalid gimbal device: 0, from component id: 1");
    QTest::newRow("status for device 0") << 281 << 1 << 0 << QString();
    QTest::newRow("attitude for device 7") << 285 << 1 << 7 << QString();
    // Device id 0 in an attitude means the sender is itself the device, so this row speaks for
    // component 154, which no manager information has introduced.
    QTest::newRow("attitude of a device no manager named") << 285 << 154 << 0 << QString();
}

void tst_GimbalController::messagesNamingNoGimbalAreIgnored()
{
    QFETCH(int, messageId);
    QFETCH(int, senderCompid);
    QFETCH(int, deviceId);
    QFETCH(QString, warning);
    Vehicle* const vehicle = _readyVehicle(*_testVehicle, *_links);
    QVERIFY(vehicle);
    mavlink_message_t message {};
    const auto system = _testVehicle->systemId();
    const auto component = uint8_t(senderCompid);
    if (messageId == 280) {
        mavlink_gimbal_manager_information_t information {};
        information.gimbal_device_id = uint8_t(deviceId);
        mavlink_encode_gimbal_manager_information(system, component, TestVehicle::packChannel, &message, &information);
    } else if (messageId == 281) {
        mavlink_gimbal_manager_status_t status {};
        status.gimbal_device_id = uint8_t(deviceId);
        mavlink_encode_gimbal_manager_status(system, component, TestVehicle::packChannel, &message, &status);
    } else {
        mavlink_gimbal_device_attitude_status_t attitude {};
        // Makes q the identity rotation, so the message has a usable attitude and the device id is
        // the reason it is ignored.
        attitude.q[0] = 1;
        attitude.gimbal_device_id = uint8_t(deviceId);
        mavlink_encode_gimbal_device_attitude_status(system, component, TestVehicle::packChannel, &message, &attitude);
    }
    if (!warning.isEmpty()) {
        // Has to come before the message is sent. It exempts this one text from init's rule
        // against warnings, and Qt Test fails the run if the warning never appears.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    }
    QVERIFY(VehicleTest::sendAndSettle(*_testVehicle, vehicle, message));
    QCOMPARE(vehicle->gimbalController()->findChildren<Gimbal*>().count(), 0);
}

void tst_GimbalController::attitude_data()
{
    QTest::addColumn<QList<float>>("q");
    QTest::addColumn<int>("flags");
    QTest::addColumn<float>("roll");
    QTest::addColumn<float>("pitch");
    QTest::addColumn<float>("bodyYaw");
    QTest::addColumn<float>("absoluteYaw");
    QTest::addColumn<bool>("yawLock");
    QTest::addColumn<bool>("retracted");

    auto list = [](const std::array<float, 4>& q) { return QList<float>(q.cbegin(), q.cend()); };
    const QList<float> identity { 1, 0, 0, 0 };
    // Heading 30 throughout.
    QTest::newRow("identity, yaw follows") << identity << 0 << 0.0f << 0.0f << 0.0f << 30.0f << false << false;
    // With the lock flag and no frame flag, yaw counts from north: the quaternion's 0 is the
    // azimuth, and the body yaw is 0 - 30 = -30.
    QTest::newRow("identity, yaw locked") << identity << 16 << 0.0f << 0.0f << -30.0f << 0.0f << true << false;
    // Flag 32 states that yaw is relative to the vehicle and overrides the frame implied by lock
    // flag 16. The angles are those of a following gimbal, yet yawLock still reads true.
    QTest::newRow("vehicle frame over the lock")
        << identity << (16 | 32) << 0.0f << 0.0f << 0.0f << 30.0f << true << false;
    // Flag 64 states that yaw is relative to north without any lock, so the angles equal the
    // locked case while yawLock stays false.
    QTest::newRow("earth frame") << identity << 64 << 0.0f << 0.0f << -30.0f << 0.0f << false << false;
    // 170 + 30 = 200, which is brought into the range around zero as 200 - 360 = -160.
    QTest::newRow("body yaw 170 wraps north")
        << list(yawQuaternion(170)) << 0 << 0.0f << 0.0f << 170.0f << -160.0f << false << false;
    // The opposite direction: -170 - 30 = -200, which becomes 160.
    QTest::newRow("earth yaw -170 wraps the body yaw")
        << list(yawQuaternion(-170)) << 64 << 0.0f << 0.0f << 160.0f << -170.0f << false << false;
    QTest::newRow("pitch down 30") << list(pitchQuaternion(-30)) << 0 << 0.0f << -30.0f << 0.0f << 30.0f << false
                                   << false;
    // Looking straight up, roll and yaw turn about the same axis and cannot be told apart, so the
    // roll is expected to be 0.
    QTest::newRow("pitch up 90: no roll")
        << list(pitchQuaternion(90)) << 0 << 0.0f << 90.0f << 0.0f << 30.0f << false << false;
    QTest::newRow("retracted") << identity << 1 << 0.0f << 0.0f << 0.0f << 30.0f << false << true;
}

void tst_GimbalController::attitude()
{
    QFETCH(QList<float>, q);
    QFETCH(int, flags);
    QFETCH(float, roll);
    QFETCH(float, pitch);
    QFETCH(float, bodyYaw);
    QFETCH(float, absoluteYaw);
    QFETCH(bool, yawLock);
    QFETCH(bool, retracted);
    Vehicle* const vehicle = _readyVehicle(*_testVehicle, *_links);
    QVERIFY(vehicle);
    TestVehicleGimbal responder(*_testVehicle, 1, 154);
    Gimbal* const gimbal = GimbalTest::discover(*_testVehicle, vehicle, responder);
    QVERIFY(gimbal);

    responder.setAttitude({ q[0], q[1], q[2], q[3] }, uint16_t(flags));
    QSignalSpy retractedChanged(gimbal, &Gimbal::retractedChanged);
    QVERIFY(GimbalTest::sendAttitude(responder, gimbal));
    // The signal is expected once for the attitude taken, also in the rows where the gimbal is not
    // retracted.
    QCOMPARE(retractedChanged.count(), 1);
    // Returns an empty string for a match within 0.05 degrees and a description otherwise. The
    // check itself stays outside, because a QVERIFY in the lambda would leave just the lambda. A
    // NaN fact fails the comparison and is reported.
    auto near = [](Fact* fact, float expected) {
        const float actual = fact->rawValue().toFloat();
        return std::fabs(actual - expected) < 0.05f
            ? QString()
            : QStringLiteral("%1 is %2, not %3").arg(fact->name()).arg(actual).arg(expected);
    };
    for (const QString& mismatch : { near(gimbal->absoluteRoll(), roll), near(gimbal->absolutePitch(), pitch),
             near(gimbal->bodyYaw(), bodyYaw), near(gimbal->absoluteYaw(), absoluteYaw) }) {
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }
    QCOMPARE(gimbal->yawLock(), yawLock);
    QCOMPARE(gimbal->retracted(), retracted);
}

void tst_GimbalController::commands_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("command");
    // In order for the pitch/yaw command: pitch, yaw, pitch rate, yaw rate, flags, unused, device
    // id. The flags add up from 4 roll lock, 8 pitch lock, 16 yaw lock, 32 yaw in the vehicle
    // frame and 64 yaw in the earth frame, so 44 is 32 + 8 + 4.
    QTest::addColumn<QList<float>>("params");
    // The gimbal shows pitch 0, body yaw 0 and azimuth 30 (heading 30); device 154 of manager 1.
    QTest::newRow("center") << "center" << commandPitchYaw << QList<float> { 0, 0, notSet, notSet, 44, 0, 154 };
    QTest::newRow("body yaw 45") << "body yaw 45" << commandPitchYaw
                                 << QList<float> { -10, 45, notSet, notSet, 44, 0, 154 };
    // 270 is sent as its equivalent -90. The flags are 64 + 16 + 8 + 4 = 92: yaw is measured from
    // north and held there.
    QTest::newRow("absolute yaw 270") << "absolute yaw 270" << commandPitchYaw
                                      << QList<float> { -10, -90, notSet, notSet, 92, 0, 154 };
    // An angle below -180 is wrapped the other way: -200 + 360 = 160.
    QTest::newRow("absolute yaw -200") << "absolute yaw -200" << commandPitchYaw
                                       << QList<float> { -10, 160, notSet, notSet, 92, 0, 154 };
    QTest::newRow("retract") << "retract" << commandPitchYaw << QList<float> { 0, 0, notSet, notSet, 1, 0, 154 };
    // Locking sends the current azimuth, 30, as the target so that the gimbal keeps its view; the
    // flags are 16 + 8 + 4 = 28.
    QTest::newRow("yaw lock") << "yaw lock" << commandPitchYaw << QList<float> { 0, 30, notSet, notSet, 28, 0, 154 };
    // Following sends the current body yaw, 0, and leaves out the lock bit, hence 8 + 4 = 12.
    QTest::newRow("yaw follow") << "yaw follow" << commandPitchYaw << QList<float> { 0, 0, notSet, notSet, 12, 0, 154 };
    // In the configure command -3 gives up control if the sender holds it, and -1 leaves the
    // secondary controller as it is.
    QTest::newRow("release") << "release" << commandConfigure << QList<float> { -3, -3, -1, -1, notSet, notSet, 154 };
    // A click a quarter right and half down: half the fields of view (70 degrees) times each.
    QTest::newRow("click to point") << "click" << commandPitchYaw
                                    << QList<float> { -17.5f, 8.75f, notSet, notSet, 44, 0, 154 };
}

void tst_GimbalController::commands()
{
    QFETCH(QString, action);
    QFETCH(int, command);
    QFETCH(QList<float>, params);
    Vehicle* const vehicle = _readyVehicle(*_testVehicle, *_links);
    QVERIFY(vehicle);
    GimbalController* const controller = vehicle->gimbalController();
    TestVehicleGimbal responder(*_testVehicle, 1, 154);
    // Set before discovery so that the first status already names this ground station. Otherwise
    // the controller would send a configure command first and the count of one below would not
    // hold.
    responder.setPrimaryControl(uint8_t(vehicle->services().systemId()), gcsComponentId);
    Gimbal* const gimbal = GimbalTest::discover(*_testVehicle, vehicle, responder);
    QVERIFY(gimbal);
    QVERIFY(gimbal->gimbalHaveControl());
    // Drops the requests made during discovery, so that what is recorded from here on comes from
    // the action.
    responder.clearCommands();

    QSignalSpy received(&responder, &TestVehicleGimbal::commandReceived);
    if (action == QLatin1String("center")) {
        controller->centerGimbal();
    } else if (action == QLatin1String("body yaw 45")) {
        controller->sendPitchBodyYaw(-10, 45);
    } else if (action == QLatin1String("absolute yaw 270")) {
        controller->sendPitchAbsoluteYaw(-10, 270);
    } else if (action == QLatin1String("absolute yaw -200")) {
        controller->sendPitchAbsoluteYaw(-10, -200);
    } else if (action == QLatin1String("retract")) {
        controller->toggleGimbalRetracted(true);
    } else if (action == QLatin1String("yaw lock")) {
        controller->gimbalYawLock(true);
    } else if (action == QLatin1String("yaw follow")) {
        controller->toggleGimbalYawLock(false);
    } else if (action == QLatin1String("release")) {
        controller->releaseGimbalControl();
    } else if (action == QLatin1String("click")) {
        // The position runs from -1 to 1 over half the field of view, 35 degrees here: 0.25 * 35 =
        // 8.75 of yaw and -0.5 * 35 = -17.5 of pitch.
        controller->gimbalOnScreenControl(0.25f, -0.5f, true, false, false);
    }
    // Also catches a row whose action matches no branch above: nothing is sent, and the wait runs
    // out.
    QVERIFY(received.wait(3000));
    QCOMPARE(responder.commands().count(), 1);
    const TestVehicleGimbal::Command sent = responder.commands().first();
    QCOMPARE(int(sent.targetComponent), 1);
    QCOMPARE(int(sent.command), command);
    QVERIFY2(sameParams(sent.params, params), qPrintable(paramsText(sent.params)));
}

void tst_GimbalController::controlIsAcquiredBeforeTheFirstCommand()
{
    Vehicle* const vehicle = _readyVehicle(*_testVehicle, *_links);
    QVERIFY(vehicle);
    GimbalController* const controller = vehicle->gimbalController();
    TestVehicleGimbal responder(*_testVehicle, 1, 154);
    Gimbal* const gimbal = GimbalTest::discover(*_testVehicle, vehicle, responder);
    QVERIFY(gimbal);
    QVERIFY(!gimbal->gimbalHaveControl());
    QVERIFY(!gimbal->gimbalOthersHaveControl());
    responder.clearCommands();

    controller->centerGimbal();
    // Nobody is in control, so one call yields two commands. Their order is checked below: the
    // acquire must arrive before the movement it permits.
    QTRY_COMPARE(responder.commands().count(), 2);
    const TestVehicleGimbal::Command acquire = responder.commands().at(0);
    QCOMPARE(int(acquire.command), commandConfigure);
    const QList<float> expected { float(vehicle->services().systemId()), float(gcsComponentId), -1, -1, notSet, notSet,
        154 };
    QVERIFY2(sameParams(acquire.params, expected), qPrintable(paramsText(acquire.params)));
    QCOMPARE(int(responder.commands().at(1).command), commandPitchYaw);

    // Once the manager reports the ground station in control, commands go alone.
    QSignalSpy haveControl(gimbal, &Gimbal::gimbalHaveControlChanged);
    // Changes just the responder's own state; the gimbal learns of it from the status sent next,
    // which is why the test waits for the signal.
    responder.setPrimaryControl(uint8_t(vehicle->services().systemId()), gcsComponentId);
    responder.sendStatus();
    QVERIFY(haveControl.wait(3000));
    QVERIFY(gimbal->gimbalHaveControl());
    responder.clearCommands();
    QSignalSpy received(&responder, &TestVehicleGimbal::commandReceived);
    controller->toggleGimbalRetracted(false);
    QVERIFY(received.wait(3000));
    QCOMPARE(responder.commands().count(), 1);
    QCOMPARE(int(responder.commands().first().command), commandPitchYaw);
}

void tst_GimbalController::othersInControlSendNothing()
{
    Vehicle* const vehicle = _readyVehicle(*_testVehicle, *_links);
    QVERIFY(vehicle);
    GimbalController* const controller = vehicle->gimbalController();
    TestVehicleGimbal responder(*_testVehicle, 1, 154);
    // System 42 is neither the test vehicle nor this ground station, so the gimbal counts as
    // controlled by someone else.
    responder.setPrimaryControl(42, 1);
    Gimbal* const gimbal = GimbalTest::discover(*_testVehicle, vehicle, responder);
    QVERIFY(gimbal);
    QVERIFY(gimbal->gimbalOthersHaveControl());
    QVERIFY(!gimbal->gimbalHaveControl());
    responder.clearCommands();

    QSignalSpy popup(controller, &GimbalController::showAcquireGimbalControlPopup);
    controller->centerGimbal();
    controller->gimbalPitchStart(1);
    controller->toggleGimbalYawLock(true);
    controller->gimbalOnScreenControl(0.1f, 0.1f, true, false, false);
    // One popup request per call, counted without waiting, so the signal has to be emitted within
    // the call itself.
    QCOMPARE(popup.count(), 4);

    // The operator's "yes": only the acquire goes out, and it arrives with nothing before it.
    QSignalSpy received(&responder, &TestVehicleGimbal::commandReceived);
    controller->acquireGimbalControl();
    QVERIFY(received.wait(3000));
    QCOMPARE(responder.commands().count(), 1);
    QCOMPARE(int(responder.commands().first().command), commandConfigure);
}

void tst_GimbalController::ratesRepeatUntilStopped()
{
    constexpr int resendMsecs = 40;
    Vehicle* const vehicle = _readyVehicle(*_testVehicle, *_links);
    QVERIFY(vehicle);
    GimbalController* const controller = vehicle->gimbalController();
    controller->setRateResendInterval(resendMsecs);
    TestVehicleGimbal responder(*_testVehicle, 1, 154);
    responder.setPrimaryControl(uint8_t(vehicle->services().systemId()), gcsComponentId);
    Gimbal* const gimbal = GimbalTest::discover(*_testVehicle, vehicle, responder);
    QVERIFY(gimbal);
    responder.clearCommands();

    controller->gimbalPitchStart(1);
    // A direction of 1 is turned into 20 degrees per second, and the rate is stored at once,
    // before a command has arrived.
    QCOMPARE(gimbal->pitchRate(), 20.0f);
    // At least three means the first command and two repeats, so the timer rearms itself and does
    // not fire just once.
    QTRY_VERIFY_WITH_TIMEOUT(responder.commandsOf(commandPitchYaw).count() >= 3, 3000);
    for (const TestVehicleGimbal::Command& rate : responder.commandsOf(commandPitchYaw)) {
        // In a rate command both angles are NaN, so the gimbal turns without a target angle. Pitch
        // rate is the third parameter and yaw rate the fourth.
        QVERIFY2(sameParams(rate.params, { notSet, notSet, 20, 0, 12, 0, 154 }), qPrintable(paramsText(rate.params)));
    }

    controller->gimbalPitchStop();
    auto stopped = [&responder] {
        const QList<TestVehicleGimbal::Command> rates = responder.commandsOf(commandPitchYaw);
        return !rates.isEmpty() && rates.last().params[2] == 0.0f;
    };
    // Rates still under way may arrive after the stop call, so the count is taken only once the
    // newest command carries a pitch rate of zero.
    QTRY_VERIFY_WITH_TIMEOUT(stopped(), 3000);
    const int afterStop = responder.commandsOf(commandPitchYaw).count();
    // Several resend intervals later a centring command is the next to arrive: no rate in between.
    QTimer::singleShot(resendMsecs * 5, controller, &GimbalController::centerGimbal);
    QTRY_VERIFY_WITH_TIMEOUT(responder.commandsOf(commandPitchYaw).count() > afterStop, 3000);
    // The centring command is due after 5 * 40 = 200 ms. A timer still running would have added
    // rates by then, and the count would exceed one more.
    QCOMPARE(responder.commandsOf(commandPitchYaw).count(), afterStop + 1);
    // The flags tell the two kinds apart: centring sends 44, a rate 12.
    QCOMPARE(responder.commandsOf(commandPitchYaw).last().params[4], 44.0f);
}

void tst_GimbalController::stopGoesOutWhileTheLastRateWaits()
{
    Vehicle* const vehicle = _readyVehicle(*_testVehicle, *_links);
    QVERIFY(vehicle);
    GimbalController* const controller = vehicle->gimbalController();
    controller->setRateResendInterval(40);
    TestVehicleGimbal responder(*_testVehicle, 1, 154);
    responder.setPrimaryControl(uint8_t(vehicle->services().systemId()), gcsComponentId);
    QVERIFY(GimbalTest::discover(*_testVehicle, vehicle, responder));
    responder.clearCommands();
    // The manager is slow to answer the first rate.
    bool first = true;
    _testVehicle->commands().setHandler(
        [&first](const TestVehicleCommands::Command& command) -> std::optional<uint8_t> {
            // Withholds the answer to the first pitch/yaw command, which keeps it pending in the
            // vehicle's command queue. Everything else is answered with 0, accepted.
            if (command.command == commandPitchYaw && first) {
                first = false;
                return std::nullopt;
            }
            return uint8_t(0);
        });

    controller->gimbalYawStart(-1);
    QTRY_VERIFY(!responder.commandsOf(commandPitchYaw).isEmpty());
    QVERIFY(sameParams(responder.commandsOf(commandPitchYaw).first().params, { notSet, notSet, 0, -20, 12, 0, 154 }));
    // Refused by the queue while the first still waits; sent once that has its answer.
    controller->gimbalYawStop();
    QCOMPARE(responder.commandsOf(commandPitchYaw).last().params[3], -20.0f);
    // Delivers the withheld answer by hand, which frees the queue for the zero rate.
    _testVehicle->commands().sendAck(commandPitchYaw, 0);
    QTRY_VERIFY_WITH_TIMEOUT(responder.commandsOf(commandPitchYaw).last().params[3] == 0.0f, 3000);
    const QList<TestVehicleGimbal::Command> rates = responder.commandsOf(commandPitchYaw);
    QCOMPARE(rates.last().params[2], 0.0f);
}

void tst_GimbalController::statusRequestsAreThrottled()
{
    Vehicle* const vehicle = _readyVehicle(*_testVehicle, *_links);
    QVERIFY(vehicle);
    GimbalController* const controller = vehicle->gimbalController();
    // Long enough that the second request surely falls within it.
    controller->setStatusRequestInterval(60000);
    TestVehicleGimbal first(*_testVehicle, 1, 154);
    TestVehicleGimbal second(*_testVehicle, 2, 155);
    // Uses up the one status request that the 60-second interval allows.
    QVERIFY(GimbalTest::discover(*_testVehicle, vehicle, first));

    // The second manager answers its information request at once; its status is not asked for.
    mavlink_message_t heartbeat {};
    mavlink_pack_heartbeat(_testVehicle->systemId(), 2, TestVehicle::packChannel, &heartbeat, 26, 8, 0, 0, 4, 3);
    _testVehicle->sendMessage(heartbeat);
    // The attitude request shows that the controller has dealt with the second manager's
    // information. Checking for a missing status request before that would prove nothing.
    QTRY_VERIFY(!second.intervalRequestsOf(285).isEmpty());
    QCOMPARE(first.intervalRequestsOf(281).count(), 1);
    QCOMPARE(second.intervalRequestsOf(281).count(), 0);
    // Without a status the second gimbal stays incomplete and is not listed.
    QCOMPARE(controller->gimbals()->count(), 1);
}

void tst_GimbalController::statusThrottleIsPerVehicle()
{
    TestVehicle otherTestVehicle;
    // A different system id makes this a second vehicle instead of another link to the first.
    otherTestVehicle.setSystemId(2);
    VehicleTest::Links otherLinks;
    Vehicle* const vehicle = _readyVehicle(*_testVehicle, *_links);
    Vehicle* const other = _readyVehicle(otherTestVehicle, otherLinks);
    QVERIFY(vehicle && other);
    vehicle->gimbalController()->setStatusRequestInterval(60000);
    other->gimbalController()->setStatusRequestInterval(60000);
    TestVehicleGimbal responder(*_testVehicle, 1, 154);
    TestVehicleGimbal otherResponder(otherTestVehicle, 1, 154);

    QVERIFY(GimbalTest::discover(*_testVehicle, vehicle, responder));
    // Within the first vehicle's interval, the second vehicle's gimbal still gets its status request.
    QVERIFY(GimbalTest::discover(otherTestVehicle, other, otherResponder));
    QCOMPARE(responder.intervalRequestsOf(281).count(), 1);
    QCOMPARE(otherResponder.intervalRequestsOf(281).count(), 1);
    QCOMPARE(vehicle->gimbalController()->gimbals()->count(), 1);
    QCOMPARE(other->gimbalController()->gimbals()->count(), 1);
    // Lets go of the second vehicle's links while its responder and test vehicle still exist; left
    // to the end of the scope, the responder would be destroyed first.
    otherLinks.clear();
}

void tst_GimbalController::badQuaternionIsRefused_data()
{
    QTest::addColumn<QList<float>>("q");
    QTest::newRow("NaN w") << QList<float> { notSet, 0, 0, 0 };
    QTest::newRow("NaN z") << QList<float> { 1, 0, 0, notSet };
    QTest::newRow("infinite x") << QList<float> { 1, std::numeric_limits<float>::infinity(), 0, 0 };
}

void tst_GimbalController::badQuaternionIsRefused()
{
    QFETCH(QList<float>, q);
    Vehicle* const vehicle = _readyVehicle(*_testVehicle, *_links);
    QVERIFY(vehicle);
    TestVehicleGimbal responder(*_testVehicle, 1, 154);
    // Gives a known good state to compare with: locked at 40 degrees from north, which at heading
    // 30 is a body yaw of 10.
    responder.setAttitude(yawQuaternion(40), lockFlag);
    Gimbal* const gimbal = GimbalTest::discover(*_testVehicle, vehicle, responder);
    QVERIFY(gimbal);
    QCOMPARE(gimbal->absoluteYaw()->rawValue().toFloat(), 40.0f);

    QSignalSpy yawLock(gimbal, &Gimbal::yawLockChanged);
    // Flags of 0 would clear the yaw lock, so accepting the attitude would show in the lock as
    // well as in the angles.
    responder.setAttitude({ q[0], q[1], q[2], q[3] }, 0);
    // One line for a burst of bad attitudes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("quaternion not finite")));
    QVERIFY(VehicleTest::sendAndSettle(*_testVehicle, vehicle, responder.attitudeMessage()));
    // ignoreMessage covers a single warning, so a second one for this attitude would fail the test
    // through init's rule.
    QVERIFY(VehicleTest::sendAndSettle(*_testVehicle, vehicle, responder.attitudeMessage()));
    // This signal accompanies each attitude the gimbal takes, which sendAttitude relies on, so a
    // count of zero means both were dropped whole.
    QCOMPARE(yawLock.count(), 0);
    QVERIFY(gimbal->yawLock());
    QCOMPARE(gimbal->absoluteYaw()->rawValue().toFloat(), 40.0f);
    QCOMPARE(gimbal->bodyYaw()->rawValue().toFloat(), 10.0f);
}

// Provides main with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_GimbalController)
#include "tst_GimbalController.moc"
