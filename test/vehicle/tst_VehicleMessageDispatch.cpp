// The vehicle's message dispatch and telemetry handlers against scripted vehicles over UDP: the
// system filter, the telemetry radio's RADIO_STATUS and its link rule, sequence gaps, PING replies
// on the incoming link, log streaming acknowledged before it is handed on, fence-breach
// announcements timed per vehicle, and the state the other handlers keep.

#include "Fact.h"
#include "FirmwarePlugin.h"
#include "KVXQGeoCoordinate.h"
#include "LinkConfiguration.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "VehicleMessageDispatch.h"
#include "VehicleTelemetryHandlers.h"
#include "VehicleTestFixture.h"
#include "msgs/attitude.h"
#include "msgs/battery_status.h"
#include "msgs/extended_sys_state.h"
#include "msgs/fence_status.h"
#include "msgs/global_position_int.h"
#include "msgs/gps_raw_int.h"
#include "msgs/heartbeat.h"
#include "msgs/high_latency2.h"
#include "msgs/home_position.h"
#include "msgs/logging_ack.h"
#include "msgs/logging_data.h"
#include "msgs/logging_data_acked.h"
#include "msgs/message_interval.h"
#include "msgs/orbit_execution_status.h"
#include "msgs/camera_feedback.h"
#include "msgs/camera_image_captured.h"
#include "msgs/ping.h"
#include "msgs/radio_status.h"
#include "msgs/rc_channels.h"
#include "msgs/serial_control.h"
#include "msgs/system_time.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>

namespace {

// ATTITUDE stands in wherever a test needs some message and its content does not matter.
constexpr uint32_t attitudeId = 30;
// SYSTEM_TIME marks the end of a wait: once it has arrived, what was sent before it on the same
// link has been handled.
constexpr uint32_t systemTimeId = 2;

// The sender ids go into the packed message as given, whatever ids the sending TestVehicle has, so
// that one test vehicle can speak for another system or component. The payload is all zero but for
// the time of 1 ms.
mavlink_message_t attitudeFrom(uint8_t systemId, uint8_t componentId)
{
    mavlink_message_t message {};
    mavlink_pack_attitude(systemId, componentId, TestVehicle::packChannel, &message, 1, 0, 0, 0, 0, 0, 0);
    return message;
}

// The transmit buffer is fixed at 50 and the count of corrected packets at 3; radioStatusValues
// checks both numbers, so a change here must be made there too.
mavlink_message_t radioStatusFrom(uint8_t systemId, uint8_t componentId, uint8_t rssi, uint8_t remrssi,
    uint8_t noise = 0, uint8_t remnoise = 0, uint16_t rxerrors = 0)
{
    mavlink_message_t message {};
    mavlink_pack_radio_status(systemId, componentId, TestVehicle::packChannel, &message, rssi, remrssi, uint8_t(50),
        noise, remnoise, rxerrors, uint16_t(3));
    return message;
}

} // namespace

// Each test builds its own TestVehicle, then its Links, and gets the Vehicle from _connect. The
// order of those two locals matters: the links are destroyed before the scripted vehicle they lead
// to. Manager and speech recorder are shared by all tests, so init and cleanup see to it that
// nothing of one test or data row reaches the next.
class tst_VehicleMessageDispatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void systemFilter_data();
    void systemFilter();
    void radioStatusValues_data();
    void radioStatusValues();
    void radioStatusOfOtherLinkDropped();
    void sequenceGaps_data();
    void sequenceGaps();
    void pingAnsweredOnIncomingLink();
    void loggingDataAcked_data();
    void loggingDataAcked();
    void fenceBreachTimedPerVehicle();
    void fenceBreachMustLast();
    void hookedHandlers();
    void heartbeatArmsAndAnnounces();
    void positionFromGpsUntilGlobalPosition();
    void landedState_data();
    void landedState();
    void orbitStatus_data();
    void orbitStatus();
    void cameraTriggerPoints();
    void batteryWarnings();
    void highLatency2();
    void messageIntervalsAndHome();
    void rcChannels();
    void serialControlCountChecked();

private:
    // Starts the scripted vehicle, connects a link to it and returns the Vehicle that its first
    // HEARTBEAT brings about. The result is null when the start fails or no vehicle appears within
    // two seconds, so callers check it with QVERIFY. The manager owns the bookkeeping of the
    // vehicle; the caller holds a plain pointer that is good only while the links are up.
    Vehicle* _connect(TestVehicle& testVehicle, VehicleTest::Links& links, const QString& name = QString());
    // Sends the message, then one SYSTEM_TIME of the vehicle's own, and waits until that arrives:
    // whatever the message did has been done by then.
    bool _sendAndSettle(TestVehicle& testVehicle, Vehicle* vehicle, const mavlink_message_t& message);
    // Returns a copy, so a comparison is not disturbed by text spoken later.
    QStringList _spoken() const { return _speech->said; }

    MultiVehicleManager* _manager = nullptr;
    // Set once for the process and emptied before each test; what it holds is the list of texts in
    // the order they were spoken.
    RecordingSpeechEngine* _speech = nullptr;
    // Made anew for each test function and data row, and released in cleanup once the vehicles are
    // gone.
    std::unique_ptr<VehicleTestBackend> _backend;
};

void tst_VehicleMessageDispatch::initTestCase()
{
    _speech = VehicleTest::initProcess(QStringLiteral("TalvenkoMessageDispatchTest"));
    _manager = MultiVehicleManager::instance();
    // With the ground station's own heartbeat off, the frames a scripted vehicle receives are
    // those the tested handlers cause.
    _manager->setGcsHeartBeatEnabled(false);
}

void tst_VehicleMessageDispatch::init()
{
    // The pattern matches any warning with at least one character, which turns each unexpected
    // warning into a failure. Qt Test drops the setting after each test function, hence the call
    // here and not in initTestCase. A test that provokes a warning announces it with
    // ignoreMessage, which takes precedence.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _backend = std::make_unique<VehicleTestBackend>();
    // Connecting and disconnecting vehicles can leave text behind in the shared recorder.
    _speech->said.clear();
}

void tst_VehicleMessageDispatch::cleanup()
{
    // By now the test function has returned and its Links are destroyed, so a vehicle still
    // counted here has outlived its link. A failed comparison returns at once and skips the reset
    // below; init then replaces the backend anyway.
    QCOMPARE(_manager->vehicleCount(), 0);
    _backend.reset();
}

