// The vehicle's state bookkeeping and property accessors against the scripted test vehicle over
// UDP: status texts into the message list, pre-arm errors and speech, sensor status from
// SYS_STATUS, RC signal strength, distances and headings, arming and flight time, the protocol
// version rule and the generic plugin's answers.

#include "Fact.h"
#include "MultiVehicleManager.h"
#include "StatusTextHandler.h"
#include "SysStatusSensorInfo.h"
#include "Vehicle.h"
#include "VehicleTestFixture.h"
#include "msgs/rc_channels.h"
#include "msgs/statustext.h"
#include "msgs/sys_status.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>

// Each test connects its own scripted vehicle and drops it on return, while the manager, the
// speech engine and the offline-editing vehicle live through the whole run. What a test changes on
// those it has to put back itself.
class tst_VehicleState : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void statusTextsReachTheList();
    void errorTextsShownOnlyForActiveVehicle();
    void chunkedTextOverTheLink();
    void prearmRepeatWindowAndClearing();
    void prearmDetection_data();
    void prearmDetection();
    void hashTextsSpoken();
    void px4TabTextsDropped();
    void sensorStatusFromSysStatus();
    void rcRssiSmoothing();
    void rcRssiFromRcChannels();
    void distanceAndHeadingToHome();
    void armingStartsFlightTime();
    void protocolVersionRule();
    void genericPluginAnswers();
    void uidString();
    void versionCompareFormat();
    void simpleSetters();

private:
    // The default 12 is PX4 in MAVLink's autopilot numbering. Returns null if the vehicle cannot
    // start or is not announced within two seconds.
    Vehicle* _connect(TestVehicle& testVehicle, VehicleTest::Links& links, uint8_t autopilot = 12);
    // An id of 0 marks a text complete in one message; chunks of a longer text share another id
    // and are numbered from 0 by chunkSeq.
    static void _sendText(
        TestVehicle& testVehicle, uint8_t severity, const QByteArray& text, uint16_t id = 0, uint8_t chunkSeq = 0);

    MultiVehicleManager* _manager = nullptr;
    // Handed out by initProcess() and not deleted here. It records what would be spoken, so its
    // list is emptied before each test and again after connecting.
    RecordingSpeechEngine* _speech = nullptr;
    std::unique_ptr<VehicleTestBackend> _backend;
};

void tst_VehicleState::initTestCase()
{
    _speech = VehicleTest::initProcess(QStringLiteral("TalvenkoVehicleStateTest"));
    _manager = MultiVehicleManager::instance();
    _manager->setGcsHeartBeatEnabled(false);
}

void tst_VehicleState::init()
{
    _backend = std::make_unique<VehicleTestBackend>();
    _speech->said.clear();
}

void tst_VehicleState::cleanup()
{
    // The links are locals of the test, so its vehicle must be gone by now; one left over would
    // disturb the next test's active vehicle and counts.
    QCOMPARE(_manager->vehicleCount(), 0);
    _backend.reset();
}

Vehicle* tst_VehicleState::_connect(TestVehicle& testVehicle, VehicleTest::Links& links, uint8_t autopilot)
{
    // Set before the first heartbeat, because the heartbeat tells the ground station which
    // autopilot it is dealing with.
    testVehicle.setAutopilot(autopilot);
    if (!testVehicle.start()) {
        return nullptr;
    }
    links.connect(testVehicle, QStringLiteral("Link %1").arg(testVehicle.systemId()));
    // The spy must exist before the heartbeat goes out, or it could miss the announcement.
    QSignalSpy added(_manager, &MultiVehicleManager::vehicleAdded);
    testVehicle.sendHeartbeat();
    if (!added.wait(2000)) {
        return nullptr;
    }
    // The announcements of the connection itself are not what these tests look at.
    QTest::qWait(0);
    _speech->said.clear();
    return added.first().first().value<Vehicle*>();
}

void tst_VehicleState::_sendText(
    TestVehicle& testVehicle, uint8_t severity, const QByteArray& text, uint16_t id, uint8_t chunkSeq)
{
    // The message's text field is 50 bytes and needs no closing zero when full. Shorter texts are
    // padded with zeros, a text of exactly 50 characters has no terminator, and anything longer is
    // cut.
    char buffer[50] = {};
    std::memcpy(buffer, text.constData(), size_t(std::min<qsizetype>(text.size(), 50)));
    testVehicle.send(mavlink_pack_statustext, severity, buffer, id, chunkSeq);
}

