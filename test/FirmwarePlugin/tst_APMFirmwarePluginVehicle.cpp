// The ArduPilot plugins driving scripted ArduPilot vehicles over UDP on 127.0.0.1: the stream
// requests and their re-request when telemetry stops, the submarine's fixed rates and values,
// modes set with MAV_CMD_DO_SET_MODE, the takeoff sequence, go-to with what the vehicle taught
// about DO_REPOSITION, rotate, altitude change, mission start, the message fix-ups in both
// directions (ids, sequence numbers and checksums kept) and the follow-me report.
//
// Until the vehicle's own HEARTBEAT handler exists, the test follows the scripted vehicle's
// heartbeats into the Vehicle itself (_followHeartbeats).

#include "APMFirmwarePlugin.h"
#include "APMFirmwarePluginInstanceData.h"
#include "APMMavlinkStreamRateSettings.h"
#include "APMSubmarineFactGroup.h"
#include "AppSettings.h"
#include "ArduSubFirmwarePlugin.h"
#include "Fact.h"
#include "LinkInterface.h"
#include "PlanVehicleServices.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "VehicleMessageRequests.h"
#include "VehicleTestFixture.h"
#include "mavlink_enums.h"
#include "mavlink_wire.h"
#include "msgs/battery_status.h"
#include "msgs/command_ack.h"
#include "msgs/command_long.h"
#include "msgs/global_position_int.h"
#include "msgs/heartbeat.h"
#include "msgs/home_position.h"
#include "msgs/mission_item.h"
#include "msgs/named_value_float.h"
#include "msgs/param_set.h"
#include "msgs/param_value.h"
#include "msgs/rangefinder.h"
#include "msgs/rc_channels.h"
#include "msgs/rc_channels_raw.h"
#include "msgs/set_mode.h"
#include "msgs/set_position_target_local_ned.h"
#include "msgs/statustext.h"

#include "VideoSettings.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtPositioning/QGeoCoordinate>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>
#include <cstring>

namespace {

// The heartbeat's vehicle type, as _connect() hands it to the scripted vehicle. ArduPilot numbers
// its custom modes separately for each type, so the expected mode numbers below hold only together
// with the type of their row.
constexpr uint8_t copter = 2;
constexpr uint8_t plane = 1;
constexpr uint8_t rover = 10;
constexpr uint8_t sub = 12;
// Marks a flush and nothing else: no test here expects this command from the plugin, so counting
// it cannot be confused with what an operation sent.
constexpr uint16_t flushCommand = MAV_CMD_DO_SET_RELAY;
// The vehicle's place at 488 m and a go-to target with altitude 0. The go-to checks expect 488 and
// 20 m, the altitudes set on the vehicle, so the target's own altitude must not show up in what is
// sent.
const QGeoCoordinate position(47.0, 8.0, 488.0);
const QGeoCoordinate target(47.001, 8.002, 0);

// The message's frame parses back with a good checksum.
bool frameIsGood(const mavlink_message_t& message)
{
    // Serialises the message and feeds it byte by byte to a parser local to this function, so the
    // parser state of the real links is not involved. With a wrong checksum the parser never
    // reports MAVLINK_FRAMING_OK, the loop runs out and the result is false.
    uint8_t bytes[MAVLINK_MAX_PACKET_LEN];
    const uint16_t length = mavlink_frame_to_bytes(bytes, &message);
    mavlink_channel_parser_t parser {};
    mavlink_message_t parsed {};
    mavlink_status_t status {};
    for (uint16_t i = 0; i < length; i++) {
        if (mavlink_parse_byte_on(&parser, bytes[i], &parsed, &status) == MAVLINK_FRAMING_OK) {
            return parsed.msgid == message.msgid && parsed.seq == message.seq;
        }
    }
    return false;
}

} // namespace

// A test sets the scripted vehicle's answers, connects it with _connect(), calls an operation on
// the plugin and then compares what the scripted vehicle received and which messages the operator
// was shown. Links, backend and scripted vehicle are new for each run, but the manager, the
// settings and the plugin objects outlive a run, so whatever a test changes there has to be put
// back.
class tst_APMFirmwarePluginVehicle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void streamsRequested();
    void streamsRequestedAgainAfterSilence();
    void streamRequestsEnd();
    void stoppedStreamAskedAgainWithoutTheOther_data();
    void stoppedStreamAskedAgainWithoutTheOther();
    void submarineStreamsAndValues();
    void modesSetWithCommand_data();
    void modesSetWithCommand();
    void copterTakeoff();
    void roverRefusesTakeoff();
    void goToLearnsReposition_data();
    void goToLearnsReposition();
    void rotate();
    void altitudeChange();
    void guidedWaitOutlivesVehicle_data();
    void guidedWaitOutlivesVehicle();
    void clearedMissionItemIndex();
    void startMission_data();
    void startMission();
    void startMissionWhileFlying();
    void startMissionWaitOutlivesVehicle_data();
    void startMissionWaitOutlivesVehicle();
    void incomingFixUps_data();
    void incomingFixUps();
    void paramValueTypes_data();
    void paramValueTypes();
    void statusTexts_data();
    void statusTexts();
    void frameIsPerVehicle();
    void outgoingParamSet();
    void followMe();
    void followMeReportValuesInRange_data();
    void followMeReportValuesInRange();
    void soloHandshakeOncePerVehicle();

private:
    // Returns null when the scripted vehicle does not start, is not added within 2 s or is not
    // heard again within another 2 s, so callers check the result before using it.
    Vehicle* _connect(TestVehicle& testVehicle, uint8_t vehicleType);
    void _followHeartbeats(Vehicle& vehicle);
    // Waits until everything sent to the vehicle so far has had its turn. A check that something
    // was not sent only means something after it.
    bool _flush(Vehicle& vehicle, TestVehicle& testVehicle);
    // The cast gives null for a plugin that is not an ArduPilot one.
    static APMFirmwarePlugin* _plugin(Vehicle* vehicle)
    {
        return qobject_cast<APMFirmwarePlugin*>(vehicle->firmwarePlugin());
    }
    // Looks only at _testVehicle. Commands that reach a test's second vehicle are not in the
    // result.
    QList<TestVehicleCommands::Command> _commands(uint16_t command) const;

    // The process's single manager, not owned here.
    MultiVehicleManager* _manager = nullptr;
    // Collects the messages shown to the operator. An empty list at the end of a test is how it
    // proves that nothing was refused or reported.
    std::unique_ptr<VehicleTestBackend> _backend;
    // Owns the connections to the scripted vehicles. Resetting it takes the links down and the
    // Vehicle objects with them, so no Vehicle pointer may be used afterwards.
    std::unique_ptr<VehicleTest::Links> _links;
    std::unique_ptr<TestVehicle> _testVehicle;
};

void tst_APMFirmwarePluginVehicle::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("TalvenkoAPMPluginVehicleTest"));
    _manager = MultiVehicleManager::instance();
    // The go-to's guided item goes through the vehicle's mission manager.
    registerPlanVehicleServices(*_manager);
    // Leaves the ground station's periodic heartbeat out of the traffic, so that what reaches the
    // scripted vehicle comes from the operation under test.
    _manager->setGcsHeartBeatEnabled(false);
}

void tst_APMFirmwarePluginVehicle::init()
{
    // The pattern matches any warning that has text, so an unexpected warning fails the test. A
    // test that provokes one must announce it with QTest::ignoreMessage() first.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    // The silence limit is static and so shared by all plugins. Setting it to a minute before each
    // run undoes what an earlier test chose and keeps re-requests out of tests that count
    // commands; a test wanting a shorter one sets it before connecting.
    APMFirmwarePlugin::setTelemetrySilenceMsecs(60000);
    _backend = std::make_unique<VehicleTestBackend>();
    _links = std::make_unique<VehicleTest::Links>();
    _testVehicle = std::make_unique<TestVehicle>();
    // The scripted vehicle takes on the mode and arming it is commanded to and reports them in its
    // heartbeat. The plugin's waits for Guided, Auto or arming depend on that; the tests about a
    // vanishing vehicle switch it off.
    _testVehicle->commands().setFollowsModeAndArming(true);
}

void tst_APMFirmwarePluginVehicle::cleanup()
{
    // The links go first, while the scripted vehicle at their other end still exists. The count of
    // 0 then shows that no Vehicle was left behind for the next test.
    _links.reset();
    _testVehicle.reset();
    QCOMPARE(_manager->vehicleCount(), 0);
    _backend.reset();
}

// Two heartbeats are needed. The first makes the manager create the Vehicle, before anything can
// be connected to it; the second goes through the handler installed in between, so that the
// Vehicle gets the mode and arming the scripted vehicle reports.
Vehicle* tst_APMFirmwarePluginVehicle::_connect(TestVehicle& testVehicle, uint8_t vehicleType)
{
    // Set before the first heartbeat, because the type in that heartbeat decides which firmware
    // plugin the new Vehicle gets.
    testVehicle.setArduPilot(vehicleType);
    if (!testVehicle.start()) {
        return nullptr;
    }
    _links->connect(testVehicle, QStringLiteral("ArduPilot %1").arg(testVehicle.systemId()));
    // Created before the heartbeat is sent, so the signal cannot be missed.
    QSignalSpy added(_manager, &MultiVehicleManager::vehicleAdded);
    testVehicle.sendHeartbeat();
    if (!added.wait(2000)) {
        return nullptr;
    }
    // The first argument of the first vehicleAdded signal is the new Vehicle. With a second
    // scripted vehicle the spy is new as well, so it is that one's Vehicle and not the earlier
    // one.
    auto* const vehicle = added.first().first().value<Vehicle*>();
    // Repeated requests follow each other at 20 ms, so five sendings of each stream fit well
    // inside the 3 s the stream tests allow.
    vehicle->messageRequests()->setRepeatedSendIntervalMs(20);
    _followHeartbeats(*vehicle);
    QSignalSpy heard(vehicle, &Vehicle::mavlinkMessageReceived);
    testVehicle.sendHeartbeat();
    return heard.wait(2000) ? vehicle : nullptr;
}