Vehicle* tst_VehicleMessageDispatch::_connect(TestVehicle& testVehicle, VehicleTest::Links& links, const QString& name)
{
    if (!testVehicle.start()) {
        return nullptr;
    }
    // Without a name the link is called after the system id, such as "Link 1" for system 1, so two
    // vehicles in one test get different link names. radioStatusOfOtherLinkDropped relies on this
    // name.
    links.connect(testVehicle, name.isEmpty() ? QStringLiteral("Link %1").arg(testVehicle.systemId()) : name);
    // The spy has to exist before the HEARTBEAT goes out, or the signal could be missed.
    QSignalSpy added(_manager, &MultiVehicleManager::vehicleAdded);
    testVehicle.sendHeartbeat();
    if (!added.wait(2000)) {
        return nullptr;
    }
    // Frames sent to the vehicle while it was being connected are forgotten, so a test's
    // receivedCount starts from zero.
    testVehicle.clearReceived();
    return added.first().first().value<Vehicle*>();
}

bool tst_VehicleMessageDispatch::_sendAndSettle(
    TestVehicle& testVehicle, Vehicle* vehicle, const mavlink_message_t& message)
{
    return VehicleTest::sendAndSettle(testVehicle, vehicle, message);
}

void tst_VehicleMessageDispatch::systemFilter_data()
{
    QTest::addColumn<int>("systemId");
    QTest::addColumn<bool>("radioStatus");
    QTest::addColumn<bool>("passes");
    QTest::newRow("own system") << 1 << false << true;
    // System id 0 names no particular system and is let through like the vehicle's own.
    QTest::newRow("system 0") << 0 << false << true;
    QTest::newRow("another system") << 7 << false << false;
    // Only the kind of message makes the difference to the row above: system 51 is as foreign to
    // vehicle 1 as system 7 is, but a radio reports under its own id about the link it carries.
    QTest::newRow("RADIO_STATUS of another system on the vehicle's link") << 51 << true << true;
}

void tst_VehicleMessageDispatch::systemFilter()
{
    QFETCH(int, systemId);
    QFETCH(bool, radioStatus);
    QFETCH(bool, passes);

    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    QSignalSpy received(vehicle, &Vehicle::mavlinkMessageReceived);
    // 109 is the message id of RADIO_STATUS.
    const uint32_t msgid = radioStatus ? 109u : attitudeId;
    const mavlink_message_t message
        = radioStatus ? radioStatusFrom(uint8_t(systemId), 68, 100, 100) : attitudeFrom(uint8_t(systemId), 1);
    // Connecting has already counted messages, so only the difference is compared. A message that
    // passes makes it 2 together with the SYSTEM_TIME; a filtered one is not counted and leaves 1.
    const uint counted = vehicle->messagesReceived();
    QVERIFY(_sendAndSettle(testVehicle, vehicle, message));
    int seen = 0;
    // The settling SYSTEM_TIME is re-emitted too, so the signals are sorted by message id and not
    // merely counted.
    for (const QList<QVariant>& arguments : received) {
        seen += arguments.first().value<mavlink_message_t>().msgid == msgid ? 1 : 0;
    }
    QCOMPARE(seen, passes ? 1 : 0);
    // The SYSTEM_TIME is counted as well.
    QCOMPARE(vehicle->messagesReceived(), counted + (passes ? 2u : 1u));
}

void tst_VehicleMessageDispatch::radioStatusValues_data()
{
    QTest::addColumn<int>("systemId");
    QTest::addColumn<int>("componentId");
    QTest::addColumn<int>("rssi");
    QTest::addColumn<int>("remrssi");
    QTest::addColumn<int>("localRssi");
    QTest::addColumn<int>("remoteRssi");
    // round(rssi / 1.9 - 127), limited to -120 … 0.
    QTest::newRow("SiK radio, limited at both ends") << 51 << 68 << 254 << 0 << 0 << -120;
    // 100 / 1.9 - 127 = -74.4, rounded to -74; 190 / 1.9 - 127 is exactly -27.
    QTest::newRow("SiK radio, rounded") << 51 << 68 << 100 << 190 << -74 << -27;
    // 133 / 1.9 - 127 is exactly -57; 1 / 1.9 - 127 = -126.5 lies below the lower limit and
    // becomes -120.
    QTest::newRow("SiK radio, exact and limited") << 51 << 68 << 133 << 1 << -57 << -120;
    // Other radios send the value as a signed byte: 200 reads as 200 - 256 = -56, while 30 is
    // below 128 and stays as it is.
    QTest::newRow("other radio, signed values") << 1 << 1 << 200 << 30 << -56 << 30;
    // The conversion for SiK radios needs system 51 and component 68 together. With component 1
    // the bytes are read as signed, 200 as -56 and 100 as 100.
    QTest::newRow("system 51 of another component") << 51 << 1 << 200 << 100 << -56 << 100;
}

void tst_VehicleMessageDispatch::radioStatusValues()
{
    QFETCH(int, systemId);
    QFETCH(int, componentId);
    QFETCH(int, rssi);
    QFETCH(int, remrssi);
    QFETCH(int, localRssi);
    QFETCH(int, remoteRssi);

    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    // Created after the connection, when the RSSI still has its starting value of 0.
    QSignalSpy lrssi(vehicle, &Vehicle::telemetryLRSSIChanged);
    QVERIFY(_sendAndSettle(testVehicle, vehicle,
        radioStatusFrom(uint8_t(systemId), uint8_t(componentId), uint8_t(rssi), uint8_t(remrssi), uint8_t(250),
            uint8_t(20), uint16_t(7))));
    QCOMPARE(vehicle->telemetryLRSSI(), localRssi);
    QCOMPARE(vehicle->telemetryRRSSI(), remoteRssi);
    // Noise is read as a signed byte for both kinds of radio, so 250 gives -6 in each row. The
    // RSSI formula would have turned it into 0.
    QCOMPARE(vehicle->telemetryLNoise(), -6);
    QCOMPARE(vehicle->telemetryRNoise(), 20);
    QCOMPARE(vehicle->telemetryRXErrors(), 7u);
    QCOMPARE(vehicle->telemetryFixed(), 3u);
    QCOMPARE(vehicle->telemetryTXBuffer(), 50u);
    // The signal tells of a change and not of a report: the first row ends at 0, the value it
    // started from, and so raises none.
    QCOMPARE(lrssi.count(), localRssi != 0 ? 1 : 0);
    // The same report again changes nothing.
    QVERIFY(_sendAndSettle(testVehicle, vehicle,
        radioStatusFrom(uint8_t(systemId), uint8_t(componentId), uint8_t(rssi), uint8_t(remrssi), uint8_t(250),
            uint8_t(20), uint16_t(7))));
    QCOMPARE(lrssi.count(), localRssi != 0 ? 1 : 0);
}