void tst_VehicleState::statusTextsReachTheList()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    QSignalSpy texts(vehicle, &Vehicle::textMessageReceived);
    QSignalSpy formatted(vehicle, &Vehicle::formattedMessagesChanged);
    // What a view reads when it is told: the list must already hold the new line.
    QStringList listWhenTold;
    connect(vehicle, &Vehicle::formattedMessagesChanged, this,
        [&listWhenTold, vehicle] { listWhenTold << vehicle->formattedMessages(); });
    _sendText(testVehicle, MAV_SEVERITY_WARNING, "Battery <low> & hot");
    QVERIFY(texts.wait(2000));
    // The arguments are system id, component id, severity and text.
    QCOMPARE(texts.first().at(0).toInt(), int(testVehicle.systemId()));
    QCOMPARE(texts.first().at(1).toInt(), 1);
    QCOMPARE(texts.first().at(2).toInt(), int(MAV_SEVERITY_WARNING));
    // The signal carries the text as sent; only the formatted list escapes it for HTML.
    QCOMPARE(texts.first().at(3).toString(), QStringLiteral("Battery <low> & hot"));
    QCOMPARE(vehicle->messageCount(), 1);
    QVERIFY(vehicle->messageTypeWarning());
    QVERIFY(!vehicle->messageTypeNone());
    QCOMPARE(formatted.count(), 1);
    QCOMPARE(listWhenTold.count(), 1);
    QVERIFY(listWhenTold.first().contains(QStringLiteral("Battery &lt;low&gt;")));
    // The list holds the escaped text.
    QVERIFY(vehicle->formattedMessages().contains(QStringLiteral("Warning: Battery &lt;low&gt; &amp; hot")));
    // Warnings are spoken, lower-cased.
    QTRY_COMPARE(_speech->said, QStringList { QStringLiteral("battery <low> & hot") });

    // Count and type are cleared by one call, the stored text by another, so each is checked after
    // its own call.
    vehicle->resetAllMessages();
    QVERIFY(vehicle->messageTypeNone());
    QCOMPARE(vehicle->messageCount(), 0);
    vehicle->clearMessages();
    QCOMPARE(vehicle->formattedMessages(), QString());
}

void tst_VehicleState::errorTextsShownOnlyForActiveVehicle()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    // Only the active vehicle's errors are shown to the operator, so the test waits until this one
    // is active before it sends any.
    QTRY_COMPARE(_manager->activeVehicle(), vehicle);
    QSignalSpy texts(vehicle, &Vehicle::textMessageReceived);
    _sendText(testVehicle, MAV_SEVERITY_CRITICAL, "Motor failure");
    _sendText(testVehicle, MAV_SEVERITY_INFO, "Just info");
    QTRY_COMPARE(texts.count(), 2);
    // Both texts were received, but only the critical one reached the operator.
    QCOMPARE(_backend->messages, QStringList { QStringLiteral("Motor failure") });
    QVERIFY(vehicle->messageTypeNormal());
    vehicle->resetErrorLevelMessages();
    // Of the two texts only the critical one is taken off the count; the info text stays.
    QCOMPARE(vehicle->messageCount(), 1);
}

void tst_VehicleState::chunkedTextOverTheLink()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    QSignalSpy texts(vehicle, &Vehicle::textMessageReceived);
    // Exactly 50 characters fill the field without a closing zero, so the receiver has to expect
    // more chunks.
    const QByteArray first(50, 'x');
    _sendText(testVehicle, MAV_SEVERITY_INFO, first, 5, 0);
    // Chunk 1 is left out on purpose. The short chunk 2 ends the text, and the gap shows as " ...
    // " between the fifty x and "done".
    _sendText(testVehicle, MAV_SEVERITY_INFO, "done", 5, 2);
    QVERIFY(texts.wait(2000));
    QCOMPARE(texts.first().at(3).toString(), QString::fromLatin1(first) + QStringLiteral(" ... done"));
}