void tst_APMFirmwarePluginVehicle::_followHeartbeats(Vehicle& vehicle)
{
    // The Vehicle is also the connection's context object, so the connection ends with it and the
    // captured reference is never used after its deletion.
    connect(&vehicle, &Vehicle::mavlinkMessageReceived, &vehicle, [&vehicle](const mavlink_message_t& message) {
        // Heartbeats of other components carry modes of their own and would overwrite the
        // autopilot's.
        if (message.msgid != MAVLINK_MSG_ID_HEARTBEAT || message.compid != vehicle.defaultComponentId()) {
            return;
        }
        mavlink_heartbeat_t heartbeat {};
        mavlink_decode_heartbeat(&message, &heartbeat);
        vehicle.setBaseAndCustomMode(heartbeat.base_mode, heartbeat.custom_mode);
        // The masked flag is converted to bool: nonzero means armed.
        vehicle.setArmedState(heartbeat.base_mode & MAV_MODE_FLAG_SAFETY_ARMED);
    });
}

// Sends a marker command the same way as the others and waits first for its arrival, then for its
// acknowledgement to come back. Messages sent earlier on the same link have arrived by then, and
// answers sent before the marker's have been heard.
bool tst_APMFirmwarePluginVehicle::_flush(Vehicle& vehicle, TestVehicle& testVehicle)
{
    // Counted from the present number, so a test can flush several times.
    const int before = testVehicle.commands().receivedCount(flushCommand);
    // Listens from before the marker is sent; otherwise a quick acknowledgement could slip by
    // unseen.
    QSignalSpy heard(&vehicle, &Vehicle::mavlinkMessageReceived);
    vehicle.sendCommandLong(vehicle.defaultComponentId(), flushCommand, false);
    return QTest::qWaitFor([&] { return testVehicle.commands().receivedCount(flushCommand) == before + 1; }, 2000)
        && QTest::qWaitFor(
            [&] {
                // The decode runs on whatever message was heard, so the command field counts only
                // together with the message id test.
                return std::any_of(heard.cbegin(), heard.cend(), [](const QList<QVariant>& args) {
                    const mavlink_message_t message = args.first().value<mavlink_message_t>();
                    mavlink_command_ack_t ack {};
                    mavlink_decode_command_ack(&message, &ack);
                    return message.msgid == MAVLINK_MSG_ID_COMMAND_ACK && ack.command == flushCommand;
                });
            },
            2000);
}

QList<TestVehicleCommands::Command> tst_APMFirmwarePluginVehicle::_commands(uint16_t command) const
{
    // Keeps the order of arrival, which lets callers use first() and last() for the earliest and
    // latest command of a kind.
    QList<TestVehicleCommands::Command> result;
    for (const TestVehicleCommands::Command& received : _testVehicle->commands().received()) {
        if (received.command == command) {
            result.append(received);
        }
    }
    return result;
}

void tst_APMFirmwarePluginVehicle::streamsRequested()
{
    APMMavlinkStreamRateSettings* const rates = SettingsManager::instance()->apmMavlinkStreamRateSettings();
    // Changed before connecting, since the requests go out as soon as the vehicle appears.
    rates->streamRateRawSensors()->setRawValue(4);
    // A rate of -1 means that no request is made for the stream at all, rather than one with a
    // rate of 0. That is why stream 12 is absent from the expected ids below, while the
    // submarine's list has it.
    rates->streamRateExtra3()->setRawValue(-1); // left to the vehicle
    Vehicle* const vehicle = _connect(*_testVehicle, copter);
    QVERIFY(vehicle);
    // Six streams, each asked for five times.
    QTRY_COMPARE_WITH_TIMEOUT(_testVehicle->dataStreamRequests().count(), 30, 3000);
    QMap<int, QList<int>> byStream;
    for (const TestVehicle::DataStreamRequest& request : _testVehicle->dataStreamRequests()) {
        QVERIFY(request.start);
        // Keeps every rate asked for, not only the last, so a repeat with a different rate would
        // show.
        byStream[request.streamId].append(request.rateHz);
    }
    QCOMPARE(byStream.keys(), QList<int>({ 1, 2, 3, 6, 10, 11 }));
    // Stream 1 takes its rate from the raw sensors setting: five requests, each at the 4 Hz set
    // above.
    QCOMPARE(byStream.value(1), QList<int>(5, 4));
    QCOMPARE(byStream.value(2), QList<int>(5, rates->streamRateExtendedStatus()->rawValue().toInt()));
    const QList<TestVehicleCommands::Command> intervals = _commands(MAV_CMD_SET_MESSAGE_INTERVAL);
    QCOMPARE(intervals.count(), 1);
    QCOMPARE(int(intervals.first().targetComponent), 1);
    // Message 242 is HOME_POSITION, and the interval is in microseconds: 1000000 asks for one
    // message per second.
    QCOMPARE(intervals.first().params[0], 242.0f);
    QCOMPARE(intervals.first().params[1], 1000000.0f);
    // The settings are shared by the whole process, so they go back to their defaults for the
    // tests that follow.
    rates->streamRateRawSensors()->setRawValue(rates->streamRateRawSensors()->rawDefaultValue());
    rates->streamRateExtra3()->setRawValue(rates->streamRateExtra3()->rawDefaultValue());
}

// Runs one stream and leaves the other silent, then measures the time between re-requests at the
// vehicle. The gaps tell a request per silence from a request per incoming message.
void tst_APMFirmwarePluginVehicle::streamsRequestedAgainAfterSilence()
{
    // Without the data streams a round of requests is a single interval command, so each stamp
    // below stands for one round.
    SettingsManager::instance()->appSettings()->apmStartMavlinkStreams()->setRawValue(false);
    constexpr int silenceMsecs = 1000;
    APMFirmwarePlugin::setTelemetrySilenceMsecs(silenceMsecs);
    // When each request (not a resend of one) reached the vehicle.
    QElapsedTimer clock;
    clock.start();
    QList<qint64> askedAt;
    // Declared after the clock and the list, so it is destroyed before them and the connection is
    // gone before the captured references dangle.
    const QObject stamping; // the stamps end with the function
    connect(_testVehicle.get(), &TestVehicle::messageReceived, &stamping,
        [&clock, &askedAt](const mavlink_message_t& message) {
            if (message.msgid != MAVLINK_MSG_ID_COMMAND_LONG) {
                return;
            }
            mavlink_command_long_t command {};
            mavlink_decode_command_long(&message, &command);
            // A repeated COMMAND_LONG carries a confirmation above 0. Counting those too would put
            // two stamps close together for one request.
            if (command.command == MAV_CMD_SET_MESSAGE_INTERVAL && command.confirmation == 0) {
                askedAt.append(clock.elapsed());
            }
        });
    Vehicle* const vehicle = _connect(*_testVehicle, copter);
    QVERIFY(vehicle);
    QTRY_COMPARE_WITH_TIMEOUT(_commands(MAV_CMD_SET_MESSAGE_INTERVAL).count(), 1, 2000);
    // Home position keeps coming, battery status never: asked again once per silence, not per message.
    QTimer feed;
    // Home position every 20 ms also drives the check, because the plugin looks at the silence
    // only when a message comes in.
    connect(&feed, &QTimer::timeout, _testVehicle.get(), [this] {
        _testVehicle->send(
            mavlink_pack_home_position, 0, 0, 0, 0.0f, 0.0f, 0.0f, nullptr, 0.0f, 0.0f, 0.0f, uint64_t(0));
    });
    feed.start(20);
    // Three stamps give two gaps to compare. With a silence of 1 s they take a little over 2 s,
    // far below the limit.
    QTRY_VERIFY_WITH_TIMEOUT(askedAt.count() >= 3, 10000);
    // Each request is a silence after the one before, as the plugin decided them; a request held up
    // on its way here shortens its gap to the next by as much, so half a silence stands for one.
    // Asked per message, the gaps would be a feed period (20 ms) or none.
    for (qsizetype i = 1; i < askedAt.count(); i++) {
        // Half of 1000 ms is 500 ms, still 25 times the feed period, so the bound tolerates delays
        // and yet catches a request per message.
        QVERIFY2(askedAt.at(i) - askedAt.at(i - 1) >= silenceMsecs / 2,
            qPrintable(QStringLiteral("request %1 after %2 ms").arg(i).arg(askedAt.at(i) - askedAt.at(i - 1))));
    }
    feed.stop();
    // The setting off: no data streams, only the interval.
    QCOMPARE(_testVehicle->dataStreamRequests().count(), 0);
    SettingsManager::instance()->appSettings()->apmStartMavlinkStreams()->setRawValue(true);
}