void tst_VehicleMessageDispatch::radioStatusOfOtherLinkDropped()
{
    TestVehicle testVehicle;
    TestVehicle radio; // a SiK radio on a link that is not the vehicle's
    radio.setSystemId(51);
    radio.setComponentId(68);
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    // The radio gets its own link, on which vehicle 1 has never been heard; that is the difference
    // to the passing row in systemFilter.
    QVERIFY(radio.start());
    links.connect(radio, QStringLiteral("Radio"));
    // The protocol's own listeners run after the vehicle's slot, which was connected first.
    QSignalSpy parsed(MAVLinkProtocol::instance(), &MAVLinkProtocol::messageReceived);
    // Settling through the vehicle would say nothing here, since its SYSTEM_TIME travels on
    // another link. The wait is for the protocol to have parsed the report.
    radio.sendMessage(radioStatusFrom(51, 68, 100, 100));
    QVERIFY(parsed.wait(2000));
    // Had the report been accepted, the value would be -74, as in the rounded row of
    // radioStatusValues.
    QCOMPARE(vehicle->telemetryLRSSI(), 0);
    // The report must not make the radio's link one of the vehicle's links either.
    QCOMPARE(vehicle->vehicleLinkManager()->linkNames(), QStringList({ QStringLiteral("Link 1") }));
}

void tst_VehicleMessageDispatch::sequenceGaps_data()
{
    QTest::addColumn<int>("expectedSequence");
    QTest::addColumn<int>("nextSequence");
    QTest::addColumn<int>("componentId");
    QTest::addColumn<uint>("lost");
    QTest::newRow("in order") << 12 << 12 << 1 << 0u;
    // 12, 13, 14 and 15 are missing, which makes 4.
    QTest::newRow("gap") << 12 << 16 << 1 << 4u;
    // 255, 0 and 1 are missing. In 8-bit arithmetic 2 - 255 is 3, so the wrap needs no case of its
    // own.
    QTest::newRow("gap across the wrap") << 255 << 2 << 1 << 3u;
    // Components number their messages independently, so 40 from component 2 says nothing about
    // the autopilot's next number, 12.
    QTest::newRow("other component not checked") << 12 << 40 << 2 << 0u;
}

void tst_VehicleMessageDispatch::sequenceGaps()
{
    QFETCH(int, expectedSequence);
    QFETCH(int, nextSequence);
    QFETCH(int, componentId);
    QFETCH(uint, lost);

    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    // A HEARTBEAT and the SYSTEM_TIME after it: the autopilot's next sequence is known from here.
    testVehicle.setNextSequence(uint8_t(expectedSequence - 2));
    // The two messages use up expectedSequence - 2 and - 1: for 12 they carry 10 and 11, for 255
    // they carry 253 and 254, and the next one expected is expectedSequence.
    QVERIFY(_sendAndSettle(testVehicle, vehicle, [] {
        mavlink_message_t message {};
        mavlink_pack_heartbeat(1, 1, TestVehicle::packChannel, &message, 2, 12, 0, 0, 4, 3);
        return message;
    }()));
    // Read only now, because the jump to the starting sequence above may itself have been counted
    // as a loss. The spy is created after it for the same reason.
    const uint before = vehicle->messagesLost();
    QSignalSpy lostChanged(vehicle, &Vehicle::messagesLostChanged);
    testVehicle.setNextSequence(uint8_t(nextSequence));
    // This is the message that shows the gap; in the gap row it carries 16 where 12 was expected.
    testVehicle.sendMessage(attitudeFrom(1, uint8_t(componentId)));
    // The settling message follows in order for the autopilot.
    testVehicle.setNextSequence(uint8_t(componentId == 1 ? nextSequence + 1 : expectedSequence));
    // After component 2 has spoken, the autopilot goes on at 12 as if nothing had happened. A
    // handler that had taken over the foreign 40 would report a loss here.
    QVERIFY(_sendAndSettle(testVehicle, vehicle, attitudeFrom(1, 1)));
    QCOMPARE(vehicle->messagesLost() - before, lost);
    // However many messages a gap holds, it is signalled once, and messages in order raise no
    // signal.
    QCOMPARE(lostChanged.count(), lost ? 1 : 0);
}

void tst_VehicleMessageDispatch::pingAnsweredOnIncomingLink()
{
    TestVehicle testVehicle;
    TestVehicle companion; // the same system on a second link
    // The same system id makes the second link one of vehicle 1's; the other component id lets the
    // reply's target be told from the autopilot's.
    companion.setComponentId(191);
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links, QStringLiteral("Primary"));
    QVERIFY(vehicle);
    QVERIFY(companion.start());
    links.connect(companion, QStringLiteral("Second"));

    // Target system and component 0 make this PING a request to whoever hears it.
    companion.send(mavlink_pack_ping, uint64_t(123456789), uint32_t(42), uint8_t(0), uint8_t(0));
    // 4 is the message id of PING.
    QTRY_COMPARE_WITH_TIMEOUT(companion.receivedCount(4), 1, 2000);
    mavlink_ping_t reply {};
    mavlink_decode_ping(&companion.receivedOf(4).first().message, &reply);
    // Time and sequence come back unchanged, since the sender uses them to match the reply to its
    // request.
    QCOMPARE(reply.time_usec, uint64_t(123456789));
    QCOMPARE(reply.seq, uint32_t(42));
    // The reply is addressed to the sender of the request, 1/191, and not to the autopilot at 1/1.
    QCOMPARE(reply.target_system, uint8_t(1));
    QCOMPARE(reply.target_component, uint8_t(191));
    QCOMPARE(companion.receivedOf(4).first().message.compid, uint8_t(MAVLinkProtocol::componentId()));
    // Answering on the second link must not make it the primary one.
    QCOMPARE(vehicle->vehicleLinkManager()->primaryLink()->linkConfiguration()->name(), QStringLiteral("Primary"));

    // A reply addressed to someone is no request; nothing goes on the primary link either.
    companion.send(mavlink_pack_ping, uint64_t(1), uint32_t(43), uint8_t(255), uint8_t(190));
    // This settles the first link only. The companion's PING comes over the other one, so the wait
    // of 200 ms below gives a wrong reply time to show up.
    QVERIFY(_sendAndSettle(testVehicle, vehicle, attitudeFrom(1, 1)));
    QVERIFY(!QTest::qWaitFor([&] { return companion.receivedCount(4) > 1; }, 200));
    // Covers both requests: neither had anything sent on the primary link.
    QCOMPARE(testVehicle.receivedCount(4), 0);
}

