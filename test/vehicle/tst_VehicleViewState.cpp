// The vehicle's state as the views bind it: a QML object (offscreen engine) bound to a Vehicle of the
// scripted test vehicle over UDP follows its position and home, the SYS_STATUS readiness and sensor
// bits, HIGH_LATENCY2's failure flags and the signing state; ArduPilot without an arming requirement
// is armed by the motor-output bit; the offered flight modes change only with the list.

#include "Fact.h"
#include "FirmwarePlugin.h"
#include "FirmwarePluginInstanceData.h"
#include "KVXCorePlugin.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "SettingsManager.h"
#include "SysStatusSensorInfo.h"
#include "AppSettings.h"
#include "Vehicle.h"
#include "VehicleTestFixture.h"
#include "msgs/global_position_int.h"
#include "msgs/heartbeat.h"
#include "msgs/high_latency2.h"
#include "msgs/home_position.h"
#include "msgs/sys_status.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>

namespace {

// Each mask is a single bit, so the tests join them with | and build the present, enabled and
// health words of SYS_STATUS from the same constants.
constexpr uint32_t sensorGyro = 1; // MAV_SYS_STATUS_SENSOR_3D_GYRO
constexpr uint32_t sensorMag = 4; // MAV_SYS_STATUS_SENSOR_3D_MAG
constexpr uint32_t sensorGps = 32; // MAV_SYS_STATUS_SENSOR_GPS
constexpr uint32_t sensorMotorOutputs = 32768; // MAV_SYS_STATUS_SENSOR_MOTOR_OUTPUTS
constexpr uint32_t sensorPrearm = 268435456; // MAV_SYS_STATUS_PREARM_CHECK
constexpr uint8_t baseModeSafetyArmed = 128;

// While vehicle is null the bindings fall back to values the tests can tell from real data, such
// as -1000 for an angle or -1 for a bit word. The bit words are held as int, which has room for
// the largest mask used here (bit 28); the tests cast them back to uint before comparing.
const char* const bindingsQml = R"(
import QtQml
import QtPositioning

QtObject {
    property QtObject vehicle
    readonly property var coordinate: vehicle ? vehicle.coordinate : QtPositioning.coordinate()
    readonly property var homePosition: vehicle ? vehicle.homePosition : QtPositioning.coordinate()
    readonly property real latitude: vehicle ? vehicle.latitude : -1000
    readonly property real longitude: vehicle ? vehicle.longitude : -1000
    readonly property int present: vehicle ? vehicle.sensorsPresentBits : -1
    readonly property int enabled: vehicle ? vehicle.sensorsEnabledBits : -1
    readonly property int health: vehicle ? vehicle.sensorsHealthBits : -1
    readonly property int unhealthy: vehicle ? vehicle.sensorsUnhealthyBits : -1
    readonly property bool requiresGpsFix: vehicle ? vehicle.requiresGpsFix : false
    readonly property bool allSensorsHealthy: vehicle ? vehicle.allSensorsHealthy : false
    readonly property bool readyToFlyAvailable: vehicle ? vehicle.readyToFlyAvailable : false
    readonly property bool readyToFly: vehicle ? vehicle.readyToFly : false
    readonly property bool mavlinkSigning: vehicle ? vehicle.mavlinkSigning : false
}
)";

// Packs a SYS_STATUS from system 1, component 1, in which just the three sensor words carry data.
// The order is present, enabled, health, and since all three have the same type, a swapped
// argument would compile unnoticed.
mavlink_message_t sysStatus(uint32_t present, uint32_t enabled, uint32_t health)
{
    mavlink_message_t message {};
    mavlink_pack_sys_status(1, 1, TestVehicle::packChannel, &message, present, enabled, health, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0);
    return message;
}

// Packs a HIGH_LATENCY2 that differs between tests in failureFlags alone. The position is fixed at
// latitude 47 and longitude 8, given in units of 1e-7 degree. The flags use a numbering of their
// own, not that of the SYS_STATUS sensor masks.
mavlink_message_t highLatency2(uint16_t failureFlags)
{
    mavlink_message_t message {};
    mavlink_pack_high_latency2(1, 1, TestVehicle::packChannel, &message, 0, 2, 12, uint16_t(3), 470000000, 80000000,
        int16_t(450), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, failureFlags, 0, 0, 0);
    return message;
}