// Goes through three stages: the plugin gives up on a vehicle that never answers, stays quiet for
// many more silences, and starts asking again once streams have flowed and stopped.
void tst_APMFirmwarePluginVehicle::streamRequestsEnd()
{
    APMFirmwarePlugin::setTelemetrySilenceMsecs(200);
    Vehicle* const vehicle = _connect(*_testVehicle, copter);
    QVERIFY(vehicle);
    // Counts the requests received so far per stream id, repeats included. Each call takes a new
    // snapshot, so two of them can be compared.
    const auto perStream = [this] {
        QMap<int, int> counts;
        for (const TestVehicle::DataStreamRequest& request : _testVehicle->dataStreamRequests()) {
            counts[request.streamId]++;
        }
        return counts;
    };
    // Messages that are neither battery status nor home position, for as long as the wait runs: the
    // silence is checked on each incoming message.
    QTimer heartbeats;
    connect(&heartbeats, &QTimer::timeout, _testVehicle.get(), [this] { _testVehicle->sendHeartbeat(); });
    heartbeats.start(10);
    // Waits for a number of messages instead of a time, since the plugin's check runs per message.
    // A slow machine then makes the wait longer rather than the test weaker.
    const auto hearMessages = [vehicle](int count) {
        QSignalSpy heard(vehicle, &Vehicle::mavlinkMessageReceived);
        return QTest::qWaitFor([&heard, count] { return heard.count() >= count; }, 20000);
    };

    // A vehicle that never sends either: the first request and a few re-requests, each stream asked five
    // times per round, then no more.
    const int rounds = 1 + APMFirmwarePluginInstanceData::maxStreamReRequests;
    QTRY_COMPARE_WITH_TIMEOUT(_commands(MAV_CMD_SET_MESSAGE_INTERVAL).count(), rounds, 10000);
    // The repeats of the last round trail behind its interval command. Without waiting for them
    // the snapshot below would still be growing. An empty map is refused because all_of() holds
    // for no elements.
    const auto allSent = [&perStream, rounds] {
        const QMap<int, int> counts = perStream();
        return !counts.isEmpty()
            && std::all_of(counts.cbegin(), counts.cend(), [rounds](int count) { return count == 5 * rounds; });
    };
    QTRY_VERIFY_WITH_TIMEOUT(allSent(), 5000);
    const QMap<int, int> settled = perStream();
    // Many silence periods later (200 ms each; the heartbeats come every 10 ms).
    QVERIFY(hearMessages(300));
    // 300 heartbeats at 10 ms take about 3 s, some 15 silences of 200 ms. Without a limit on
    // re-requests the count would have grown several times by now.
    QCOMPARE(_commands(MAV_CMD_SET_MESSAGE_INTERVAL).count(), rounds);
    QCOMPARE(perStream(), settled);
    for (const int count : settled) {
        QCOMPARE(count, 5 * rounds);
    }

    // Streams that flow and then stop are asked for again.
    QTimer telemetry;
    // Sends both watched messages, so that both streams count as having flowed before they stop.
    connect(&telemetry, &QTimer::timeout, _testVehicle.get(), [this] {
        _testVehicle->send(
            mavlink_pack_home_position, 0, 0, 0, 0.0f, 0.0f, 0.0f, nullptr, 0.0f, 0.0f, 0.0f, uint64_t(0));
        // Only the first cell gets 4000; the other nine elements are zero.
        uint16_t cells[10] = { 4000 };
        uint16_t cellsExtended[4] = {};
        _testVehicle->send(mavlink_pack_battery_status, uint8_t(0), uint8_t(0), uint8_t(0), int16_t(2500),
            static_cast<const uint16_t*>(cells), int16_t(100), int32_t(0), int32_t(-1), int8_t(80), int32_t(0),
            uint8_t(1), static_cast<const uint16_t*>(cellsExtended), uint8_t(0), uint32_t(0));
    });
    telemetry.start(20);
    QVERIFY(hearMessages(40));
    // The heartbeats go on after this, since without incoming messages the plugin would not notice
    // the silence.
    telemetry.stop();
    // More than before is enough: a stream that stopped may be asked for several times until this
    // is looked at.
    QTRY_VERIFY_WITH_TIMEOUT(_commands(MAV_CMD_SET_MESSAGE_INTERVAL).count() > rounds, 5000);
    heartbeats.stop();
}

void tst_APMFirmwarePluginVehicle::stoppedStreamAskedAgainWithoutTheOther_data()
{
    QTest::addColumn<bool>("home"); // the stream that flows and stops; the other never comes
    QTest::newRow("home position, no battery monitor") << true;
    QTest::newRow("battery status, no home") << false;
}

// A vehicle without one of the two streams spends its few re-requests at connect; the other stream
// flowing and then stopping later is still asked for again.
void tst_APMFirmwarePluginVehicle::stoppedStreamAskedAgainWithoutTheOther()
{
    QFETCH(bool, home);
    APMFirmwarePlugin::setTelemetrySilenceMsecs(200);
    Vehicle* const vehicle = _connect(*_testVehicle, copter);
    QVERIFY(vehicle);
    QTimer heartbeats; // the silence is checked on each incoming message
    connect(&heartbeats, &QTimer::timeout, _testVehicle.get(), [this] { _testVehicle->sendHeartbeat(); });
    heartbeats.start(10);
    // The missing streams use up their re-requests here, before the one under test starts to flow.
    // The request expected at the end therefore cannot be a leftover of this first allowance.
    const int rounds = 1 + APMFirmwarePluginInstanceData::maxStreamReRequests;
    QTRY_COMPARE_WITH_TIMEOUT(_commands(MAV_CMD_SET_MESSAGE_INTERVAL).count(), rounds, 10000);

    QTimer stream;
    // Sends just one of the two messages, chosen by the row. The other has never been heard and
    // has no re-requests left.
    connect(&stream, &QTimer::timeout, _testVehicle.get(), [this, home] {
        if (home) {
            _testVehicle->send(
                mavlink_pack_home_position, 0, 0, 0, 0.0f, 0.0f, 0.0f, nullptr, 0.0f, 0.0f, 0.0f, uint64_t(0));
            return;
        }
        uint16_t cells[10] = { 4000 };
        uint16_t cellsExtended[4] = {};
        _testVehicle->send(mavlink_pack_battery_status, uint8_t(0), uint8_t(0), uint8_t(0), int16_t(2500),
            static_cast<const uint16_t*>(cells), int16_t(100), int32_t(0), int32_t(-1), int8_t(80), int32_t(0),
            uint8_t(1), static_cast<const uint16_t*>(cellsExtended), uint8_t(0), uint32_t(0));
    });
    stream.start(20);
    QSignalSpy heard(vehicle, &Vehicle::mavlinkMessageReceived);
    // Heartbeats at 10 ms and the stream at 20 ms make about 150 messages a second, so 60 take
    // around 0.4 s, two silences of 200 ms. The absent stream has been overdue for that long, and
    // still must not cause a request.
    QVERIFY(QTest::qWaitFor([&heard] { return heard.count() >= 60; }, 10000));
    // Flowing, it brings no request of its own.
    QCOMPARE(_commands(MAV_CMD_SET_MESSAGE_INTERVAL).count(), rounds);
    stream.stop();
    QTRY_VERIFY_WITH_TIMEOUT(_commands(MAV_CMD_SET_MESSAGE_INTERVAL).count() > rounds, 5000);
    heartbeats.stop();
}

// Covers what is particular to the submarine: stream rates that do not come from the settings, one
// request round with no re-requests, and values read from its messages into a fact group belonging
// to the vehicle.
void tst_APMFirmwarePluginVehicle::submarineStreamsAndValues()
{
    // With a silence of 1 ms almost any later message would trigger a re-request if this plugin
    // made them. That gives the unchanged count of 35 at the end its meaning.
    APMFirmwarePlugin::setTelemetrySilenceMsecs(1);
    Vehicle* const vehicle = _connect(*_testVehicle, sub);
    QVERIFY(vehicle);
    // Seven streams, each asked for five times.
    QTRY_COMPARE_WITH_TIMEOUT(_testVehicle->dataStreamRequests().count(), 35, 3000);
    QMap<int, int> rates;
    for (const TestVehicle::DataStreamRequest& request : _testVehicle->dataStreamRequests()) {
        // A later request replaces an earlier one for the same stream, so this compares the last
        // rate asked for.
        rates[request.streamId] = request.rateHz;
    }
    QCOMPARE(rates, (QMap<int, int>({ { 1, 2 }, { 2, 2 }, { 3, 2 }, { 6, 3 }, { 10, 20 }, { 11, 10 }, { 12, 3 } })));

    APMSubmarineFactGroup* const group = ArduSubFirmwarePlugin::submarineFactGroup(vehicle);
    QVERIFY(group);
    QCOMPARE(vehicle->getFactGroup(QStringLiteral("apmSubInfo")), group);
    // The value before the vehicle has reported anything. It differs from the 1 sent below, so the
    // later check cannot pass by accident.
    QCOMPARE(group->rollPitchToggle()->rawValue().toInt(), 2);
    // The name field is 10 bytes and has no terminator when full. The buffer starts zeroed and at
    // most 10 characters are copied, so a shorter name is padded with zeros and a longer one cut.
    const auto named = [this](const char* name, float value) {
        char text[10] = {};
        std::memcpy(text, name, std::min<size_t>(strlen(name), 10));
        _testVehicle->send(mavlink_pack_named_value_float, uint32_t(0), text, value);
    };
    named("CamTilt", 0.25f);
    named("TetherTrn", 3.5f);
    // Taken by mistake, this would turn the camera tilt into 75 instead of the 25 expected below.
    named("camtilt", 0.75f); // other case: ignored
    named("RollPitch", 1.0f);
    // Sent last on purpose of order: once the distance has arrived, the named values before it
    // have been handled, so they are compared below without a wait of their own.
    _testVehicle->send(mavlink_pack_rangefinder, 12.5f, 0.0f);
    QTRY_COMPARE_WITH_TIMEOUT(group->rangefinderDistance()->rawValue().toDouble(), 12.5, 2000);
    // The vehicle reports a fraction and the fact holds a percentage: 0.25 becomes 25.
    QCOMPARE(group->cameraTilt()->rawValue().toDouble(), 25.0);
    QCOMPARE(group->tetherTurns()->rawValue().toDouble(), 3.5);
    QCOMPARE(group->rollPitchToggle()->rawValue().toInt(), 1);

    // A second submarine has values of its own, and neither ever asks for the streams again.
    TestVehicle second;
    // A different system id, as the manager would otherwise take the heartbeats for those of the
    // first vehicle.
    second.setSystemId(2);
    Vehicle* const secondVehicle = _connect(second, sub);
    QVERIFY(secondVehicle);
    APMSubmarineFactGroup* const secondGroup = ArduSubFirmwarePlugin::submarineFactGroup(secondVehicle);
    QVERIFY(secondGroup && secondGroup != group);
    // Still unset although the first submarine's tilt is 25, so the values are not shared through
    // the plugin.
    QVERIFY(qIsNaN(secondGroup->cameraTilt()->rawValue().toDouble()));
    // Brings further traffic through the plugin before the counts are read, so that a re-request
    // would have had its occasion.
    QVERIFY(_flush(*vehicle, *_testVehicle));
    QCOMPARE(_testVehicle->dataStreamRequests().count(), 35);
    // The home position interval that the copter is asked for is not requested from a submarine.
    QCOMPARE(_commands(MAV_CMD_SET_MESSAGE_INTERVAL).count(), 0);
    // The second scripted vehicle is a local and dies when this function returns, before cleanup()
    // runs. Its link has to go while it still exists.
    _links.reset();
}