void tst_VehicleMessageDispatch::loggingDataAcked_data()
{
    QTest::addColumn<bool>("acked");
    QTest::addColumn<int>("length");
    QTest::newRow("LOGGING_DATA_ACKED") << true << 12;
    QTest::newRow("LOGGING_DATA") << false << 12;
    // The data field of both messages has room for 249 bytes, so 250 is the smallest length that
    // is not possible.
    QTest::newRow("LOGGING_DATA_ACKED, length too large") << true << 250;
    QTest::newRow("LOGGING_DATA, length too large") << false << 250;
}

void tst_VehicleMessageDispatch::loggingDataAcked()
{
    QFETCH(bool, acked);
    QFETCH(int, length);

    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    // Whatever the receiver of the data sends goes on the same link after anything the vehicle
    // sent before handing the data on: the order on the wire shows the order in the vehicle.
    QStringList events;
    QByteArray handedOn;
    connect(vehicle, &Vehicle::mavlinkLogData, this,
        [&](Vehicle*, uint8_t, uint8_t, uint16_t sequence, uint8_t firstMessage, QByteArray data, bool ackedData) {
            events << QStringLiteral("data %1 %2 %3").arg(sequence).arg(firstMessage).arg(ackedData);
            handedOn = data;
            // The request stands for whatever a receiver may send. It puts message 66 on the wire,
            // which has to come after the acknowledgement, message 268.
            vehicle->requestDataStream(1, 1, false);
        });
    // Each byte has its own value from 1 to 249, so data copied from a wrong offset would not
    // compare equal.
    uint8_t data[249];
    for (int i = 0; i < 249; ++i) {
        data[i] = uint8_t(i + 1);
    }
    const bool valid = length <= 249;
    if (!valid) {
        // Must be announced before the message is sent, because init makes unexpected warnings
        // fail the test. It also works the other way: an announced warning that never comes is a
        // failure.
        QTest::ignoreMessage(QtWarningMsg,
            qPrintable(QStringLiteral("%1 %2")
                           .arg(acked ? QStringLiteral("Invalid length for LOGGING_DATA_ACKED, discarding.")
                                      : QStringLiteral("Invalid length for LOGGING_DATA, discarding."))
                           .arg(length)));
    }
    if (acked) {
        testVehicle.send(mavlink_pack_logging_data_acked, uint8_t(255), uint8_t(190), uint16_t(4321), uint8_t(length),
            uint8_t(5), data);
    } else {
        testVehicle.send(
            mavlink_pack_logging_data, uint8_t(255), uint8_t(190), uint16_t(4321), uint8_t(length), uint8_t(5), data);
    }
    // Sent last on the same link, so its arrival means that the logging message has been dealt
    // with, whether handed on or discarded.
    testVehicle.send(mavlink_pack_system_time, uint64_t(1), uint32_t(2));
    QSignalSpy received(vehicle, &Vehicle::mavlinkMessageReceived);
    QTRY_VERIFY_WITH_TIMEOUT(
        !received.isEmpty() && received.last().first().value<mavlink_message_t>().msgid == systemTimeId, 2000);

    // In the order of the rows the wire shows 268 then 66, 66 alone, 268 alone, and nothing. The
    // third case matters: data with a bad length is acknowledged though it is discarded.
    QList<uint32_t> expectedOnWire;
    if (acked) {
        expectedOnWire << 268;
    }
    if (valid) {
        expectedOnWire << 66;
        QCOMPARE(events, QStringList({ QStringLiteral("data 4321 5 %1").arg(acked) }));
        // Only the first 12 bytes are handed on and not the whole field of 249.
        QCOMPARE(handedOn, QByteArray(reinterpret_cast<const char*>(data), length));
    } else {
        QVERIFY(events.isEmpty());
    }
    // Keeps the order of arrival and passes over frames that have nothing to do with this test.
    const auto onWire = [&testVehicle] {
        QList<uint32_t> ids;
        for (const TestVehicle::Frame& frame : testVehicle.received()) {
            if (frame.message.msgid == 268 || frame.message.msgid == 66) {
                ids << frame.message.msgid;
            }
        }
        return ids;
    };
    QTRY_COMPARE_WITH_TIMEOUT(onWire(), expectedOnWire, 2000);
    // The comparison above ends as soon as the lists agree; this wait catches a second
    // acknowledgement or request that comes late.
    QVERIFY(!QTest::qWaitFor([&] { return onWire().count() > expectedOnWire.count(); }, 100));
    if (acked) {
        mavlink_logging_ack_t ack {};
        mavlink_decode_logging_ack(&testVehicle.receivedOf(268).first().message, &ack);
        // The acknowledgement names the sequence of the data and goes back to the component that
        // sent it, 1/1.
        QCOMPARE(ack.sequence, uint16_t(4321));
        QCOMPARE(ack.target_system, uint8_t(1));
        QCOMPARE(ack.target_component, uint8_t(1));
    }
}