// The autopilot number has to match the one the vehicle was linked with: the ArduPilot test passes
// 3, the flight mode test 12. Arming is carried by baseMode, so 0 reports a disarmed vehicle and
// baseModeSafetyArmed an armed one.
mavlink_message_t heartbeat(uint8_t autopilot, uint8_t baseMode, uint32_t customMode = 0)
{
    mavlink_message_t message {};
    mavlink_pack_heartbeat(1, 1, TestVehicle::packChannel, &message, 2, autopilot, baseMode, customMode, 4, 3);
    return message;
}

} // namespace

class tst_VehicleViewState : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void positionAndHomeBindings();
    void sysStatusBindings_data();
    void sysStatusBindings();
    void sysStatusSignalsOnChangeOnly();
    void highLatencyFailureFlags_data();
    void highLatencyFailureFlags();
    void arduPilotArmingRule_data();
    void arduPilotArmingRule();
    void flightModesChangedOnListChangesOnly();
    void signingFollowsPrimaryLink();

private:
    // Returns the bound QML object, or null if it could not be created. The caller owns it and
    // declares it after its links, so it is destroyed before them and its bindings go first.
    std::unique_ptr<QObject> _bind(Vehicle* vehicle);

    MultiVehicleManager* _manager = nullptr;
    // Built anew by init() for each test function and data row, whereas the manager and the QML
    // engine serve the whole run.
    std::unique_ptr<VehicleTestBackend> _backend;
    QQmlEngine* _engine = nullptr;
};

void tst_VehicleViewState::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("TalvenkoVehicleViewStateTest"));
    _manager = MultiVehicleManager::instance();
    // With the ground station's own heartbeat off, the traffic in a test is closer to just what
    // the script sends.
    _manager->setGcsHeartBeatEnabled(false);
    // The parent deletes the engine along with the test object, after the last view made from it
    // has gone.
    _engine = new QQmlEngine(this);
}

void tst_VehicleViewState::init()
{
    // The pattern matches any warning that has text, so a QML binding error fails the running test
    // instead of just being logged. Qt Test drops such patterns when a test function ends, which
    // is why this is set here and not in initTestCase().
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _backend = std::make_unique<VehicleTestBackend>();
}

void tst_VehicleViewState::cleanup()
{
    // The scripted vehicle and its links are locals of the test function and are already destroyed
    // at this point, so a vehicle still counted here would leak into the next test. The check
    // comes before the backend is released.
    QCOMPARE(_manager->vehicleCount(), 0);
    _backend.reset();
}

std::unique_ptr<QObject> tst_VehicleViewState::_bind(Vehicle* vehicle)
{
    QQmlComponent component(_engine);
    component.setData(bindingsQml, QUrl(QStringLiteral("qrc:/VehicleBindings.qml")));
    // The vehicle is passed as an initial property, so it is set before the bindings are first
    // evaluated and they start from its real values rather than the fallbacks. The cast makes the
    // variant hold a QObject pointer, the type the QML property is declared with.
    std::unique_ptr<QObject> object(component.createWithInitialProperties({ { QStringLiteral("vehicle"),
        QVariant::fromValue(static_cast<QObject*>(vehicle)) } }));
    if (!object) {
        // Prints the reason QML gave, and because init() turns warnings into failures it also
        // fails the test. Callers still check the pointer before they use it.
        qWarning() << component.errorString();
    }
    return object;
}