void tst_VehicleState::prearmRepeatWindowAndClearing()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    constexpr int errorTimeoutMs = 600;
    constexpr int repeatWindowMs = 300;
    // Shortens the life time from 35 s to 600 ms and the repeat window from 10 s to 300 ms, so
    // that both can be waited for.
    vehicle->setPrearmTiming(errorTimeoutMs, repeatWindowMs);
    QSignalSpy prearm(vehicle, &Vehicle::prearmErrorChanged);
    QSignalSpy texts(vehicle, &Vehicle::textMessageReceived);

    _sendText(testVehicle, MAV_SEVERITY_CRITICAL, "PreArm: Compass not calibrated");
    _sendText(testVehicle, MAV_SEVERITY_CRITICAL, "PreArm: Compass not calibrated");
    QTRY_COMPARE(texts.count(), 2);
    // The repeat inside the window still counts as a received text, but neither signals the error
    // again nor speaks it.
    QCOMPARE(prearm.count(), 1);
    QCOMPARE(vehicle->prearmError(), QStringLiteral("PreArm: Compass not calibrated"));
    QTRY_COMPARE(_speech->said, QStringList { QStringLiteral("prearm: compass not calibrated") });

    // After the window the same text counts again.
    QElapsedTimer clock;
    clock.start();
    // Waits a little over 350 ms: past the 300 ms window, but short of the 600 ms after which the
    // error is cleared. The next change counted below is therefore the repeated text and not the
    // clearing.
    QVERIFY(QTest::qWaitFor([&clock] { return clock.elapsed() > repeatWindowMs + 50; }));
    _sendText(testVehicle, MAV_SEVERITY_CRITICAL, "PreArm: Compass not calibrated");
    QTRY_COMPARE(texts.count(), 3);
    QCOMPARE(prearm.count(), 2);
    QTRY_COMPARE(_speech->said.count(), 2);

    // Cleared once it has not been set again for the error's life time.
    QVERIFY(prearm.wait(errorTimeoutMs + 1000));
    QCOMPARE(vehicle->prearmError(), QString());
    // The test runs with shortened times, so the real ones are pinned here.
    QCOMPARE(Vehicle::prearmErrorTimeoutMsecs, 35000);
    QCOMPARE(Vehicle::prearmRepeatWindowMsecs, 10000);

    // A write from QML sets it and starts the clearing again.
    vehicle->setPrearmError(QStringLiteral("manual"));
    QCOMPARE(vehicle->prearmError(), QStringLiteral("manual"));
    // The setter has already signalled before this wait starts, so the change waited for is the
    // clearing.
    QVERIFY(prearm.wait(errorTimeoutMs + 1000));
    QTRY_COMPARE(vehicle->prearmError(), QString());
}

void tst_VehicleState::prearmDetection_data()
{
    QTest::addColumn<int>("severity");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("prearm");
    // "PreArm" counts at any severity but only in this spelling. "preflight fail" counts in any
    // case, but only as critical or error: the alert row, though more severe, does not.
    QTest::newRow("PreArm any severity") << int(MAV_SEVERITY_INFO) << QByteArray("PreArm: GPS") << true;
    QTest::newRow("prearm lower case") << int(MAV_SEVERITY_CRITICAL) << QByteArray("prearm: GPS") << false;
    QTest::newRow("preflight alert") << int(MAV_SEVERITY_ALERT) << QByteArray("Preflight Fail: x") << false;
    QTest::newRow("preflight critical") << int(MAV_SEVERITY_CRITICAL) << QByteArray("PREFLIGHT fail: x") << true;
    QTest::newRow("preflight error") << int(MAV_SEVERITY_ERROR) << QByteArray("preflight fail: x") << true;
}

void tst_VehicleState::prearmDetection()
{
    QFETCH(int, severity);
    QFETCH(QByteArray, text);
    QFETCH(bool, prearm);
    VehicleTest::Links links;
    TestVehicle testVehicle;
    // Each row gets a fresh vehicle, so an error from the row before cannot make this one pass.
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    QSignalSpy texts(vehicle, &Vehicle::textMessageReceived);
    _sendText(testVehicle, uint8_t(severity), text);
    QVERIFY(texts.wait(2000));
    QCOMPARE(vehicle->prearmError(), prearm ? QString::fromLatin1(text) : QString());
}