void tst_VehicleMessageDispatch::fenceBreachTimedPerVehicle()
{
    TestVehicle first;
    TestVehicle second;
    second.setSystemId(2);
    VehicleTest::Links links;
    Vehicle* const firstVehicle = _connect(first, links);
    Vehicle* const secondVehicle = _connect(second, links);
    QVERIFY(firstVehicle && secondVehicle);
    // Short enough to be waited for in a test, long enough for a message to settle well within it.
    constexpr int spacingMs = 300;
    firstVehicle->telemetryHandlers()->setFenceAnnouncementSpacingMs(spacingMs);
    secondVehicle->telemetryHandlers()->setFenceAnnouncementSpacingMs(spacingMs);
    // Connecting the vehicles may have been announced.
    _speech->said.clear();

    // The first vehicle's routine reports do not hold back the second one's breach.
    QVERIFY(_sendAndSettle(first, firstVehicle, [] {
        mavlink_message_t message {};
        mavlink_pack_fence_status(1, 1, TestVehicle::packChannel, &message, 0, 0, 0, 0, 0);
        return message;
    }()));
    // The arguments are breach status 1, breach count 1 and breach type 3, the boundary. No
    // earlier report of this vehicle exists, so the breach is spoken at once.
    second.send(mavlink_pack_fence_status, uint8_t(1), uint16_t(1), uint8_t(3), uint32_t(0), uint8_t(0));
    // With two vehicles connected the text names the one concerned; fenceBreachMustLast shows it
    // without the name.
    QTRY_COMPARE_WITH_TIMEOUT(_spoken(), QStringList({ QStringLiteral("vehicle 2 boundary fence breached") }), 2000);

    // Repeats within the spacing are quiet; after it the breach is announced again.
    QElapsedTimer clock;
    clock.start();
    // The type has changed from boundary to maximum altitude, yet the report stays quiet: the
    // spacing holds for the vehicle and not for each type.
    second.send(mavlink_pack_fence_status, uint8_t(1), uint16_t(1), uint8_t(2), uint32_t(0), uint8_t(0));
    // The settling message comes from system 2, since the second vehicle would filter out one of
    // system 1.
    QVERIFY(_sendAndSettle(second, secondVehicle, attitudeFrom(2, 1)));
    QCOMPARE(_spoken().count(), 1);
    // An announcement is made only when a report comes in, so the report is sent again on each
    // poll until the spacing has passed.
    QVERIFY(QTest::qWaitFor(
        [&] {
            second.send(mavlink_pack_fence_status, uint8_t(1), uint16_t(1), uint8_t(2), uint32_t(0), uint8_t(0));
            return _spoken().count() == 2;
        },
        2000));
    // The clock was started a little after the announcement it measures from, as the wait notices
    // the text only when it polls; 50 ms allow for that.
    QVERIFY(clock.elapsed() >= spacingMs - 50);
    QCOMPARE(_spoken().last(), QStringLiteral("vehicle 2 maximum altitude fence breached"));
}

void tst_VehicleMessageDispatch::fenceBreachMustLast()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    constexpr int spacingMs = 300;
    vehicle->telemetryHandlers()->setFenceAnnouncementSpacingMs(spacingMs);
    // A report without a breach starts the time that the breach has to outlast. Without it the
    // first breach would be spoken at once, as in fenceBreachTimedPerVehicle.
    testVehicle.send(mavlink_pack_fence_status, uint8_t(0), uint16_t(0), uint8_t(0), uint32_t(0), uint8_t(0));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(QTest::qWaitFor(
        [&] {
            // Breach type 1 is the minimum altitude.
            testVehicle.send(mavlink_pack_fence_status, uint8_t(1), uint16_t(1), uint8_t(1), uint32_t(0), uint8_t(0));
            return !_spoken().isEmpty();
        },
        2000));
    // Only once it has lasted beyond the spacing since the last report without a breach.
    QVERIFY2(clock.elapsed() >= spacingMs - 50, qPrintable(QString::number(clock.elapsed())));
    // One entry shows that none of the repeated reports was spoken before the time was up.
    QCOMPARE(_spoken(), QStringList({ QStringLiteral("minimum altitude fence breached") }));
}

void tst_VehicleMessageDispatch::hookedHandlers()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    QStringList calls;
    // Held by pointer so that it can be destroyed in the middle of the test while the other
    // context lives on.
    auto context = std::make_unique<QObject>();
    QObject other;
    // The two handlers are registered in the two forms that addHandler takes, without the link and
    // with it.
    vehicle->messageDispatch()->addHandler(attitudeId, context.get(),
        VehicleMessageDispatch::MessageHandler([&](const mavlink_message_t&) { calls << QStringLiteral("first"); }));
    vehicle->messageDispatch()->addHandler(
        attitudeId, &other, VehicleMessageDispatch::Handler([&](const mavlink_message_t& message, LinkInterface* link) {
            // Inside the lambda a failed QCOMPARE leaves only the lambda. The call is then not
            // recorded, but the failure still counts for the test.
            QCOMPARE(message.msgid, attitudeId);
            QCOMPARE(link, vehicle->vehicleLinkManager()->primaryLink().get());
            calls << QStringLiteral("second");
        }));
    connect(vehicle, &Vehicle::mavlinkMessageReceived, this, [&](const mavlink_message_t& message) {
        if (message.msgid == attitudeId) {
            calls << QStringLiteral("re-emitted");
        }
    });
    QVERIFY(_sendAndSettle(testVehicle, vehicle, attitudeFrom(1, 1)));
    // Handlers run in the order they were added, and the signal for outside listeners comes after
    // them, so a listener sees the state the handlers have left.
    QCOMPARE(calls, QStringList({ QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("re-emitted") }));
    // A handler goes with its context.
    context.reset();
    calls.clear();
    QVERIFY(_sendAndSettle(testVehicle, vehicle, attitudeFrom(1, 1)));
    // The remaining handler is called as before, and the re-emission does not depend on the one
    // that went.
    QCOMPARE(calls, QStringList({ QStringLiteral("second"), QStringLiteral("re-emitted") }));
}

void tst_VehicleMessageDispatch::heartbeatArmsAndAnnounces()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    QSignalSpy armed(vehicle, &Vehicle::armedChanged);
    QSignalSpy modes(vehicle, &Vehicle::flightModeChanged);
    // Set before arming, because the armed position is taken from the coordinate at that moment.
    vehicle->setCoordinate(QGeoCoordinate(47.1, 8.2, 400));
    // Heartbeats of other components change nothing.
    QVERIFY(_sendAndSettle(testVehicle, vehicle, [] {
        mavlink_message_t message {};
        mavlink_pack_heartbeat(1, 100, TestVehicle::packChannel, &message, 30, 8, 128 | 1, 7, 4, 3);
        return message;
    }()));
    QCOMPARE(armed.count(), 0);
    // 128 is the armed bit and 1 says that the custom mode is in use, together 129.
    testVehicle.setMode(128 | 1, 5);
    testVehicle.sendHeartbeat();
    QTRY_COMPARE_WITH_TIMEOUT(armed.count(), 1, 2000);
    QVERIFY(vehicle->armed());
    QCOMPARE(vehicle->baseMode(), uint8_t(129));
    QCOMPARE(vehicle->customMode(), uint32_t(5));
    // Base mode and custom mode change in the same HEARTBEAT, which makes one change of the flight
    // mode.
    QCOMPARE(modes.count(), 1);
    QCOMPARE(vehicle->armedPosition(), QGeoCoordinate(47.1, 8.2, 400));
    QTRY_VERIFY(_spoken().contains(QStringLiteral(" armed")));
}