void tst_VehicleViewState::positionAndHomeBindings()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = VehicleTest::linkVehicle(testVehicle, links);
    QVERIFY(vehicle);
    const std::unique_ptr<QObject> view = _bind(vehicle);
    QVERIFY(view);
    // Before the first position message the vehicle must offer an invalid coordinate, not one at
    // latitude 0, longitude 0.
    QVERIFY(!view->property("coordinate").value<QGeoCoordinate>().isValid());
    QVERIFY(!view->property("homePosition").value<QGeoCoordinate>().isValid());

    QSignalSpy longitudes(vehicle, &Vehicle::longitudeChanged);
    // The message counts in 1e-7 degree and millimetres: 473977420 becomes 47.397742 degrees and
    // 488000 becomes 488 m. The next value, 10000, is the height above home (10 m); the expected
    // 488.0 shows that the coordinate takes the altitude above sea level.
    testVehicle.send(mavlink_pack_global_position_int, uint32_t(0), int32_t(473977420), int32_t(85455940),
        int32_t(488000), int32_t(10000), int16_t(0), int16_t(0), int16_t(0), uint16_t(0));
    // The message travels over UDP, so the first compare polls. Those after it do not, which also
    // demands that latitude and longitude are up to date once the coordinate is.
    QTRY_COMPARE(view->property("coordinate").value<QGeoCoordinate>(), QGeoCoordinate(47.397742, 8.545594, 488.0));
    QCOMPARE(view->property("latitude").toDouble(), 47.397742);
    QCOMPARE(view->property("longitude").toDouble(), 8.545594);
    QCOMPARE(longitudes.count(), 1);

    // North only: the latitude moves, the longitude signal stays quiet.
    testVehicle.send(mavlink_pack_global_position_int, uint32_t(0), int32_t(473987420), int32_t(85455940),
        int32_t(488000), int32_t(10000), int16_t(0), int16_t(0), int16_t(0), uint16_t(0));
    // The wait is on the latitude, the value that moves. Once it has arrived the message was
    // handled, and an unchanged signal count for the longitude means something.
    QTRY_COMPARE(view->property("latitude").toDouble(), 47.398742);
    QCOMPARE(longitudes.count(), 1);

    const float q[4] = { 1, 0, 0, 0 };
    // Home uses the same units: 473970000, 85450000 and 480000 become 47.397, 8.545 and 480 m.
    testVehicle.send(mavlink_pack_home_position, int32_t(473970000), int32_t(85450000), int32_t(480000), 0.0f, 0.0f,
        0.0f, q, 0.0f, 0.0f, 0.0f, uint64_t(0));
    QTRY_COMPARE(view->property("homePosition").value<QGeoCoordinate>(), QGeoCoordinate(47.397, 8.545, 480.0));
}

// The expected columns follow from the three words. Unhealthy is enabled without health, readiness
// is available when the pre-arm bit is reported, and the GPS requirement follows the present word
// rather than the enabled one.
void tst_VehicleViewState::sysStatusBindings_data()
{
    QTest::addColumn<uint>("present");
    QTest::addColumn<uint>("enabled");
    QTest::addColumn<uint>("health");
    QTest::addColumn<bool>("readyToFlyAvailable");
    QTest::addColumn<bool>("readyToFly");
    QTest::addColumn<bool>("allSensorsHealthy");
    QTest::addColumn<uint>("unhealthy");
    QTest::addColumn<bool>("requiresGpsFix");

    const uint gyroGps = sensorGyro | sensorGps;
    QTest::newRow("pre-arm check passes") << (gyroGps | sensorPrearm) << (gyroGps | sensorPrearm)
                                          << (gyroGps | sensorPrearm) << true << true << true << 0u << true;
    // The pre-arm bit is enabled but missing from health, so the check is known and failed:
    // readiness is available yet false. The bit also counts as an unhealthy sensor, which makes
    // allSensorsHealthy false.
    QTest::newRow("pre-arm check fails") << (gyroGps | sensorPrearm) << (gyroGps | sensorPrearm) << gyroGps << true
                                         << false << false << uint(sensorPrearm) << true;
    QTest::newRow("no pre-arm check") << gyroGps << gyroGps << gyroGps << false << false << true << 0u << true;
    QTest::newRow("gps unhealthy") << gyroGps << gyroGps << uint(sensorGyro) << false << false << false
                                   << uint(sensorGps) << true;
    QTest::newRow("no gps, gyro unhealthy") << uint(sensorGyro) << uint(sensorGyro) << 0u << false << false << false
                                            << uint(sensorGyro) << false;
    // The magnetometer is present and not healthy, but as it is not enabled it does not count:
    // enabled 1 without health 1 leaves 0.
    QTest::newRow("disabled sensor unhealthy") << (sensorGyro | sensorMag) << uint(sensorGyro) << uint(sensorGyro)
                                               << false << false << true << 0u << false;
    // With nothing enabled nothing can be unhealthy, so allSensorsHealthy is true, and the GPS
    // being present is enough for requiresGpsFix.
    QTest::newRow("nothing enabled") << uint(sensorGps) << 0u << 0u << false << false << true << 0u << true;
}