void tst_APMFirmwarePluginVehicle::modesSetWithCommand_data()
{
    QTest::addColumn<int>("vehicleType");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<uint>("customMode");
    // The custom mode is the number the vehicle must end up in. The same number means different
    // things per type: 12 is what pausing gives a plane and what smart RTL gives a rover.
    QTest::newRow("copter by name") << int(copter) << "Position Hold" << 16u;
    QTest::newRow("copter pause") << int(copter) << "pause" << 17u;
    QTest::newRow("copter smart rtl") << int(copter) << "smart rtl" << 21u;
    QTest::newRow("copter land") << int(copter) << "land" << 9u;
    QTest::newRow("plane pause") << int(plane) << "pause" << 12u;
    // A plane has no smart RTL of its own, so the request ends in its ordinary RTL, 11, instead of
    // being refused.
    QTest::newRow("plane smart rtl is rtl") << int(plane) << "smart rtl" << 11u;
    QTest::newRow("rover pause") << int(rover) << "pause" << 4u;
    QTest::newRow("rover smart rtl") << int(rover) << "smart rtl" << 12u;
    QTest::newRow("rover guided") << int(rover) << "guided" << 15u;
}

void tst_APMFirmwarePluginVehicle::modesSetWithCommand()
{
    QFETCH(int, vehicleType);
    QFETCH(QString, operation);
    QFETCH(uint, customMode);
    // Starts from mode 0, which no row expects, so the wait for the new mode cannot be satisfied
    // by the starting one.
    _testVehicle->setMode(MAV_MODE_FLAG_CUSTOM_MODE_ENABLED, 0);
    Vehicle* const vehicle = _connect(*_testVehicle, uint8_t(vehicleType));
    QVERIFY(vehicle);
    APMFirmwarePlugin* const plugin = _plugin(vehicle);
    if (operation == QLatin1String("pause")) {
        plugin->pauseVehicle(vehicle);
    } else if (operation == QLatin1String("smart rtl")) {
        plugin->guidedModeRTL(vehicle, true);
    } else if (operation == QLatin1String("land")) {
        plugin->guidedModeLand(vehicle);
    } else if (operation == QLatin1String("guided")) {
        plugin->setGuidedMode(vehicle, true);
    } else {
        // The remaining row gives a mode by its display name, which the plugin has to translate
        // into the number.
        vehicle->setFlightMode(operation);
    }
    // The Vehicle's mode changes through the scripted vehicle's heartbeat, so this proves that the
    // vehicle took the mode and not merely that a command left.
    QTRY_COMPARE_WITH_TIMEOUT(vehicle->customMode(), customMode, 2000);
    const QList<TestVehicleCommands::Command> setModes = _commands(MAV_CMD_DO_SET_MODE);
    QCOMPARE(setModes.count(), 1);
    // Parameter 1 is the base mode with only the custom mode flag, value 1; parameter 2 is the
    // custom mode, sent as a float.
    QCOMPARE(setModes.first().params[0], 1.0f);
    QCOMPARE(setModes.first().params[1], float(customMode));
    // The older SET_MODE message must not be sent beside the command.
    QCOMPARE(_testVehicle->receivedCount(MAVLINK_MSG_ID_SET_MODE), 0);
    QCOMPARE(_backend->messages, QStringList());
}

void tst_APMFirmwarePluginVehicle::copterTakeoff()
{
    Vehicle* const vehicle = _connect(*_testVehicle, copter);
    QVERIFY(vehicle);
    // Gives the vehicle a known altitude. Without one the takeoff is refused, as the last part of
    // this test shows.
    vehicle->altitudeAMSL()->setRawValue(488.0);
    // Below the minimum (3.048 m without PILOT_TKOFF_ALT): the minimum.
    QVERIFY(_plugin(vehicle)->performGuidedTakeoff(vehicle, 1.0));
    QTRY_COMPARE_WITH_TIMEOUT(_commands(MAV_CMD_NAV_TAKEOFF).count(), 1, 2000);
    // The interval request goes out at connect, independently of the takeoff, so it is left out of
    // the order compared here.
    QList<uint16_t> order;
    for (const TestVehicleCommands::Command& command : _testVehicle->commands().received()) {
        if (command.command != MAV_CMD_SET_MESSAGE_INTERVAL) {
            order << command.command;
        }
    }
    // Guided has to come first and arming before the takeoff, because each step relies on the
    // vehicle having taken the one before.
    QCOMPARE(order, QList<uint16_t>({ MAV_CMD_DO_SET_MODE, MAV_CMD_COMPONENT_ARM_DISARM, MAV_CMD_NAV_TAKEOFF }));
    QCOMPARE(_commands(MAV_CMD_DO_SET_MODE).first().params[1], 4.0f);
    // The altitude is parameter 7, index 6. 1 m was asked for, so the minimum of 3.048 m is sent
    // instead.
    QCOMPARE(_commands(MAV_CMD_NAV_TAKEOFF).first().params[6], 3.048f);
    QVERIFY(vehicle->armed());
    // Lets the first takeoff command be answered before the same command is sent again.
    QVERIFY(_flush(*vehicle, *_testVehicle));

    // Above the minimum: the asked altitude.
    _plugin(vehicle)->guidedModeTakeoff(vehicle, 12.0);
    QTRY_COMPARE_WITH_TIMEOUT(_commands(MAV_CMD_NAV_TAKEOFF).count(), 2, 2000);
    QCOMPARE(_commands(MAV_CMD_NAV_TAKEOFF).last().params[6], 12.0f);
    QCOMPARE(_backend->messages, QStringList());

    // Position unknown: nothing sent.
    vehicle->altitudeAMSL()->setRawValue(std::nan(""));
    // NaN stands for an altitude not known. The refusal is immediate: the call returns false and
    // the message is there without waiting.
    QVERIFY(!_plugin(vehicle)->performGuidedTakeoff(vehicle, 12.0));
    QCOMPARE(_backend->messages, QStringList({ QStringLiteral("Unable to takeoff, vehicle position not known.") }));
}

void tst_APMFirmwarePluginVehicle::roverRefusesTakeoff()
{
    Vehicle* const vehicle = _connect(*_testVehicle, rover);
    QVERIFY(vehicle);
    // With the altitude known, the refusal below is about the type of vehicle and not about a
    // missing position.
    vehicle->altitudeAMSL()->setRawValue(10.0);
    _plugin(vehicle)->guidedModeTakeoff(vehicle, 10.0);
    _plugin(vehicle)->guidedModeChangeAltitude(vehicle, 5.0, true);
    QCOMPARE(_backend->messages,
        QStringList({ QStringLiteral("Vehicle does not support guided takeoff"),
            QStringLiteral("Change altitude not supported.") }));
    // The refusals themselves send nothing, so only after a flush do the zero counts show that no
    // command was still on its way.
    QVERIFY(_flush(*vehicle, *_testVehicle));
    // Counts cannot be negative, so a sum of 0 means that neither command was sent.
    QCOMPARE(_commands(MAV_CMD_DO_SET_MODE).count() + _commands(MAV_CMD_NAV_TAKEOFF).count(), 0);
}

void tst_APMFirmwarePluginVehicle::goToLearnsReposition_data()
{
    // The second columns are totals after two go-tos. The first go-to sends one of each; the
    // second adds only the form that works, giving 2 commands and 1 item, or 1 command and 2
    // items.
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("secondRepositions");
    QTest::addColumn<int>("secondMissionItems");
    QTest::newRow("accepted: the command from then on") << int(MAV_RESULT_ACCEPTED) << 2 << 1;
    QTest::newRow("unsupported: the mission item from then on") << int(MAV_RESULT_UNSUPPORTED) << 1 << 2;
}

// The first go-to does not know whether the vehicle supports DO_REPOSITION and sends the command
// and the guided mission item together. The answer to the command decides what the second one
// sends.
void tst_APMFirmwarePluginVehicle::goToLearnsReposition()
{
    QFETCH(int, result);
    QFETCH(int, secondRepositions);
    QFETCH(int, secondMissionItems);
    _testVehicle->commands().setResult(MAV_CMD_DO_REPOSITION, uint8_t(result));
    Vehicle* const vehicle = _connect(*_testVehicle, copter);
    QVERIFY(vehicle);
    // Two different altitudes make it visible which one each form uses: the command carries 488 m
    // above sea level in the global frame, the mission item 20 m in the relative frame.
    vehicle->altitudeRelative()->setRawValue(20.0);
    vehicle->altitudeAMSL()->setRawValue(488.0);
    APMFirmwarePlugin* const plugin = _plugin(vehicle);

    // Support unknown: both.
    plugin->guidedModeGotoLocation(vehicle, target);
    QTRY_COMPARE_WITH_TIMEOUT(_testVehicle->receivedCount(MAVLINK_MSG_ID_MISSION_ITEM), 1, 2000);
    // The acknowledgement has to reach the plugin before the second go-to; otherwise support would
    // still be unknown and both forms would be sent again.
    QVERIFY(_flush(*vehicle, *_testVehicle));
    const QList<TestVehicleCommands::Command> repositions = _commands(MAV_CMD_DO_REPOSITION);
    QCOMPARE(repositions.count(), 1);
    QVERIFY(repositions.first().commandInt);
    QCOMPARE(int(repositions.first().frame), int(MAV_FRAME_GLOBAL));
    // COMMAND_INT carries degrees times 1e7 as integers: 47.001 becomes 470010000 and 8.002
    // becomes 80020000. A float parameter could not hold that many digits.
    QCOMPARE(repositions.first().x, int32_t(470010000));
    QCOMPARE(repositions.first().y, int32_t(80020000));
    // In DO_REPOSITION a speed of -1 leaves the vehicle's default, flag 1 lets it change mode for
    // the move, and a NaN yaw asks for no particular heading.
    QCOMPARE(repositions.first().params[0], -1.0f);
    QCOMPARE(repositions.first().params[1], 1.0f);
    QVERIFY(std::isnan(repositions.first().params[3]));
    QCOMPARE(repositions.first().params[6], 488.0f);
    mavlink_mission_item_t item {};
    const mavlink_message_t itemMessage = _testVehicle->receivedOf(MAVLINK_MSG_ID_MISSION_ITEM).first().message;
    mavlink_decode_mission_item(&itemMessage, &item);
    // The value 2 in current tells ArduPilot that the item is a guided target to fly to now, not
    // part of a mission being uploaded.
    QCOMPARE(int(item.current), 2);
    QCOMPARE(int(item.frame), int(MAV_FRAME_GLOBAL_RELATIVE_ALT));
    QCOMPARE(int(item.command), int(MAV_CMD_NAV_WAYPOINT));
    QCOMPARE(item.z, 20.0f);

    plugin->guidedModeGotoLocation(vehicle, target);
    QVERIFY(_flush(*vehicle, *_testVehicle));
    // Totals over both go-tos, as the data rows give them.
    QCOMPARE(_commands(MAV_CMD_DO_REPOSITION).count(), secondRepositions);
    QCOMPARE(_testVehicle->receivedCount(MAVLINK_MSG_ID_MISSION_ITEM), secondMissionItems);
    QCOMPARE(_backend->messages, QStringList());
}