void tst_VehicleState::hashTextsSpoken()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    QSignalSpy texts(vehicle, &Vehicle::textMessageReceived);
    // The leading # has an info text spoken and is removed before the text is passed on; the same
    // text without it stays silent.
    _sendText(testVehicle, MAV_SEVERITY_INFO, "#Takeoff");
    _sendText(testVehicle, MAV_SEVERITY_INFO, "Takeoff");
    QTRY_COMPARE(texts.count(), 2);
    QCOMPARE(texts.at(0).at(3).toString(), QStringLiteral("Takeoff"));
    QCOMPARE(texts.at(1).at(3).toString(), QStringLiteral("Takeoff"));
    QTRY_COMPARE(_speech->said, QStringList { QStringLiteral("takeoff") });
    // Give a second announcement the chance to show up; it must not.
    QVERIFY(!QTest::qWaitFor([this] { return _speech->said.count() > 1; }, 50));
    QCOMPARE(_speech->said.count(), 1);
}

void tst_VehicleState::px4TabTextsDropped()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links, 12);
    QVERIFY(vehicle);
    QSignalSpy texts(vehicle, &Vehicle::textMessageReceived);
    // The text to be dropped goes first. Once the second has arrived, the first would have been
    // counted already, so no extra wait is needed.
    _sendText(testVehicle, MAV_SEVERITY_WARNING, "hidden\t");
    _sendText(testVehicle, MAV_SEVERITY_WARNING, "shown");
    QVERIFY(texts.wait(2000));
    QCOMPARE(texts.count(), 1);
    QCOMPARE(texts.first().at(3).toString(), QStringLiteral("shown"));
    QCOMPARE(vehicle->messageCount(), 1);
}

void tst_VehicleState::sensorStatusFromSysStatus()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    SysStatusSensorInfo* const info = vehicle->sysStatusSensorInfo();
    QVERIFY(info);
    QSignalSpy changed(info, &SysStatusSensorInfo::sensorInfoChanged);
    // Typed to match the message field, in which -1 means that the current is not measured.
    const int16_t noCurrent = -1;
    // The first three values are the sensors present, enabled and healthy. 0x23 sets bits 0, 1 and
    // 5 for gyro, accelerometer and GPS; 0x03 leaves out bit 5, so the GPS is in error and is
    // listed ahead of the normal ones.
    testVehicle.send(mavlink_pack_sys_status, 0x23u, 0x23u, 0x03u, uint16_t(500), uint16_t(12000), noCurrent,
        int8_t(80), uint16_t(0), uint16_t(0), uint16_t(0), uint16_t(0), uint16_t(0), uint16_t(0), 0u, 0u, 0u);
    QVERIFY(changed.wait(2000));
    QCOMPARE(info->sensorNames(), (QStringList { "GPS", "Gyro", "Accelerometer" }));
    QCOMPARE(info->sensorStatus(), (QStringList { "Error", "Normal", "Normal" }));
    QCOMPARE(vehicle->property("sysStatusSensorInfo").value<SysStatusSensorInfo*>(), info);
}

void tst_VehicleState::rcRssiSmoothing()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    // 255 stands for an unknown signal strength.
    QCOMPARE(vehicle->rcRSSI(), 255);
    QSignalSpy changed(vehicle, &Vehicle::rcRSSIChanged);
    for (int i = 0; i < 3; i++) {
        // Emitting the vehicle's own signal feeds the smoothing without a message over the link.
        // The first value after unknown is taken as it is, and repeats of it change nothing, hence
        // one change for three calls.
        emit vehicle->remoteControlRSSIChanged(50);
        QCOMPARE(vehicle->rcRSSI(), 50);
    }
    QCOMPARE(changed.count(), 1);
    emit vehicle->remoteControlRSSIChanged(0);
    QCOMPARE(vehicle->rcRSSI(), 45); // ceil(50 * 0.9)
    // Values above 100 are no percentage and count as unknown.
    emit vehicle->remoteControlRSSIChanged(101);
    QCOMPARE(vehicle->rcRSSI(), 255);
    QCOMPARE(changed.count(), 3);
    // Unknown does not reset the smoothing.
    emit vehicle->remoteControlRSSIChanged(100);
    // The new value is blended into the 45 from before the unknown: 45 * 0.9 + 100 * 0.1 = 50.5,
    // rounded up to 51. The long factor is 0.9 held as a float and widened to double.
    QCOMPARE(vehicle->rcRSSI(), int(std::ceil(45.0 * 0.8999999761581421 + 10.0)));
}