void tst_VehicleViewState::sysStatusBindings()
{
    QFETCH(uint, present);
    QFETCH(uint, enabled);
    QFETCH(uint, health);
    QFETCH(bool, readyToFlyAvailable);
    QFETCH(bool, readyToFly);
    QFETCH(bool, allSensorsHealthy);
    QFETCH(uint, unhealthy);
    QFETCH(bool, requiresGpsFix);

    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = VehicleTest::linkVehicle(testVehicle, links);
    QVERIFY(vehicle);
    const std::unique_ptr<QObject> view = _bind(vehicle);
    QVERIFY(view);
    // The compares below do not poll, so they depend on the message having been handled by the
    // time sendAndSettle() returns true.
    QVERIFY(VehicleTest::sendAndSettle(testVehicle, vehicle, sysStatus(present, enabled, health)));

    QCOMPARE(uint(view->property("present").toInt()), present);
    QCOMPARE(uint(view->property("enabled").toInt()), enabled);
    QCOMPARE(uint(view->property("health").toInt()), health);
    QCOMPARE(uint(view->property("unhealthy").toInt()), unhealthy);
    QCOMPARE(view->property("readyToFlyAvailable").toBool(), readyToFlyAvailable);
    QCOMPARE(view->property("readyToFly").toBool(), readyToFly);
    QCOMPARE(view->property("allSensorsHealthy").toBool(), allSensorsHealthy);
    QCOMPARE(view->property("requiresGpsFix").toBool(), requiresGpsFix);
    // The sensor list shows what the same message said.
    QCOMPARE(vehicle->sysStatusSensorInfo()->sensorNames().isEmpty(), present == 0);
}

void tst_VehicleViewState::sysStatusSignalsOnChangeOnly()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = VehicleTest::linkVehicle(testVehicle, links);
    QVERIFY(vehicle);
    QSignalSpy available(vehicle, &Vehicle::readyToFlyAvailableChanged);
    QSignalSpy ready(vehicle, &Vehicle::readyToFlyChanged);
    QSignalSpy presentBits(vehicle, &Vehicle::sensorsPresentBitsChanged);
    QSignalSpy gpsFix(vehicle, &Vehicle::requiresGpsFixChanged);
    QSignalSpy unhealthy(vehicle, &Vehicle::sensorsUnhealthyBitsChanged);

    const uint32_t bits = sensorGps | sensorPrearm;
    QVERIFY(VehicleTest::sendAndSettle(testVehicle, vehicle, sysStatus(bits, bits, bits)));
    // The repeated message must add no signal: the counts below stay at 1. The unhealthy word was
    // 0 before and remains 0, so its signal is not sent even for the first message.
    QVERIFY(VehicleTest::sendAndSettle(testVehicle, vehicle, sysStatus(bits, bits, bits)));
    QCOMPARE(available.count(), 1);
    QCOMPARE(ready.count(), 1);
    QCOMPARE(presentBits.count(), 1);
    QCOMPARE(gpsFix.count(), 1);
    QCOMPARE(unhealthy.count(), 0);

    // Once the autopilot reported its pre-arm check, readiness stays available and keeps its value
    // while a report leaves the check out.
    QVERIFY(VehicleTest::sendAndSettle(testVehicle, vehicle, sysStatus(sensorGps, sensorGps, 0)));
    QVERIFY(vehicle->readyToFlyAvailable());
    QVERIFY(vehicle->readyToFly());
    QCOMPARE(available.count(), 1);
    QCOMPARE(unhealthy.count(), 1);
    // GPS is enabled while health is 0, so 32 without 0 leaves the GPS bit. The missing pre-arm
    // bit is not taken as a failed check.
    QCOMPARE(vehicle->sensorsUnhealthyBits(), sensorGps);
}