void tst_VehicleMessageDispatch::positionFromGpsUntilGlobalPosition()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    // Latitude and longitude are in units of 1e-7 degrees and the altitude is in millimetres:
    // 470000000 is 47.0 degrees and 500000 is 500 m.
    const auto gps = [](uint8_t fixType, int32_t lat) {
        mavlink_message_t message {};
        mavlink_pack_gps_raw_int(1, 1, TestVehicle::packChannel, &message, 0, fixType, lat, 80000000, 500000, 0, 0, 0,
            0, 8, 0, 0, 0, 0, 0, 0);
        return message;
    };
    // The altitude above sea level is fixed at 420 m and the relative one at 20 m, so that the
    // source of a value can be told from GPS with its 500 m.
    const auto globalPosition = [](int32_t lat, int32_t lon) {
        mavlink_message_t message {};
        mavlink_pack_global_position_int(
            1, 1, TestVehicle::packChannel, &message, 0, lat, lon, 420000, 20000, 0, 0, 0, 0);
        return message;
    };
    // Fix type 2 is a 2D fix and is not enough for a coordinate; type 3 below is.
    QVERIFY(_sendAndSettle(testVehicle, vehicle, gps(2, 470000000)));
    QVERIFY(!vehicle->coordinate().isValid());
    // Without a 3D fix the altitude is not taken either.
    QCOMPARE(vehicle->altitudeAMSL()->rawValue().toDouble(), 0.0);
    QVERIFY(_sendAndSettle(testVehicle, vehicle, gps(3, 470000000)));
    QCOMPARE(vehicle->altitudeAMSL()->rawValue().toDouble(), 500.0);
    QCOMPARE(vehicle->coordinate(), QGeoCoordinate(47.0, 8.0, 500.0));
    // A position estimate without a position leaves the coordinate alone and GPS still moves it.
    QVERIFY(_sendAndSettle(testVehicle, vehicle, globalPosition(0, 0)));
    // The altitudes of the message are used even when latitude and longitude are both 0.
    QCOMPARE(vehicle->altitudeRelative()->rawValue().toDouble(), 20.0);
    QVERIFY(_sendAndSettle(testVehicle, vehicle, gps(3, 471000000)));
    QCOMPARE(vehicle->coordinate().latitude(), 47.1);
    QVERIFY(_sendAndSettle(testVehicle, vehicle, globalPosition(472000000, 81000000)));
    QCOMPARE(vehicle->coordinate(), QGeoCoordinate(47.2, 8.1, 420.0));
    // From the first usable GLOBAL_POSITION_INT on, GPS no longer moves the vehicle: 47.3 is
    // ignored and 47.2 stays.
    QVERIFY(_sendAndSettle(testVehicle, vehicle, gps(3, 473000000)));
    QCOMPARE(vehicle->coordinate(), QGeoCoordinate(47.2, 8.1, 420.0));
}

void tst_VehicleMessageDispatch::landedState_data()
{
    QTest::addColumn<bool>("armed");
    QTest::addColumn<int>("landedState");
    QTest::addColumn<bool>("flying");
    QTest::addColumn<bool>("landing");
    QTest::newRow("in air") << true << 2 << true << false;
    // Landing still counts as flying, so both flags are set.
    QTest::newRow("landing while armed") << true << 4 << true << true;
    // The same landed state without arming sets only the flying flag.
    QTest::newRow("landing while disarmed") << false << 4 << true << false;
    QTest::newRow("on ground") << true << 1 << false << false;
    QTest::newRow("undefined") << true << 0 << false << false;
}

void tst_VehicleMessageDispatch::landedState()
{
    QFETCH(bool, armed);
    QFETCH(int, landedState);
    QFETCH(bool, flying);
    QFETCH(bool, landing);

    TestVehicle testVehicle;
    testVehicle.setVehicleType(22); // MAV_TYPE_VTOL_FIXEDROTOR
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    // Set directly, so the result depends on the landed state alone and not on another HEARTBEAT.
    vehicle->setArmedState(armed);
    const auto state = [](uint8_t vtolState, uint8_t landed) {
        mavlink_message_t message {};
        mavlink_pack_extended_sys_state(1, 1, TestVehicle::packChannel, &message, vtolState, landed);
        return message;
    };
    // VTOL state 4 is fixed-wing flight, which holds whatever the landed state is; state 3 further
    // down is multicopter flight.
    QVERIFY(_sendAndSettle(testVehicle, vehicle, state(4, uint8_t(landedState))));
    QCOMPARE(vehicle->flying(), flying);
    QCOMPARE(vehicle->landing(), landing);
    QVERIFY(vehicle->vtolInFwdFlight());
    // Only the row that lands while armed gets here.
    if (landing) {
        // Back in the air, an armed vehicle is no longer landing.
        QVERIFY(_sendAndSettle(testVehicle, vehicle, state(3, 2)));
        QVERIFY(!vehicle->landing());
        QVERIFY(!vehicle->vtolInFwdFlight());
    }
}

void tst_VehicleMessageDispatch::cameraTriggerPoints()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    QmlObjectListModel* const points = vehicle->cameraTriggerPoints();
    QVERIFY(points);
    QCOMPARE(points->count(), 0);
    QVERIFY(!vehicle->staticCameraList().isEmpty());

    // Every feedback counts; a captured image only when the capture succeeded.
    mavlink_message_t message {};
    // This message carries its altitude as a float in metres, while CAMERA_IMAGE_CAPTURED below
    // uses integer millimetres, so 498250 is 498.25 m.
    mavlink_pack_camera_feedback(1, 1, TestVehicle::packChannel, &message, 0, 1, 0, 0, 473977000, 85456000, 512.5f,
        30.0f, 0, 0, 0, 0, 0, 0);
    QVERIFY(_sendAndSettle(testVehicle, vehicle, message));
    // The latitude differs from call to call, so a point in the list can be traced to its message.
    const auto capture = [](int8_t result, int32_t lat) {
        mavlink_message_t captured {};
        const float q[4] = { 1, 0, 0, 0 };
        mavlink_pack_camera_image_captured(1, 100, TestVehicle::packChannel, &captured, 0, 0, 0, lat, 85457000,
            498250, 30000, q, 1, result, "");
        return captured;
    };
    // Result 0 is a failed capture and 1 a successful one.
    QVERIFY(_sendAndSettle(testVehicle, vehicle, capture(0, 473978000)));
    QVERIFY(_sendAndSettle(testVehicle, vehicle, capture(1, 473979000)));

    // Three messages make two points; the latitude 47.3979 of the second shows that the failed
    // capture at 47.3978 is the one left out.
    QCOMPARE(points->count(), 2);
    const auto coordinate = [points](int index) {
        return qobject_cast<KVXQGeoCoordinate*>(points->get(index))->coordinate();
    };
    QCOMPARE(coordinate(0), QGeoCoordinate(47.3977, 8.5456, 512.5));
    QCOMPARE(coordinate(1), QGeoCoordinate(47.3979, 8.5457, 498.25));
}