// The plugin turns the vehicle by a relative angle with a direction, worked out from its position,
// its heading and the bearing of the target. The three calls cover an unknown position, a turn to
// the left and no turn at all.
void tst_APMFirmwarePluginVehicle::rotate()
{
    _testVehicle->commands().setFollowsModeAndArming(true);
    Vehicle* const vehicle = _connect(*_testVehicle, copter);
    QVERIFY(vehicle);
    // Position unknown: no direction to turn to.
    _plugin(vehicle)->guidedModeChangeHeading(vehicle, target);
    QCOMPARE(
        _backend->messages, QStringList({ QStringLiteral("Unable to change heading, vehicle position not known.") }));
    vehicle->setCoordinate(position);
    const double azimuth = position.azimuthTo(target);
    // The target bears about 54 degrees from the position, so the heading is about 84. The
    // shortest way is 30 degrees back, sent as angle 30 with direction -1.
    vehicle->heading()->setRawValue(azimuth + 30.0);
    _plugin(vehicle)->guidedModeChangeHeading(vehicle, target);
    // Makes sure the first turn has arrived and been answered before the same command is sent
    // again.
    QVERIFY(_flush(*vehicle, *_testVehicle));
    // Exactly on the heading: angle 0 counts as the negative direction.
    vehicle->heading()->setRawValue(float(azimuth));
    _plugin(vehicle)->guidedModeChangeHeading(vehicle, target);
    QTRY_COMPARE_WITH_TIMEOUT(_commands(MAV_CMD_CONDITION_YAW).count(), 2, 2000);
    const TestVehicleCommands::Command turn = _commands(MAV_CMD_CONDITION_YAW).first();
    // The bearing is computed in floating point, so the angle is compared with a margin of 0.01
    // degree.
    QVERIFY(std::abs(turn.params[0] - 30.0f) < 0.01f);
    QCOMPARE(turn.params[2], -1.0f);
    // Parameter 4 set to 1 marks the angle as relative to the present heading; as an absolute one,
    // 30 would be a compass direction.
    QCOMPARE(turn.params[3], 1.0f);
    const TestVehicleCommands::Command none = _commands(MAV_CMD_CONDITION_YAW).last();
    QVERIFY(std::abs(none.params[0]) < 0.01f);
    QCOMPARE(none.params[2], -1.0f);
}

void tst_APMFirmwarePluginVehicle::altitudeChange()
{
    Vehicle* const vehicle = _connect(*_testVehicle, copter);
    QVERIFY(vehicle);
    vehicle->altitudeRelative()->setRawValue(20.0);
    // A change of 5 mm is too small to act on. It must not even switch the mode, which would take
    // the vehicle out of what it is doing for nothing.
    _plugin(vehicle)->guidedModeChangeAltitude(vehicle, 0.005, false);
    QVERIFY(_flush(*vehicle, *_testVehicle));
    QCOMPARE(_commands(MAV_CMD_DO_SET_MODE).count(), 0);
    QCOMPARE(_testVehicle->receivedCount(MAVLINK_MSG_ID_SET_POSITION_TARGET_LOCAL_NED), 0);

    _plugin(vehicle)->guidedModeChangeAltitude(vehicle, 5.0, false);
    QTRY_COMPARE_WITH_TIMEOUT(_testVehicle->receivedCount(MAVLINK_MSG_ID_SET_POSITION_TARGET_LOCAL_NED), 1, 2000);
    // A real change switches to Guided first, as the earlier small one did not.
    QCOMPARE(_commands(MAV_CMD_DO_SET_MODE).count(), 1);
    mavlink_set_position_target_local_ned_t setTarget {};
    const mavlink_message_t message
        = _testVehicle->receivedOf(MAVLINK_MSG_ID_SET_POSITION_TARGET_LOCAL_NED).first().message;
    mavlink_decode_set_position_target_local_ned(&message, &setTarget);
    // In a north-east-down frame z points downwards, so climbing by 5 m is -5.
    QCOMPARE(setTarget.z, -5.0f);
    // A set bit means that a field is ignored. 0xFFF8 leaves only the lowest three bits clear, so
    // just the position x, y and z are used.
    QCOMPARE(int(setTarget.type_mask), 0xFFF8);
    QCOMPARE(int(setTarget.coordinate_frame), int(MAV_FRAME_LOCAL_OFFSET_NED));
    QCOMPARE(int(setTarget.target_system), vehicle->id());
    // 190 is the component id of the ground station as the sender.
    QCOMPARE(int(message.compid), 190);
}

void tst_APMFirmwarePluginVehicle::guidedWaitOutlivesVehicle_data()
{
    QTest::addColumn<bool>("goTo");
    QTest::newRow("go to location") << true;
    QTest::newRow("change altitude") << false;
}

// The link drops while the operation waits for Guided mode: the vehicle is deleted inside the wait,
// and the operation must end there instead of reading the deleted vehicle.
void tst_APMFirmwarePluginVehicle::guidedWaitOutlivesVehicle()
{
    QFETCH(bool, goTo);
    // The vehicle acknowledges the mode change but never reports it, so only its removal ends the wait.
    _testVehicle->commands().setFollowsModeAndArming(false);
    Vehicle* const vehicle = _connect(*_testVehicle, copter);
    QVERIFY(vehicle);
    // Position and altitudes are set so that the operation gets as far as the wait instead of
    // being refused before it.
    vehicle->setCoordinate(position);
    vehicle->altitudeRelative()->setRawValue(20.0);
    vehicle->altitudeAMSL()->setRawValue(488.0);
    APMFirmwarePlugin* const plugin = _plugin(vehicle);
    // A step of 60 s makes a wait that misses the removal plainly longer than one that ends with
    // it about 100 ms in.
    constexpr int stepMsecs = 60000;
    plugin->setWaitStepMsecs(stepMsecs);
    // The plugin outlives the vehicle and is used by later tests, so the step is restored on every
    // way out, a failed check included.
    const auto restoreStep = qScopeGuard([plugin] { plugin->setWaitStepMsecs(FirmwarePlugin::waitStepMsecs); });

    const SharedLinkInterfacePtr link = vehicle->vehicleLinkManager()->primaryLink();
    QVERIFY(link);
    // Fires inside the event loop that the operation's wait runs. The lambda holds a shared
    // reference, so the link stays alive until it has been disconnected.
    QTimer::singleShot(100, link.get(), [link] { link->disconnect(); });
    // Becomes null when the Vehicle is deleted. After the operation the plain pointer is dangling
    // and only this one may be looked at.
    const QPointer<Vehicle> guard(vehicle);
    const QDeadlineTimer halfAStep(stepMsecs / 2);
    // Announced because any other warning fails the test. It is required too: the test fails if
    // the wait ends without giving it.
    QTest::ignoreMessage(QtWarningMsg, "Vehicle went away while waiting for flight mode \"Guided\"");
    if (goTo) {
        // Called through the Vehicle, so one of its own member functions is still on the stack
        // when it is deleted.
        vehicle->guidedModeGotoLocation(target);
    } else {
        vehicle->guidedModeChangeAltitude(5.0, false);
    }
    QVERIFY(!guard);
    QVERIFY2(!halfAStep.hasExpired(), "the wait ran on to the end of its step after the vehicle went");
    // Nothing may be sent after the wait has failed, neither the go-to's item nor the altitude
    // target.
    QCOMPARE(_testVehicle->receivedCount(MAVLINK_MSG_ID_MISSION_ITEM), 0);
    QCOMPARE(_testVehicle->receivedCount(MAVLINK_MSG_ID_SET_POSITION_TARGET_LOCAL_NED), 0);
}

// ArduPilot numbers its items from the home item, 0, and clears the current item to -1: the
// operator then sees no item instead of the previous one.
void tst_APMFirmwarePluginVehicle::clearedMissionItemIndex()
{
    Vehicle* const vehicle = _connect(*_testVehicle, copter);
    QVERIFY(vehicle);
    // Starts from an index other than 0, so that the 0 after clearing is a change and not the
    // initial value.
    vehicle->updateMissionItemIndex(3);
    QCOMPARE(vehicle->missionItemIndex()->rawValue().toInt(), 3);
    vehicle->updateMissionItemIndex(-1);
    QCOMPARE(vehicle->missionItemIndex()->rawValue().toInt(), 0);
    // A cleared index does not stick: the next valid one is taken as usual.
    vehicle->updateMissionItemIndex(2);
    QCOMPARE(vehicle->missionItemIndex()->rawValue().toInt(), 2);
}

void tst_APMFirmwarePluginVehicle::startMission_data()
{
    QTest::addColumn<int>("vehicleType");
    QTest::addColumn<uint>("modeBeforeArming");
    QTest::addColumn<int>("missionStarts");
    // The two types start differently. A plane goes straight to Auto, mode 10, and arming is
    // enough; a copter is armed in Guided, mode 4, and then needs MISSION_START.
    QTest::newRow("plane: auto, armed, no MISSION_START") << int(plane) << 10u << 0;
    QTest::newRow("copter: guided, armed, MISSION_START") << int(copter) << 4u << 1;
}