// The flags are translated bit by bit into sensor masks: 1 is GPS, 16 the gyroscope and 32 the
// magnetometer. So 48 = 32 + 16 gives sensorMag | sensorGyro, which is 5.
void tst_VehicleViewState::highLatencyFailureFlags_data()
{
    QTest::addColumn<uint>("failureFlags");
    QTest::addColumn<uint>("enabled");
    QTest::addColumn<uint>("unhealthy");

    // Before each row a SYS_STATUS leaves GPS and gyroscope enabled, the GPS unhealthy.
    QTest::newRow("no failures") << 0u << 0u << 0u;
    QTest::newRow("gps") << 1u << uint(sensorGps) << 0u;
    QTest::newRow("magnetometer and gyroscope") << 48u << (sensorMag | sensorGyro) << 0u;
    QTest::newRow("gps and magnetometer") << 33u << (sensorGps | sensorMag) << 0u;
    QTest::newRow("all six") << 63u << 63u << 0u;
    // Flags 17 = 16 + 1 translate to the word that is already enabled, so nothing is updated and
    // the unhealthy GPS bit from the SYS_STATUS survives. The other rows change the word and
    // expect 0.
    QTest::newRow("same as enabled: unchanged") << 17u << (sensorGps | sensorGyro) << uint(sensorGps);
}

void tst_VehicleViewState::highLatencyFailureFlags()
{
    QFETCH(uint, failureFlags);
    QFETCH(uint, enabled);
    QFETCH(uint, unhealthy);

    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = VehicleTest::linkVehicle(testVehicle, links);
    QVERIFY(vehicle);
    const std::unique_ptr<QObject> view = _bind(vehicle);
    QVERIFY(view);
    const uint32_t gpsGyro = sensorGps | sensorGyro;
    // Starts from enabled 33 and health 1, hence unhealthy 32, so that a row can show whether the
    // second message replaced those values.
    QVERIFY(VehicleTest::sendAndSettle(testVehicle, vehicle, sysStatus(gpsGyro, gpsGyro, sensorGyro)));
    QVERIFY(VehicleTest::sendAndSettle(testVehicle, vehicle, highLatency2(uint16_t(failureFlags))));

    QCOMPARE(uint(view->property("enabled").toInt()), enabled);
    // The translated flags land in both the enabled and the present word, while health keeps the
    // gyroscope bit from the SYS_STATUS.
    QCOMPARE(uint(view->property("present").toInt()), enabled);
    QCOMPARE(uint(view->property("unhealthy").toInt()), unhealthy);
    QCOMPARE(uint(view->property("health").toInt()), uint(sensorGyro));
    QCOMPARE(view->property("requiresGpsFix").toBool(), (enabled & sensorGps) != 0);
}

// The two flags name which message may arm the vehicle. A missing parameter counts like a value of
// 1: HEARTBEAT decides. A value of 0 hands the decision to the motor-output bit.
void tst_VehicleViewState::arduPilotArmingRule_data()
{
    QTest::addColumn<int>("armingRequire"); // -1: no such parameter
    QTest::addColumn<bool>("armedByHeartbeat");
    QTest::addColumn<bool>("armedBySysStatus");

    QTest::newRow("no ARMING_REQUIRE") << -1 << true << false;
    QTest::newRow("ARMING_REQUIRE 1") << 1 << true << false;
    QTest::newRow("ARMING_REQUIRE 0") << 0 << false << true;
}

void tst_VehicleViewState::arduPilotArmingRule()
{
    QFETCH(int, armingRequire);
    QFETCH(bool, armedByHeartbeat);
    QFETCH(bool, armedBySysStatus);

    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = VehicleTest::linkVehicle(testVehicle, links, 3);
    QVERIFY(vehicle);
    QVERIFY(vehicle->apmFirmware());
    // The parameter is put straight into the parameter manager, with no download from the scripted
    // vehicle. It has to be there before the first SYS_STATUS, as the rule is applied when that
    // message is handled.
    if (armingRequire >= 0) {
        auto* const fact = new Fact(1, QStringLiteral("ARMING_REQUIRE"), FactMetaData::valueTypeInt8);
        fact->setRawValue(armingRequire);
        vehicle->parameterManager()->addParameter(1, fact);
    }

    // Motor outputs present, enabled: armed by SYS_STATUS when the rule applies.
    const uint32_t motors = sensorMotorOutputs | sensorGyro;
    // With ARMING_REQUIRE 0 the four steps give armed, armed, armed, disarmed; in the other rows
    // they give disarmed, disarmed, armed, armed.
    QVERIFY(VehicleTest::sendAndSettle(testVehicle, vehicle, sysStatus(motors, motors, motors)));
    QCOMPARE(vehicle->armed(), armedBySysStatus);
    // A disarmed HEARTBEAT disarms only where HEARTBEAT decides.
    QVERIFY(VehicleTest::sendAndSettle(testVehicle, vehicle, heartbeat(3, 0)));
    QCOMPARE(vehicle->armed(), armedBySysStatus);
    QVERIFY(VehicleTest::sendAndSettle(testVehicle, vehicle, heartbeat(3, baseModeSafetyArmed)));
    QCOMPARE(vehicle->armed(), armedByHeartbeat || armedBySysStatus);
    // Motor outputs disabled.
    QVERIFY(VehicleTest::sendAndSettle(testVehicle, vehicle, sysStatus(motors, sensorGyro, motors)));
    QCOMPARE(vehicle->armed(), armedByHeartbeat);
}