void tst_VehicleMessageDispatch::orbitStatus_data()
{
    QTest::addColumn<float>("radius");
    QTest::addColumn<bool>("clockwise");
    QTest::newRow("clockwise") << 75.5f << true;
    // The sign of the radius carries the direction: -40 is a circle of 40 m flown
    // counter-clockwise.
    QTest::newRow("counter-clockwise") << -40.0f << false;
}

void tst_VehicleMessageDispatch::orbitStatus()
{
    QFETCH(float, radius);
    QFETCH(bool, clockwise);
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    KVXMapCircle* const circle = vehicle->orbitMapCircle();
    QVERIFY(!circle->showRotation());
    QVERIFY(!vehicle->orbitActive());
    QSignalSpy activeSpy(vehicle, &Vehicle::orbitActiveChanged);
    // The coordinates are in units of 1e-7 degrees, so 473977000 is 47.3977.
    const auto status = [](float statusRadius, int32_t lat, int32_t lon) {
        mavlink_message_t message {};
        mavlink_pack_orbit_execution_status(1, 1, TestVehicle::packChannel, &message, 0, statusRadius,
            6 /* MAV_FRAME_GLOBAL_RELATIVE_ALT_INT */, lat, lon, 50);
        return message;
    };

    QVERIFY(_sendAndSettle(testVehicle, vehicle, status(radius, 473977000, 85456000)));
    QVERIFY(vehicle->orbitActive());
    QCOMPARE(activeSpy.count(), 1);
    QCOMPARE(circle->radius()->rawValue().toDouble(), double(std::fabs(radius)));
    QCOMPARE(circle->clockwiseRotation(), clockwise);
    QCOMPARE(circle->center(), QGeoCoordinate(47.3977, 8.5456));
    // The rotation arrow is hidden until the first status gives the circle a direction.
    QVERIFY(circle->showRotation());

    // The circle follows the status while the orbit lasts; the flag goes when the status stops.
    vehicle->telemetryHandlers()->setOrbitTelemetryTimeoutMs(50);
    // The short timeout is set only after the first checks, which might otherwise find the orbit
    // already over.
    QSignalSpy centerSpy(circle, &KVXMapCircle::centerChanged);
    QVERIFY(_sendAndSettle(testVehicle, vehicle, status(radius, 473978000, 85456000)));
    QCOMPARE(centerSpy.count(), 1);
    QCOMPARE(circle->center(), QGeoCoordinate(47.3978, 8.5456));
    // A status that comes while the orbit is active prolongs it without another signal.
    QCOMPARE(activeSpy.count(), 1);
    // Nothing more is sent, so the timeout ends the orbit, and that is the second change of the
    // flag.
    QTRY_VERIFY_WITH_TIMEOUT(!vehicle->orbitActive(), 2000);
    QCOMPARE(activeSpy.count(), 2);
}

void tst_VehicleMessageDispatch::batteryWarnings()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    // The charge states used here are 1 for OK, 2 for low, 3 for critical and 4 for emergency. The
    // remaining charge stays at 50 percent, so only the state decides.
    const auto battery = [](uint8_t id, uint8_t chargeState) {
        mavlink_message_t message {};
        const uint16_t voltages[10] = {};
        const uint16_t voltagesExt[4] = {};
        mavlink_pack_battery_status(1, 1, TestVehicle::packChannel, &message, id, 0, 0, 0, voltages, 0, 0, 0, 50, 0,
            chargeState, voltagesExt, 0, 0);
        return message;
    };
    // First sight is no warning, however bad; a worse state is, a repeat or a better one is not.
    QVERIFY(_sendAndSettle(testVehicle, vehicle, battery(0, 3)));
    QVERIFY(_spoken().isEmpty());
    QVERIFY(_sendAndSettle(testVehicle, vehicle, battery(0, 3)));
    QVERIFY(_sendAndSettle(testVehicle, vehicle, battery(0, 2)));
    QVERIFY(_spoken().isEmpty());
    // State 4 is worse than the 3 seen first, so this is the first report that is spoken.
    QVERIFY(_sendAndSettle(testVehicle, vehicle, battery(0, 4)));
    // One warning makes two entries, the word "warning" and then the text.
    QTRY_COMPARE(_spoken(), QStringList({ QStringLiteral("warning"), QStringLiteral(" battery  level emergency ") }));
    // Back to OK, the warnings start over.
    QVERIFY(_sendAndSettle(testVehicle, vehicle, battery(0, 1)));
    // A step from 3 to 2 was quiet above; from 1 to 2 is a worsening again and is spoken.
    QVERIFY(_sendAndSettle(testVehicle, vehicle, battery(0, 2)));
    // Two entries from the emergency and two from this warning.
    QTRY_COMPARE(_spoken().count(), 4);
    QCOMPARE(_spoken().last(), QStringLiteral(" battery  level low "));
}