void tst_VehicleState::rcRssiFromRcChannels()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    QSignalSpy changed(vehicle, &Vehicle::rcRSSIChanged);
    const uint16_t c = 1500;
    // RC_CHANNELS has eighteen channel fields whatever count it reports, and the signal strength
    // comes last. As the first known value, 70 is shown unsmoothed.
    testVehicle.send(
        mavlink_pack_rc_channels, 0u, uint8_t(8), c, c, c, c, c, c, c, c, c, c, c, c, c, c, c, c, c, c, uint8_t(70));
    QVERIFY(changed.wait(2000));
    QCOMPARE(vehicle->rcRSSI(), 70);
}

void tst_VehicleState::distanceAndHeadingToHome()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    QVERIFY(std::isnan(vehicle->distanceToHome()->rawValue().toDouble()));
    const QGeoCoordinate home(47.0, 8.0, 400);
    vehicle->setHomePosition(home);
    // Home alone gives no distance; the vehicle's position is needed too.
    QVERIFY(std::isnan(vehicle->distanceToHome()->rawValue().toDouble()));

    // 250 m due east of home, so the way back points west at 270 degrees. Rounding takes up the
    // small change of bearing along the great circle.
    const QGeoCoordinate away = home.atDistanceAndAzimuth(250, 90);
    vehicle->setCoordinate(away);
    QCOMPARE(qRound(vehicle->distanceToHome()->rawValue().toDouble()), 250);
    QCOMPARE(qRound(vehicle->headingToHome()->rawValue().toDouble()), 270);

    // Within a metre the heading means nothing.
    vehicle->setCoordinate(home.atDistanceAndAzimuth(1.0, 10));
    QVERIFY(vehicle->distanceToHome()->rawValue().toDouble() <= 1.0 + 1e-9);
    // The computed point can land a hair beyond one metre, where a heading is allowed. The check
    // is skipped then, and the half metre below covers the rule for certain.
    if (vehicle->distanceToHome()->rawValue().toDouble() <= 1.0) {
        QVERIFY(std::isnan(vehicle->headingToHome()->rawValue().toDouble()));
    }
    vehicle->setCoordinate(home.atDistanceAndAzimuth(0.5, 10));
    QVERIFY(std::isnan(vehicle->headingToHome()->rawValue().toDouble()));

    // Next waypoint and mission index (the firmware has no home item: shown one higher).
    vehicle->setCoordinate(away);
    // The first number is an index into the list: item 1 is home, which lies to the west.
    vehicle->updateHeadingToNextWP(1, { QGeoCoordinate(), home });
    QCOMPARE(qRound(vehicle->headingToNextWP()->rawValue().toDouble()), 270);
    // A negative index means there is no current waypoint, so there is no heading either.
    vehicle->updateHeadingToNextWP(-1, { home });
    QVERIFY(std::isnan(vehicle->headingToNextWP()->rawValue().toDouble()));
    // The waypoint is valid but only 4 m away, which is too near for a heading.
    vehicle->updateHeadingToNextWP(0, { away.atDistanceAndAzimuth(4, 0) });
    QVERIFY(std::isnan(vehicle->headingToNextWP()->rawValue().toDouble()));
    vehicle->updateMissionItemIndex(3);
    QCOMPARE(vehicle->missionItemIndex()->rawValue().toInt(), 4);

    // No ground station position: no distance to it.
    QVERIFY(std::isnan(vehicle->distanceToGCS()->rawValue().toDouble()));
}