void tst_APMFirmwarePluginVehicle::startMission()
{
    QFETCH(int, vehicleType);
    QFETCH(uint, modeBeforeArming);
    QFETCH(int, missionStarts);
    Vehicle* const vehicle = _connect(*_testVehicle, uint8_t(vehicleType));
    QVERIFY(vehicle);
    _plugin(vehicle)->startMission(vehicle);
    // Needed above all for the plane, whose expected count of MISSION_START is 0.
    QVERIFY(_flush(*vehicle, *_testVehicle));
    // Only the first mode command is compared, the one that comes before arming.
    QCOMPARE(_commands(MAV_CMD_DO_SET_MODE).first().params[1], float(modeBeforeArming));
    QCOMPARE(_commands(MAV_CMD_COMPONENT_ARM_DISARM).count(), 1);
    QCOMPARE(_commands(MAV_CMD_MISSION_START).count(), missionStarts);
    QCOMPARE(_backend->messages, QStringList());
}

// In the air a mission start is nothing more than the change to Auto: the vehicle is armed
// already, and a detour through Guided would interrupt its flight.
void tst_APMFirmwarePluginVehicle::startMissionWhileFlying()
{
    Vehicle* const vehicle = _connect(*_testVehicle, copter);
    QVERIFY(vehicle);
    QVERIFY(!vehicle->flying());
    // Armed and standing by is not flying; armed and active is.
    _testVehicle->setMode(MAV_MODE_FLAG_CUSTOM_MODE_ENABLED | MAV_MODE_FLAG_SAFETY_ARMED, 5);
    _testVehicle->setSystemStatus(MAV_STATE_STANDBY);
    _testVehicle->sendHeartbeat();
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->armed(), 2000);
    QVERIFY(!vehicle->flying());
    // The critical state counts as flying as well, so a vehicle in trouble in the air is not
    // handled as one on the ground.
    _testVehicle->setSystemStatus(MAV_STATE_CRITICAL);
    _testVehicle->sendHeartbeat();
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->flying(), 2000);

    _plugin(vehicle)->startMission(vehicle);
    // Compared at once, since startMission() has waited for the vehicle to report the mode before
    // it returns.
    QCOMPARE(vehicle->flightMode(), QStringLiteral("Auto"));
    QVERIFY(_flush(*vehicle, *_testVehicle));
    QCOMPARE(_commands(MAV_CMD_DO_SET_MODE).count(), 1);
    QCOMPARE(_commands(MAV_CMD_COMPONENT_ARM_DISARM).count(), 0);
    QCOMPARE(_commands(MAV_CMD_MISSION_START).count(), 0);
}

void tst_APMFirmwarePluginVehicle::startMissionWaitOutlivesVehicle_data()
{
    QTest::addColumn<int>("vehicleType");
    QTest::addColumn<uint>("customMode");
    QTest::addColumn<bool>("flying");
    QTest::addColumn<QString>("warning");
    // The starting state picks the wait that is reached. A copter in mode 5 must first get to
    // Guided, a plane or a flying copter to Auto.
    QTest::newRow("copter: guided wait") << int(
        copter) << 5u << false << QStringLiteral("Vehicle went away while waiting for flight mode \"Guided\"");
    QTest::newRow("plane: auto wait") << int(plane) << 0u << false
                                      << QStringLiteral("Vehicle went away while waiting for flight mode \"Auto\"");
    QTest::newRow("flying copter: auto wait")
        << int(copter) << 5u << true << QStringLiteral("Vehicle went away while waiting for flight mode \"Auto\"");
    // Mode 4 is already Guided, so that wait is over at once and the one for arming is reached.
    QTest::newRow("copter: arming wait") << int(copter) << 4u << false
                                         << QStringLiteral("Vehicle went away while waiting for arming");
}

// The link drops while starting the mission waits on the vehicle: the vehicle is gone, so the
// operator is told of no refusal.
void tst_APMFirmwarePluginVehicle::startMissionWaitOutlivesVehicle()
{
    QFETCH(int, vehicleType);
    QFETCH(uint, customMode);
    QFETCH(bool, flying);
    QFETCH(QString, warning);
    // The vehicle never reports a new mode or arming, so only its removal ends the wait.
    _testVehicle->commands().setFollowsModeAndArming(false);
    // Set before connecting, so that the first heartbeats already tell the state the row needs.
    _testVehicle->setMode(MAV_MODE_FLAG_CUSTOM_MODE_ENABLED | (flying ? MAV_MODE_FLAG_SAFETY_ARMED : 0), customMode);
    if (flying) {
        _testVehicle->setSystemStatus(MAV_STATE_CRITICAL);
    }
    Vehicle* const vehicle = _connect(*_testVehicle, uint8_t(vehicleType));
    QVERIFY(vehicle);
    _testVehicle->sendHeartbeat();
    // Confirms the starting state. With the wrong one the start would stop in another wait and
    // give another warning.
    QTRY_COMPARE_WITH_TIMEOUT(vehicle->flying(), flying, 2000);
    QCOMPARE(vehicle->armed(), flying);
    APMFirmwarePlugin* const plugin = _plugin(vehicle);
    constexpr int stepMsecs = 60000;
    // As in the guided wait test, a long step separates a wait ended by the removal from one that
    // ran its course.
    plugin->setWaitStepMsecs(stepMsecs);
    const auto restoreStep = qScopeGuard([plugin] { plugin->setWaitStepMsecs(FirmwarePlugin::waitStepMsecs); });

    const SharedLinkInterfacePtr link = vehicle->vehicleLinkManager()->primaryLink();
    QVERIFY(link);
    QTimer::singleShot(100, link.get(), [link] { link->disconnect(); });
    const QPointer<Vehicle> guard(vehicle);
    const QDeadlineTimer halfAStep(stepMsecs / 2);
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    // The Vehicle is deleted inside this call.
    plugin->startMission(vehicle);
    QVERIFY(!guard);
    QVERIFY2(!halfAStep.hasExpired(), "the wait ran on to the end of its step after the vehicle went");
    QCOMPARE(_backend->messages, QStringList());
}

void tst_APMFirmwarePluginVehicle::incomingFixUps_data()
{
    QTest::addColumn<int>("msgid");
    QTest::addColumn<int>("rssi");
    QTest::addColumn<int>("expected");
    // RC_CHANNELS counts 0 to 254 and keeps 255 for unknown: 127 of 254 gives 50 percent.
    // RC_CHANNELS_RAW uses the whole range up to 255, so 127 gives 49.8, cut to 49, and 255 is a
    // full 100.
    QTest::newRow("RC_CHANNELS 254") << 65 << 254 << 100;
    QTest::newRow("RC_CHANNELS 255 unknown") << 65 << 255 << 255;
    QTest::newRow("RC_CHANNELS 127") << 65 << 127 << 50;
    QTest::newRow("RC_CHANNELS 0") << 65 << 0 << 0;
    QTest::newRow("RC_CHANNELS_RAW 255") << 35 << 255 << 100;
    QTest::newRow("RC_CHANNELS_RAW 127") << 35 << 127 << 49;
}

// Passes a packed message straight to the plugin's filter, so the result can be examined as the
// filter left it, without a trip over the link.
void tst_APMFirmwarePluginVehicle::incomingFixUps()
{
    QFETCH(int, msgid);
    QFETCH(int, rssi);
    QFETCH(int, expected);
    Vehicle* const vehicle = _connect(*_testVehicle, copter);
    QVERIFY(vehicle);
    const SharedLinkInterfacePtr link = vehicle->vehicleLinkManager()->primaryLink();
    QVERIFY(link);
    // Taken before the filter runs. A fix-up that packed the message again on the link's own
    // channel would advance this number, and the vehicle would see a gap in the ground station's
    // messages.
    const uint8_t gcsSequence = mavlink_get_channel_status(link->mavlinkChannel())->current_tx_seq;

    mavlink_message_t message {};
    if (msgid == MAVLINK_MSG_ID_RC_CHANNELS) {
        // Only the first channel is 1500, the others are 0. It is checked below to show that
        // fields other than the RSSI survive.
        const uint16_t channels[18] = { 1500 };
        mavlink_pack_rc_channels(1, 1, TestVehicle::packChannel, &message, 0, 18, channels[0], channels[1], channels[2],
            channels[3], channels[4], channels[5], channels[6], channels[7], channels[8], channels[9], channels[10],
            channels[11], channels[12], channels[13], channels[14], channels[15], channels[16], channels[17],
            uint8_t(rssi));
    } else {
        mavlink_pack_rc_channels_raw(1, 1, TestVehicle::packChannel, &message, 0, 0, 1500, 1500, 1500, 1500, 1500, 1500,
            1500, 1500, uint8_t(rssi));
    }
    // The checksum covers the sequence number, so the one from packing no longer fits. The fix-up
    // has to keep 77 and compute the checksum for it.
    message.seq = 77;
    QVERIFY(_plugin(vehicle)->filterIncomingMessage(vehicle, &message));
    int actual = -1;
    if (msgid == MAVLINK_MSG_ID_RC_CHANNELS) {
        mavlink_rc_channels_t decoded {};
        mavlink_decode_rc_channels(&message, &decoded);
        actual = decoded.rssi;
        QCOMPARE(int(decoded.chan1_raw), 1500);
    } else {
        mavlink_rc_channels_raw_t decoded {};
        mavlink_decode_rc_channels_raw(&message, &decoded);
        actual = decoded.rssi;
        QCOMPARE(int(decoded.chan8_raw), 1500);
    }
    QCOMPARE(actual, expected);
    // Still the vehicle's message: its ids and sequence number, a good frame, and the ground
    // station's own link sequence untouched.
    QCOMPARE(int(message.sysid), 1);
    QCOMPARE(int(message.compid), 1);
    QCOMPARE(int(message.seq), 77);
    QVERIFY(frameIsGood(message));
    QCOMPARE(mavlink_get_channel_status(link->mavlinkChannel())->current_tx_seq, gcsSequence);
}