void tst_VehicleViewState::flightModesChangedOnListChangesOnly()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = VehicleTest::linkVehicle(testVehicle, links);
    QVERIFY(vehicle);
    // Created after linking, so changes of the list while the vehicle connects are not counted.
    QSignalSpy modes(vehicle, &Vehicle::flightModesChanged);
    QSignalSpy mode(vehicle, &Vehicle::flightModeChanged);

    KVXCorePlugin* const corePlugin = KVXCorePlugin::instance();
    const bool advanced = corePlugin->showAdvancedUI();
    // Switching the advanced UI changes which modes are offered and signals at once, with no wait.
    // Switching back counts as a second change and also restores the setting, which is shared by
    // the process.
    corePlugin->setShowAdvancedUI(!advanced);
    QCOMPARE(modes.count(), 1);
    corePlugin->setShowAdvancedUI(advanced);
    QCOMPARE(modes.count(), 2);

    // The vehicle's own (standard) modes: once per change of the list, not for the same list again.
    FlightModeEntry hold;
    hold.modeName = QStringLiteral("Hold");
    hold.customMode = 0x4030000;
    hold.canBeSet = true;
    // Copied from hold, so canBeSet stays true and just the name and the number differ.
    FlightModeEntry mission = hold;
    mission.modeName = QStringLiteral("Mission");
    mission.customMode = 0x4040000;
    vehicle->firmwarePlugin()->refreshAvailableFlightModes(vehicle, { hold });
    QCOMPARE(modes.count(), 3);
    vehicle->firmwarePlugin()->refreshAvailableFlightModes(vehicle, { hold });
    QCOMPARE(modes.count(), 3);
    vehicle->firmwarePlugin()->refreshAvailableFlightModes(vehicle, { hold, mission });
    QCOMPARE(modes.count(), 4);

    // A new current mode changes no offer.
    QVERIFY(VehicleTest::sendAndSettle(testVehicle, vehicle, heartbeat(12, 1, 0x4030000)));
    QVERIFY(VehicleTest::sendAndSettle(testVehicle, vehicle, heartbeat(12, 1, 0x4040000)));
    // Proves that the current mode really changed; otherwise an unchanged count for the list would
    // show nothing.
    QVERIFY(mode.count() >= 1);
    QCOMPARE(modes.count(), 4);
}

void tst_VehicleViewState::signingFollowsPrimaryLink()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = VehicleTest::linkVehicle(testVehicle, links);
    QVERIFY(vehicle);
    const std::unique_ptr<QObject> view = _bind(vehicle);
    QVERIFY(view);
    QVERIFY(!view->property("mavlinkSigning").toBool());

    Fact* const key = SettingsManager::instance()->appSettings()->mavlink2SigningKey();
    key->setRawValue(QStringLiteral("view state key"));
    // Polled, because the test does not require the property to change within setRawValue().
    QTRY_VERIFY(view->property("mavlinkSigning").toBool());
    // Besides testing the way back, this keeps the key from staying set in settings that the whole
    // process shares.
    key->setRawValue(QString());
    QTRY_VERIFY(!view->property("mavlinkSigning").toBool());
}

// The bound object is a plain QtObject with no window, so a core application is enough and no
// display is needed.
QTEST_GUILESS_MAIN(tst_VehicleViewState)
#include "tst_VehicleViewState.moc"