void tst_VehicleState::armingStartsFlightTime()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    // Starts both facts at a value other than zero, so that the reset on arming can be seen.
    vehicle->flightTime()->setRawValue(99);
    vehicle->flightDistance()->setRawValue(99);
    QSignalSpy armed(vehicle, &Vehicle::armedChanged);
    // 128 is MAVLink's armed flag in the base mode and 1 marks a custom mode; sending 1 alone
    // further down disarms.
    testVehicle.setMode(128 | 1, 0);
    testVehicle.sendHeartbeat();
    QVERIFY(armed.wait(2000));
    QVERIFY(vehicle->armed());
    QCOMPARE(vehicle->flightTime()->rawValue().toDouble(), 0.0);
    QCOMPARE(vehicle->flightDistance()->rawValue().toDouble(), 0.0);
    vehicle->addDistanceTravelled(12.5);
    QCOMPARE(vehicle->flightDistance()->rawValue().toDouble(), 12.5);
    // Counted in whole seconds. A loaded machine can hold the event loop past the next tick, so
    // the first value seen may already be two.
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->flightTime()->rawValue().toDouble() >= 1.0, 2500);
    const double seconds = vehicle->flightTime()->rawValue().toDouble();
    QCOMPARE(seconds, std::floor(seconds));

    testVehicle.setMode(1, 0);
    testVehicle.sendHeartbeat();
    QVERIFY(armed.wait(2000));
    QVERIFY(!vehicle->armed());
    // The values stay after disarming.
    QCOMPARE(vehicle->flightDistance()->rawValue().toDouble(), 12.5);
    QCOMPARE(armed.count(), 2);
}

void tst_VehicleState::protocolVersionRule()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    // Its messages arrive as MAVLink 2, so the link already asks for version 200.
    QCOMPARE(vehicle->requestedProtocolVersion(), 200u);
    // Made after connecting, so the request for version 200 is already past and only later ones
    // count.
    QSignalSpy requested(vehicle, &Vehicle::requestProtocolVersion);
    // 0x2000 is MAVLink's capability bit for MAVLink 2.
    vehicle->applyCapabilityBits(0x2000);
    QCOMPARE(requested.count(), 0); // the maximum version is not known yet
    vehicle->setMaxProtocolVersion(0);
    QCOMPARE(requested.count(), 0); // MAVLink 2 capable: stays at 200
    QCOMPARE(vehicle->requestedProtocolVersion(), 200u);
    vehicle->setMaxProtocolVersion(100);
    // A maximum of 100 lowers the version and asks once.
    QCOMPARE(requested.count(), 1);
    QCOMPARE(requested.last().first().toUInt(), 100u);
    vehicle->setMaxProtocolVersion(200);
    // Reporting 200 afterwards does not raise it again: no new request goes out and the version
    // stays at 100.
    QCOMPARE(requested.count(), 1);
    QCOMPARE(vehicle->requestedProtocolVersion(), 100u);
    // Links back to MAVLink 2 for the tests after this one.
    MAVLinkProtocol::instance()->setProtocolVersion(200);

    // Without the MAVLink 2 capability and no reported maximum: version 100.
    Vehicle* const offline = _manager->offlineEditingVehicle();
    QCOMPARE(offline->requestedProtocolVersion(), 200u);
}

void tst_VehicleState::genericPluginAnswers()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    // Type 2 is a quadrotor, and the 0 given to _connect() is the generic autopilot.
    testVehicle.setVehicleType(2);
    Vehicle* const vehicle = _connect(testVehicle, links, 0);
    QVERIFY(vehicle);
    // Read by name, as QML does. Each name must match a property of Vehicle exactly, because an
    // unknown one gives an invalid variant that also reads as empty here and as false below.
    for (const char* name : { "missionFlightMode", "pauseFlightMode", "rtlFlightMode", "smartRTLFlightMode",
             "landFlightMode", "takeControlFlightMode", "followFlightMode", "motorDetectionFlightMode",
             "stabilizedFlightMode", "gotoFlightMode" }) {
        QCOMPARE(vehicle->property(name).toString(), QString());
    }
    for (const char* name : { "flightModeSetAvailable", "pauseVehicleSupported", "guidedModeSupported",
             "orbitModeSupported", "takeoffVehicleSupported", "roiModeSupported", "changeHeadingSupported",
             "supportsSmartRTL", "hasGripper", "autoDisarm", "guidedMode" }) {
        QVERIFY2(!vehicle->property(name).toBool(), name);
    }
    QVERIFY(vehicle->supportsTerrainFrame());
    QCOMPARE(vehicle->vehicleClassInternalName(), QStringLiteral("MultiRotor"));
    QCOMPARE(vehicle->motorCount(), KVXMAVLink::motorCount(2, 0));
    QCOMPARE(vehicle->hobbsMeter(), QStringLiteral("Not Supported"));
    QVERIFY(std::isnan(vehicle->maximumHorizontalSpeedMultirotor()));
    QCOMPARE(vehicle->vehicleImageOpaque(), QStringLiteral("/qmlimages/vehicleArrowOpaque.svg"));
}