// ArduPilot sends each parameter as a float with the value itself, while the rest of the program
// expects the integer's bytes in that field. The rows give those bytes in little-endian order.
void tst_APMFirmwarePluginVehicle::paramValueTypes_data()
{
    QTest::addColumn<int>("compid");
    QTest::addColumn<int>("type");
    QTest::addColumn<float>("value");
    QTest::addColumn<QByteArray>("bytes"); // the value field afterwards
    const auto floatBytes = [](float value) { return QByteArray(reinterpret_cast<const char*>(&value), 4); };
    // -5 as an 8-bit integer is the byte fb, and the unused bytes are zero.
    QTest::newRow("int8 -5") << 1 << 2 << -5.0f << QByteArray::fromHex("fb000000");
    QTest::newRow("uint8 200") << 1 << 1 << 200.0f << QByteArray::fromHex("c8000000");
    QTest::newRow("int16 -2") << 1 << 4 << -2.0f << QByteArray::fromHex("feff0000");
    // 3000000000 is b2d05e00 in hexadecimal, stored lowest byte first. It is beyond the signed
    // 32-bit range, so it must be converted as unsigned.
    QTest::newRow("uint32 3e9") << 1 << 5 << 3.0e9f << QByteArray::fromHex("005ed0b2");
    QTest::newRow("int32 -1") << 1 << 6 << -1.0f << QByteArray::fromHex("ffffffff");
    // NaN has no integer value, so it becomes 0 instead of being converted.
    QTest::newRow("int32 NaN") << 1 << 6 << std::nanf("") << QByteArray::fromHex("00000000");
    QTest::newRow("real32 untouched") << 1 << 9 << 1.5f << floatBytes(1.5f);
    // Component 240 is never treated as ArduPilot and 50 has not been heard, so the float stays as
    // it came even though the type says int8.
    QTest::newRow("udp bridge untouched") << 240 << 2 << -5.0f << floatBytes(-5.0f);
    QTest::newRow("unknown component untouched") << 50 << 2 << -5.0f << floatBytes(-5.0f);
}

void tst_APMFirmwarePluginVehicle::paramValueTypes()
{
    QFETCH(int, compid);
    QFETCH(int, type);
    QFETCH(float, value);
    QFETCH(QByteArray, bytes);
    Vehicle* const vehicle = _connect(*_testVehicle, copter);
    QVERIFY(vehicle);
    // The bridge says it is ArduPilot; it still never counts as such.
    mavlink_message_t heartbeat {};
    // The third value after the message pointer's type, the autopilot field 3, is what claims
    // ArduPilot; the claim alone must not be believed for component 240.
    mavlink_pack_heartbeat(1, 240, TestVehicle::packChannel, &heartbeat, 6, 3, 0, 0, 4, 3);
    _plugin(vehicle)->filterIncomingMessage(vehicle, &heartbeat);
    QVERIFY(!_plugin(vehicle)->isArduPilotComponent(1, 240));
    // The autopilot itself became known through the heartbeats sent while connecting.
    QVERIFY(_plugin(vehicle)->isArduPilotComponent(1, 1));

    mavlink_message_t message {};
    mavlink_pack_param_value(
        1, uint8_t(compid), TestVehicle::packChannel, &message, "SOME_PARAM", value, uint8_t(type), 10, 3);
    _plugin(vehicle)->filterIncomingMessage(vehicle, &message);
    mavlink_param_value_t decoded {};
    mavlink_decode_param_value(&message, &decoded);
    // Compared as bytes, not as floats: the bits of the integer -1, ffffffff, are a NaN when read
    // as a float, and a NaN never equals itself.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(&decoded.param_value), 4), bytes);
    QCOMPARE(QByteArray(decoded.param_id, 10), QByteArray("SOME_PARAM"));
    QCOMPARE(int(decoded.param_index), 3);
    QCOMPARE(int(message.compid), compid);
    QVERIFY(frameIsGood(message));
}

void tst_APMFirmwarePluginVehicle::statusTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("severity");
    // The marker text may stand anywhere in the message, but its case matters. A match lowers the
    // severity from warning, 4, to info, 6.
    QTest::newRow("place vehicle") << "Please Place vehicle level" << 6;
    QTest::newRow("calibration successful") << "Calibration successful" << 6;
    QTest::newRow("lower case stays") << "place vehicle level" << 4;
    QTest::newRow("other text stays") << "PreArm: RC not calibrated" << 4;
}

void tst_APMFirmwarePluginVehicle::statusTexts()
{
    QFETCH(QString, text);
    QFETCH(int, severity);
    Vehicle* const vehicle = _connect(*_testVehicle, copter);
    QVERIFY(vehicle);
    mavlink_message_t message {};
    // Sent as a warning in every row, so both a changed and an unchanged severity can be told from
    // the result.
    mavlink_pack_statustext(
        1, 1, TestVehicle::packChannel, &message, MAV_SEVERITY_WARNING, text.toLatin1().constData(), 0, 0);
    _plugin(vehicle)->filterIncomingMessage(vehicle, &message);
    mavlink_statustext_t decoded {};
    mavlink_decode_statustext(&message, &decoded);
    QCOMPARE(int(decoded.severity), severity);
    QCOMPARE(QString::fromLatin1(decoded.text), text);
    QCOMPARE(int(message.sysid), 1);
    QVERIFY(frameIsGood(message));
}

// The frame a vehicle names in its status text decides whether its motors are coaxial. The answer
// has to be kept for each vehicle, not in the plugin.
void tst_APMFirmwarePluginVehicle::frameIsPerVehicle()
{
    Vehicle* const vehicle = _connect(*_testVehicle, copter);
    QVERIFY(vehicle);
    TestVehicle second;
    second.setSystemId(2);
    Vehicle* const secondVehicle = _connect(second, copter);
    QVERIFY(secondVehicle);
    // Both vehicles have the same plugin object, which is what makes the separate answers below
    // worth checking.
    QCOMPARE(vehicle->firmwarePlugin(), secondVehicle->firmwarePlugin());

    const auto frameText = [](TestVehicle& from, const char* text) {
        from.send(mavlink_pack_statustext, uint8_t(MAV_SEVERITY_INFO), text, uint16_t(0), uint8_t(0));
    };
    QSignalSpy heard(vehicle, &Vehicle::mavlinkMessageReceived);
    frameText(*_testVehicle, "Frame: OCTA_QUAD");
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->firmwarePlugin()->coaxialMotors(vehicle), 2000);
    // The first vehicle's OCTA_QUAD must not make the second one coaxial.
    QVERIFY(!secondVehicle->firmwarePlugin()->coaxialMotors(secondVehicle));
    frameText(*_testVehicle, "Motors: Frame: QUAD"); // not at the start: no change
    frameText(*_testVehicle, "Frame: QUAD");
    QTRY_VERIFY_WITH_TIMEOUT(!vehicle->firmwarePlugin()->coaxialMotors(vehicle), 2000);
    frameText(*_testVehicle, "Frame: Y6");
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->firmwarePlugin()->coaxialMotors(vehicle), 2000);
    // An empty frame name clears the answer that Y6 gave, instead of leaving the old one in force.
    frameText(*_testVehicle, "Frame: ");
    QTRY_VERIFY_WITH_TIMEOUT(!vehicle->firmwarePlugin()->coaxialMotors(vehicle), 2000);
    // As with every local second vehicle, the links have to go before it does.
    _links.reset();
}

void tst_APMFirmwarePluginVehicle::outgoingParamSet()
{
    Vehicle* const vehicle = _connect(*_testVehicle, copter);
    QVERIFY(vehicle);
    const SharedLinkInterfacePtr link = vehicle->vehicleLinkManager()->primaryLink();
    QVERIFY(link);
    // Builds the message as the rest of the program does: the integer's bits are copied into the
    // float field, not converted. Packing it takes a sequence number from the link's channel.
    const auto paramSet = [&link](uint8_t component, int32_t value) {
        float unionValue = 0;
        std::memcpy(&unionValue, &value, 4);
        mavlink_message_t message {};
        mavlink_pack_param_set(
            255, 190, link->mavlinkChannel(), &message, 1, component, "RC7_OPTION", unionValue, MAV_PARAM_TYPE_INT32);
        return message;
    };
    mavlink_message_t message = paramSet(1, -7);
    const uint8_t sequence = message.seq;
    // Read after the packing, which has advanced it already. From here on the adjustment must
    // leave it alone.
    const uint8_t channelSequence = mavlink_get_channel_status(link->mavlinkChannel())->current_tx_seq;
    _plugin(vehicle)->adjustOutgoingMessage(vehicle, link.get(), &message);
    mavlink_param_set_t decoded {};
    mavlink_decode_param_set(&message, &decoded);
    // The integer bits for -7 have become the float -7.0, the form ArduPilot expects.
    QCOMPARE(decoded.param_value, -7.0f);
    QCOMPARE(int(message.seq), int(sequence));
    QCOMPARE(mavlink_get_channel_status(link->mavlinkChannel())->current_tx_seq, channelSequence);
    QVERIFY(frameIsGood(message));

    // A component never heard is not known to be ArduPilot: left alone.
    mavlink_message_t other = paramSet(77, 1);
    // A full copy, so the comparison below covers the header, payload and checksum together.
    const mavlink_message_t before = other;
    _plugin(vehicle)->adjustOutgoingMessage(vehicle, link.get(), &other);
    QCOMPARE(std::memcmp(&before, &other, sizeof(other)), 0);

    // On the way out through the vehicle: the vehicle receives the float form.
    vehicle->transmitOnLink(link.get(), paramSet(1, 42));
    // Here nothing calls the adjustment directly: the float that arrives shows that sending
    // through the vehicle applies it.
    QTRY_COMPARE_WITH_TIMEOUT(_testVehicle->receivedCount(MAVLINK_MSG_ID_PARAM_SET), 1, 2000);
    const mavlink_message_t received = _testVehicle->receivedOf(MAVLINK_MSG_ID_PARAM_SET).first().message;
    mavlink_decode_param_set(&received, &decoded);
    QCOMPARE(decoded.param_value, 42.0f);
}