void tst_VehicleMessageDispatch::highLatency2()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    QSignalSpy coordinates(vehicle, &Vehicle::coordinateChanged);
    mavlink_message_t message {};
    // The message packs its values small: heading 45 in steps of 2 degrees is 90, air speed 50 and
    // ground speed 40 in fifths of a metre per second are 10 and 8, and climb rate -15 in tenths
    // is -1.5. The altitude of 450 is in whole metres.
    mavlink_pack_high_latency2(1, 1, TestVehicle::packChannel, &message, 0, 2, 12, uint16_t(3), 470000000, 80000000,
        int16_t(450), 0, uint8_t(45), 0, 0, 0, uint8_t(50), 0, uint8_t(40), 0, 0, 0, 0, 0, int8_t(-15), 0, 0, 0, 0, 0,
        0);
    QVERIFY(_sendAndSettle(testVehicle, vehicle, message));
    QVERIFY(_sendAndSettle(testVehicle, vehicle, message));
    // The vehicle counts as armed after such a report although the base mode below is 1 and has no
    // armed bit.
    QVERIFY(vehicle->armed());
    // The message has only 16 bits for the custom mode, and the firmware plugin knows how they map
    // to the full 32.
    QCOMPARE(vehicle->customMode(), vehicle->firmwarePlugin()->highLatencyCustomModeTo32Bits(3));
    QCOMPARE(vehicle->baseMode(), uint8_t(1));
    // Every report moves the vehicle, even to the same place.
    QCOMPARE(coordinates.count(), 2);
    QCOMPARE(vehicle->coordinate(), QGeoCoordinate(47.0, 8.0, 450.0));
    // The message has no altitude above home, so the value is set to NaN, not kept or taken for 0.
    QVERIFY(std::isnan(vehicle->altitudeRelative()->rawValue().toDouble()));
    QCOMPARE(vehicle->altitudeAMSL()->rawValue().toDouble(), 450.0);
    QCOMPARE(vehicle->heading()->rawValue().toDouble(), 90.0);
    QCOMPARE(vehicle->airSpeed()->rawValue().toDouble(), 10.0);
    QCOMPARE(vehicle->groundSpeed()->rawValue().toDouble(), 8.0);
    QCOMPARE(vehicle->climbRate()->rawValue().toDouble(), -1.5);
}

void tst_VehicleMessageDispatch::messageIntervalsAndHome()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    QSignalSpy intervals(vehicle, &Vehicle::mavlinkMsgIntervalsChanged);
    QSignalSpy home(vehicle, &Vehicle::homePositionChanged);
    // The interval is in microseconds: 1000000 / 30000 = 33.3, which becomes 33 Hz. The negative
    // interval of message 31 is not converted and is passed on as -1.
    testVehicle.send(mavlink_pack_message_interval, uint16_t(30), int32_t(30000));
    testVehicle.send(mavlink_pack_message_interval, uint16_t(30), int32_t(30000));
    testVehicle.send(mavlink_pack_message_interval, uint16_t(31), int32_t(-1));
    const float q[4] = { 1, 0, 0, 0 };
    testVehicle.send(
        mavlink_pack_home_position, 471000000, 82000000, 512000, 0.0f, 0.0f, 0.0f, q, 0.0f, 0.0f, 0.0f, uint64_t(0));
    testVehicle.send(
        mavlink_pack_home_position, 471000000, 82000000, 512000, 0.0f, 0.0f, 0.0f, q, 0.0f, 0.0f, 0.0f, uint64_t(0));
    QVERIFY(_sendAndSettle(testVehicle, vehicle, attitudeFrom(1, 1)));
    // Three reports, two signals: the repeated one for message 30 changes nothing.
    QCOMPARE(intervals.count(), 2);
    QCOMPARE(intervals.at(0).at(2).toInt(), 33); // truncated Hz
    QCOMPARE(intervals.at(1).at(2).toInt(), -1);
    // The rates are kept by component and message id, so the same message from two components has
    // two entries.
    QCOMPARE(vehicle->telemetryHandlers()->messageIntervals().value(qMakePair(uint8_t(1), uint16_t(30))), 33);
    // The second HOME_POSITION is equal to the first and is not signalled.
    QCOMPARE(home.count(), 1);
    QCOMPARE(vehicle->homePosition(), QGeoCoordinate(47.1, 8.2, 512.0));
}

void tst_VehicleMessageDispatch::rcChannels()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    QSignalSpy channels(vehicle, &Vehicle::rcChannelsChanged);
    QSignalSpy rssi(vehicle, &Vehicle::remoteControlRSSIChanged);
    // No channel count: the channels that are not 65535 count.
    testVehicle.send(mavlink_pack_rc_channels, uint32_t(0), uint8_t(0), uint16_t(1500), uint16_t(1100), uint16_t(65535),
        uint16_t(1900), uint16_t(65535), uint16_t(65535), uint16_t(65535), uint16_t(65535), uint16_t(65535),
        uint16_t(65535), uint16_t(65535), uint16_t(65535), uint16_t(65535), uint16_t(65535), uint16_t(65535),
        uint16_t(65535), uint16_t(65535), uint16_t(65535), uint8_t(80));
    QVERIFY(channels.wait(2000));
    QCOMPARE(channels.first().at(0).toInt(), 3);
    // The list has 18 entries whatever the count is, and -1 marks a channel without a value, such
    // as the third one, sent as 65535.
    QList<int> expected(18, -1);
    expected[0] = 1500;
    expected[1] = 1100;
    QCOMPARE(channels.first().at(1).value<QList<int>>(), expected);
    QCOMPARE(rssi.count(), 1);
    QCOMPARE(rssi.first().first().value<uint8_t>(), uint8_t(80));
}

void tst_VehicleMessageDispatch::serialControlCountChecked()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    QSignalSpy serial(vehicle, &Vehicle::mavlinkSerialControl);
    // The data field has 70 bytes; the rest of the array is zero.
    uint8_t data[70] = { 'n', 's', 'h', '>' };
    testVehicle.send(mavlink_pack_serial_control, uint8_t(10), uint8_t(0), uint16_t(0), uint32_t(0), uint8_t(4), data,
        uint8_t(0), uint8_t(0));
    QTest::ignoreMessage(QtWarningMsg, "Invalid count for SERIAL_CONTROL, discarding. 71");
    // A count of 71 is one more than the field holds, so reading that many bytes would run past
    // its end. The message is dropped with the warning announced above.
    QVERIFY(_sendAndSettle(testVehicle, vehicle, [&data] {
        mavlink_message_t message {};
        mavlink_pack_serial_control(1, 1, TestVehicle::packChannel, &message, 10, 0, 0, 0, 71, data, 0, 0);
        return message;
    }()));
    // Only the first message came through, and of its 70 bytes just the 4 that its count names are
    // handed on.
    QCOMPARE(serial.count(), 1);
    QCOMPARE(serial.first().at(4).toByteArray(), QByteArray("nsh>"));
}

// Runs on a QCoreApplication, without a display. The moc file has to be included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_VehicleMessageDispatch)
#include "tst_VehicleMessageDispatch.moc"