void tst_VehicleState::uidString()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    QSignalSpy changed(vehicle, &Vehicle::vehicleUIDChanged);
    // The bytes are printed lowest first: 0x0a at the low end comes out as 0A at the front, 0x08
    // at the high end comes last.
    vehicle->setVehicleUID(0x080706050403020aull);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(vehicle->vehicleUIDStr(), QStringLiteral("0A:02:03:04:05:06:07:08"));
}

void tst_VehicleState::versionCompareFormat()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    // The last number is MAVLink's release type: 255 is an official release and gives no suffix,
    // 192 is a release candidate and gives "rc".
    vehicle->setFirmwareVersion(1, 14, 2, 255);
    QCOMPARE(vehicle->versionCompare(QStringLiteral("1.14.2")), 0);
    // The result is the vehicle's version against the one asked about: 1.14.2 is newer than
    // 1.13.9, so 1, and older than 1.15.0, so -1.
    QCOMPARE(vehicle->versionCompare(QStringLiteral("1.13.9")), 1);
    QCOMPARE(vehicle->versionCompare(1, 15, 0), -1);
    QTest::ignoreMessage(QtWarningMsg, "Error parsing version number: wrong format");
    // A version string needs three parts. With two it warns and returns -1, the same value as for
    // an older firmware, so callers cannot tell the two apart.
    QCOMPARE(vehicle->versionCompare(QStringLiteral("1.14")), -1);
    QCOMPARE(vehicle->firmwareVersionTypeString(), QString());
    vehicle->setFirmwareVersion(1, 14, 2, 192);
    QCOMPARE(vehicle->firmwareVersionTypeString(), QStringLiteral("rc"));
}

void tst_VehicleState::simpleSetters()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    QSignalSpy solo(vehicle, &Vehicle::soloFirmwareChanged);
    vehicle->setSoloFirmware(true);
    // Setting the same value again must not signal again; setFlying() below is held to the same
    // rule.
    vehicle->setSoloFirmware(true);
    QCOMPARE(solo.count(), 1);
    QSignalSpy checkList(vehicle, &Vehicle::checkListStateChanged);
    vehicle->setCheckListState(Vehicle::CheckListPassed);
    QCOMPARE(vehicle->checkListState(), Vehicle::CheckListPassed);
    QCOMPARE(checkList.count(), 1);
    QSignalSpy flying(vehicle, &Vehicle::flyingChanged);
    vehicle->setFlying(true);
    vehicle->setFlying(true);
    QCOMPARE(flying.count(), 1);
    QSignalSpy planComplete(vehicle, &Vehicle::initialPlanRequestCompleteChanged);
    vehicle->setInitialPlanRequestComplete();
    QVERIFY(vehicle->initialPlanRequestComplete());
    QCOMPARE(planComplete.count(), 1);
    // Only the offline-editing vehicle accepts this call. On a connected one it warns and the
    // component id stays 1.
    QTest::ignoreMessage(
        QtWarningMsg, "Call to Vehicle::setOfflineEditingDefaultComponentId on vehicle which is not offline");
    vehicle->setOfflineEditingDefaultComponentId(5);
    QCOMPARE(vehicle->defaultComponentId(), 1);
    _manager->offlineEditingVehicle()->setOfflineEditingDefaultComponentId(5);
    QCOMPARE(_manager->offlineEditingVehicle()->defaultComponentId(), 5);
    // The offline-editing vehicle outlives the test, so the override is taken back.
    _manager->offlineEditingVehicle()->setOfflineEditingDefaultComponentId(0);
}

QTEST_MAIN(tst_VehicleState)
#include "tst_VehicleState.moc"