// The report is refused for a missing home position, then for a capability mask that is not
// complete, and is sent only when both are there. Each refusal reaches the operator once per
// vehicle.
void tst_APMFirmwarePluginVehicle::followMe()
{
    Vehicle* const vehicle = _connect(*_testVehicle, copter);
    QVERIFY(vehicle);
    TestVehicle second;
    second.setSystemId(2);
    Vehicle* const secondVehicle = _connect(second, copter);
    QVERIFY(secondVehicle);
    APMFirmwarePlugin* const plugin = _plugin(vehicle);
    _backend->messages.clear();

    FollowMe::GCSMotionReport report;
    report.latitudeE7 = 470000000;
    report.longitudeE7 = 80000000;
    report.velocityX = 1.5;
    report.velocityY = -0.5;
    report.headingDeg = 90;
    const QString homeUnknown = QStringLiteral("Follow failed: Home position not set.");
    const QString noPosition
        = QStringLiteral("Follow failed: Ground station cannot provide required position information.");
    // Once for each vehicle, however often follow-me tries.
    for (int i = 0; i < 2; i++) {
        plugin->sendGCSMotionReport(vehicle, report, 1);
        plugin->sendGCSMotionReport(secondVehicle, report, 1);
    }
    // Four attempts, two messages: one for each vehicle.
    QCOMPARE(_backend->messages, QStringList({ homeUnknown, homeUnknown }));
    vehicle->setHomePosition(QGeoCoordinate(47.0, 8.0, 420.5));
    secondVehicle->setHomePosition(QGeoCoordinate(47.0, 8.0, 420.5));
    _backend->messages.clear();
    // The warning too is given once for each vehicle.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("estimateCapabilities")));
    for (int i = 0; i < 2; i++) {
        plugin->sendGCSMotionReport(vehicle, report, 2);
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("estimateCapabilities")));
    // A different incomplete mask for the second vehicle: 16 alone is refused just like 2 alone.
    plugin->sendGCSMotionReport(secondVehicle, report, 16);
    QCOMPARE(_backend->messages, QStringList({ noPosition, noPosition }));
    QCOMPARE(_testVehicle->receivedCount(MAVLINK_MSG_ID_GLOBAL_POSITION_INT), 0);

    // All three bits that the report needs are set now, so the same data is sent.
    plugin->sendGCSMotionReport(vehicle, report, 1 | 2 | 16);
    QTRY_COMPARE_WITH_TIMEOUT(_testVehicle->receivedCount(MAVLINK_MSG_ID_GLOBAL_POSITION_INT), 1, 2000);
    const mavlink_message_t message = _testVehicle->receivedOf(MAVLINK_MSG_ID_GLOBAL_POSITION_INT).first().message;
    mavlink_global_position_int_t sent {};
    mavlink_decode_global_position_int(&message, &sent);
    QCOMPARE(sent.lat, 470000000);
    QCOMPARE(sent.lon, 80000000);
    // The altitude comes from the vehicle's home position, 420.5 m in millimetres, and not from
    // the report. The relative altitude is therefore 0.
    QCOMPARE(sent.alt, 420500);
    QCOMPARE(sent.relative_alt, 0);
    // Speeds go out in centimetres per second and the heading in hundredths of a degree: 1.5
    // becomes 150, -0.5 becomes -50 and 90 becomes 9000.
    QCOMPARE(int(sent.vx), 150);
    QCOMPARE(int(sent.vy), -50);
    QCOMPARE(int(sent.hdg), 9000);
    QCOMPARE(int(message.compid), 190);
    _links.reset();
}

void tst_APMFirmwarePluginVehicle::followMeReportValuesInRange_data()
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<double>("velocity");
    QTest::addColumn<double>("heading");
    QTest::addColumn<double>("homeAltitude");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<int>("vx");
    QTest::addColumn<int>("hdg");
    QTest::addColumn<int>("alt");
    QTest::newRow("in range") << 2.5 << 90.0 << 420.5 << true << 250 << 9000 << 420500;
    QTest::newRow("velocity NaN") << nan << 90.0 << 420.5 << true << 0 << 9000 << 420500;
    // Infinity and 1e9 are both beyond the 16-bit field and are sent as its end, 32767 or -32768
    // depending on the sign.
    QTest::newRow("velocity infinite") << inf << 90.0 << 420.5 << true << 32767 << 9000 << 420500;
    QTest::newRow("velocity minus infinite") << -inf << 90.0 << 420.5 << true << -32768 << 9000 << 420500;
    QTest::newRow("velocity 1e9") << 1e9 << 90.0 << 420.5 << true << 32767 << 9000 << 420500;
    QTest::newRow("velocity -1e9") << -1e9 << 90.0 << 420.5 << true << -32768 << 9000 << 420500;
    // 65535 is the message's value for an unknown heading.
    QTest::newRow("heading NaN") << 2.5 << nan << 420.5 << true << 250 << 65535 << 420500;
    QTest::newRow("heading infinite") << 2.5 << inf << 420.5 << true << 250 << 65535 << 420500;
    // 1e9 m would be 1e12 mm, so the largest 32-bit value is sent.
    QTest::newRow("home altitude 1e9") << 2.5 << 90.0 << 1e9 << true << 250 << 9000 << 2147483647;
    // Without a usable home altitude nothing is sent, so the last three columns are not looked at
    // in this row and the next.
    QTest::newRow("home altitude NaN") << 2.5 << 90.0 << nan << false << 0 << 0 << 0;
    QTest::newRow("home altitude infinite") << 2.5 << 90.0 << -inf << false << 0 << 0 << 0;
}

// Values out of the message's reach are checked before they become its integers (converting them
// unchecked is undefined, and on this machine gives the field's lowest value or zero): a velocity or
// altitude beyond the field's range is sent as its end, a velocity that is no number as none, a
// heading that is no number as unknown, and a home altitude that is no number sends nothing.
void tst_APMFirmwarePluginVehicle::followMeReportValuesInRange()
{
    QFETCH(double, velocity);
    QFETCH(double, heading);
    QFETCH(double, homeAltitude);
    QFETCH(bool, sent);
    Vehicle* const vehicle = _connect(*_testVehicle, copter);
    QVERIFY(vehicle);
    APMFirmwarePlugin* const plugin = _plugin(vehicle);
    vehicle->setHomePosition(QGeoCoordinate(47.0, 8.0, homeAltitude));
    _backend->messages.clear();
    FollowMe::GCSMotionReport report;
    report.latitudeE7 = 470000000;
    report.longitudeE7 = 80000000;
    // All three axes get the same velocity, which is why the vx column is compared with vx, vy and
    // vz below.
    report.velocityX = velocity;
    report.velocityY = velocity;
    report.velocityZ = velocity;
    report.headingDeg = heading;
    plugin->sendGCSMotionReport(vehicle, report, 1 | 2 | 16);
    if (!sent) {
        // A home position whose altitude is no finite number is reported like one that was never
        // set.
        QCOMPARE(_backend->messages, QStringList { QStringLiteral("Follow failed: Home position not set.") });
        QVERIFY(_flush(*vehicle, *_testVehicle));
        QCOMPARE(_testVehicle->receivedCount(MAVLINK_MSG_ID_GLOBAL_POSITION_INT), 0);
        _links.reset();
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(_testVehicle->receivedCount(MAVLINK_MSG_ID_GLOBAL_POSITION_INT), 1, 2000);
    const mavlink_message_t message = _testVehicle->receivedOf(MAVLINK_MSG_ID_GLOBAL_POSITION_INT).first().message;
    mavlink_global_position_int_t position {};
    mavlink_decode_global_position_int(&message, &position);
    QTEST(int(position.vx), "vx");
    QTEST(int(position.vy), "vx");
    QTEST(int(position.vz), "vx");
    QTEST(int(position.hdg), "hdg");
    QTEST(int(position.alt), "alt");
    QVERIFY(_backend->messages.isEmpty());
    _links.reset();
}

// Stands in for the controller with a local TCP server, and checks that one connection is made,
// that a second vehicle adds none and that it closes with its vehicle.
void tst_APMFirmwarePluginVehicle::soloHandshakeOncePerVehicle()
{
    QTcpServer controller;
    // Port 0 lets the system pick a free one, which is then given to the plugin.
    QVERIFY(controller.listen(QHostAddress::LocalHost, 0));
    APMFirmwarePlugin::setSoloControllerAddress(QHostAddress::LocalHost, controller.serverPort());
    Fact* const videoSource = SettingsManager::instance()->videoSettings()->videoSource();
    // Kept for the end, as the setting is shared with the other tests.
    const QVariant previousSource = videoSource->rawValue();
    // Chosen before connecting, because this video source is what makes the plugin contact the
    // controller when a vehicle appears.
    videoSource->setRawValue(VideoSettings::solo3drVideoSource);

    Vehicle* const vehicle = _connect(*_testVehicle, copter);
    QVERIFY(vehicle);
    QTRY_VERIFY_WITH_TIMEOUT(controller.hasPendingConnections(), 2000);
    // Taking it from the queue leaves hasPendingConnections() false, so a later true would mean
    // another connection. The socket belongs to the server.
    QTcpSocket* const accepted = controller.nextPendingConnection();
    // A second vehicle while the first one's handshake stands makes none of its own.
    TestVehicle second;
    second.setSystemId(2);
    QVERIFY(_connect(second, copter));
    // Gives the event loop time to deliver a further connection before its absence is checked.
    QVERIFY(_flush(*vehicle, *_testVehicle));
    QVERIFY(!controller.hasPendingConnections());

    // The handshake ends with its vehicle.
    QSignalSpy closed(accepted, &QTcpSocket::disconnected);
    _links.reset();
    // The signal may have come already, and then waiting for another would time out, so the count
    // is looked at first.
    QVERIFY(closed.count() == 1 || closed.wait(2000));
    // An end of the connection that follows from the vehicle going is no error to show the
    // operator.
    QCOMPARE(_backend->messages.filter(QStringLiteral("Solo")), QStringList());
    videoSource->setRawValue(previousSource);
}

QTEST_MAIN(tst_APMFirmwarePluginVehicle)
#include "tst_APMFirmwarePluginVehicle.moc"
