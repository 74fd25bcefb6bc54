// The events protocol end to end: the scripted test vehicle publishes health and arming check
// reports over UDP with injected drops, lost events, sequence wraps and current-sequence
// announcements; the vehicle's event handler asks for what is missing and its health and arming
// check report shows each report whole, in order and once.

#include "../events/EventsTestMetadata.h"
#include "ComponentInformationManager.h"
#include "EventHandler.h"
#include "FirmwarePlugin.h"
#include "FirmwarePluginFactory.h"
#include "HealthAndArmingCheckProblem.h"
#include "HealthAndArmingCheckReport.h"
#include "KVXNumericHelpers.h"
#include "QmlObjectListModel.h"
#include "TestVehicleComponentInformation.h"
#include "Vehicle.h"
#include "VehicleTestFixture.h"
#include "msgs/command_long.h"
#include "msgs/event.h"
#include "msgs/request_event.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

using namespace EventsTest;

namespace {

// Custom modes the tests switch a vehicle between. The group number is the bit the report's masks
// use: group 0 is bit 0, group 3 is bit 3, so a mask of 0b0011 covers manual mode and leaves
// offboard out.
constexpr uint32_t manualMode = 65536; // mode group 0
constexpr uint32_t offboardMode = 50593792; // mode group 3

// Flight modes with the custom modes of the test metadata's navigation-mode groups.
class ModesPlugin : public FirmwarePlugin
{
    Q_OBJECT

public:
    QString flightMode(Vehicle*, uint8_t, uint32_t customMode) const override
    {
        // Searches the map backwards, from value to name, so each mode in _modes needs its own
        // number; two names sharing one would both read back as the first key.
        return _modes.key(customMode, QStringLiteral("Unknown"));
    }
    // Succeeds only for names in _modes. For any other name it returns false before writing, so
    // the caller's baseMode and customMode keep what they held.
    bool setFlightMode(Vehicle*, const QString& flightMode, uint8_t* baseMode, uint32_t* customMode) const override
    {
        if (!_modes.contains(flightMode)) {
            return false;
        }
        *baseMode = 1;
        *customMode = _modes.value(flightMode);
        return true;
    }
    // This name and the mission one below must stay keys of _modes, or setFlightMode would refuse
    // them. The report's take-off and mission answers are checked against groups 1 and 2 of the
    // test metadata.
    QString takeoffFlightModeName() const override { return QStringLiteral("Takeoff"); }
    QString missionFlightMode() const override { return QStringLiteral("Mission"); }

private:
    const QMap<QString, uint32_t> _modes { { QStringLiteral("Manual"), manualMode },
        { QStringLiteral("Takeoff"), 196608 }, { QStringLiteral("Mission"), 262144 },
        { QStringLiteral("Offboard"), offboardMode } };
};

// Hands out one shared ModesPlugin for autopilot type 12 and null for every other type. The plugin
// is a member, so the pointers given out are good only as long as the factory lives; the test
// object therefore holds the factory for the whole run.
class ModesFactory : public FirmwarePluginFactory
{
    Q_OBJECT

public:
    FirmwarePlugin* firmwarePluginForAutopilot(int autopilotType, int) override
    {
        return autopilotType == 12 ? &plugin : nullptr;
    }
    QList<int> supportedFirmwareClasses() const override { return { 12 }; }

    ModesPlugin plugin;
};

// Collects the messages in the model's own order, so that comparing them with a fixed list checks
// the order and any repeats as well as the texts.
QStringList problemMessages(const HealthAndArmingCheckReport& report)
{
    QStringList messages;
    for (int i = 0; i < report.problemsForCurrentMode()->count(); ++i) {
        messages << report.problemsForCurrentMode()->objectAt<HealthAndArmingCheckProblem*>(i)->message();
    }
    return messages;
}

// What one report from _sendReport must show in offboard mode, group 3: the GPS mask 0b1100 and
// the barometer mask 0b1000 both have bit 3 set. The texts are compared exactly, including the
// double space and the escaped ampersand.
const QStringList offboardProblems { QStringLiteral("No GPS  &amp; more"), QStringLiteral("Barometer failure") };

} // namespace

// Qt Test runs the private slots in the order declared, with init and cleanup around each test and
// each data row. A test makes its own scripted vehicle and links, connects, usually loads the
// metadata, then sends reports and watches the report's updated signal. Declaring the links after
// the test vehicle matters: locals are destroyed in reverse, so the links go while their peer
// still exists.
class tst_VehicleEvents : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void metadataSetsModeGroupsAndAsksForChecks();
    void metadataFromComponentInformation();
    void reportArrivesWholeOverDrops_data();
    void reportArrivesWholeOverDrops();
    void sequenceWrapsAtZero();
    void lostEventsRestartTheReport();
    void eventsBeforeMetadataReplayed();
    void flightModeChangeUpdatesReport();
    void eventsForAnotherGroundStation();
    void highLatencyLink_data();
    void highLatencyLink();

private:
    Vehicle* _connect(TestVehicle& testVehicle, VehicleTest::Links& links, bool highLatency = false);
    void _loadMetadata(Vehicle* vehicle);
    // Summary, two checks and the closing summary; the first sequence used.
    uint16_t _sendReport(TestVehicle& testVehicle);
    EventHandler* _handler(Vehicle* vehicle) const;

    // Shared by all tests, since vehicles use the plugin inside it.
    ModesFactory _factory;
    MultiVehicleManager* _manager = nullptr;
    std::unique_ptr<VehicleTestBackend> _backend;
    QTemporaryDir _dir;
};

// Runs once. Ground station heartbeats are switched off to keep them out of what the test vehicles
// receive, and the directory is checked here because _loadMetadata writes into it.
void tst_VehicleEvents::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("TalvenkoVehicleEventsTest"));
    _manager = MultiVehicleManager::instance();
    _manager->setGcsHeartBeatEnabled(false);
    QVERIFY(_dir.isValid());
}

void tst_VehicleEvents::init()
{
    // The pattern matches any warning with text in it, so an unexpected warning fails the test. Qt
    // forgets this setting after each test function, which is why it is made here and not in
    // initTestCase.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _backend = std::make_unique<VehicleTestBackend>();
}

void tst_VehicleEvents::cleanup()
{
    // The test's links and scripted vehicle have already gone out of scope here, so a vehicle
    // still counted outlived its links and would leak into the next test.
    QCOMPARE(_manager->vehicleCount(), 0);
    _backend.reset();
}

// Returns null when the test vehicle cannot start or no vehicle appears within two seconds;
// callers check the pointer first. On success the vehicle is in offboard mode, so reports are
// judged for group 3 until a test changes the mode.
Vehicle* tst_VehicleEvents::_connect(TestVehicle& testVehicle, VehicleTest::Links& links, bool highLatency)
{
    if (!testVehicle.start()) {
        return nullptr;
    }
    links.connect(testVehicle, QStringLiteral("Events link"), highLatency);
    // The spy has to exist before the heartbeat goes out, as it records only signals emitted after
    // it was made.
    QSignalSpy added(_manager, &MultiVehicleManager::vehicleAdded);
    testVehicle.sendHeartbeat();
    if (!added.wait(2000)) {
        return nullptr;
    }
    Vehicle* const vehicle = added.first().first().value<Vehicle*>();
    vehicle->setBaseAndCustomMode(1, offboardMode);
    return vehicle;
}

// Gives the definitions straight to component 1, bypassing the download that
// metadataFromComponentInformation goes through.
void tst_VehicleEvents::_loadMetadata(Vehicle* vehicle)
{
    vehicle->loadEventsMetadata(1, writeFile(_dir, QStringLiteral("events.json"), autopilotMetadata()));
}

uint16_t tst_VehicleEvents::_sendReport(TestVehicle& testVehicle)
{
    TestVehicleEvents& events = testVehicle.events();
    // Read before sending, because each event sent takes the next number. Starting at 65534, the
    // four events use 65534, 65535, 0 and 1.
    const uint16_t first = events.nextSequence();
    // Groups 0 and 1 may arm; GPS fails the checks of groups 2 and 3, the barometer warns in 3.
    events.sendEvent(armingSummaryEvent, 6, armingSummary(0, gpsBit, 0, 0b0011, 0b1111).bytes());
    events.sendEvent(gpsCheckEvent, 3, check(0b1100, 0).bytes());
    events.sendEvent(baroHealthEvent, 4, check(0b1000, 1).bytes());
    events.sendEvent(healthSummaryEvent, 6, healthSummary(0, gpsBit | baroBit, 0, baroBit).bytes());
    return first;
}

// Looks the handler up among the vehicle's children on each call instead of keeping a pointer.
// Null means component 1 has no handler, so a test that may ask too early must check for it.
EventHandler* tst_VehicleEvents::_handler(Vehicle* vehicle) const
{
    for (EventHandler* const handler : vehicle->findChildren<EventHandler*>()) {
        if (handler->componentId() == 1) {
            return handler;
        }
    }
    return nullptr;
}

void tst_VehicleEvents::metadataSetsModeGroupsAndAsksForChecks()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    _loadMetadata(vehicle);

    // MAV_CMD_RUN_PREARM_CHECKS, so that the autopilot reports.
    QTRY_VERIFY_WITH_TIMEOUT(testVehicle.receivedCount(MAVLINK_MSG_ID_COMMAND_LONG) >= 1, 2000);
    mavlink_command_long_t command;
    mavlink_decode_command_long(&testVehicle.receivedOf(MAVLINK_MSG_ID_COMMAND_LONG).first().message, &command);
    QCOMPARE(command.command, uint16_t(401));
    QCOMPARE(command.target_component, uint8_t(1));

    HealthAndArmingCheckReport* const report = vehicle->healthAndArmingCheckReport();
    // Watching starts before the report is sent, so its update cannot be missed.
    QSignalSpy updated(report, &HealthAndArmingCheckReport::updated);
    _sendReport(testVehicle);
    QVERIFY(updated.wait(2000));
    QVERIFY(report->supported());
    QVERIFY(!report->canArm()); // offboard is group 3
    QVERIFY(report->canTakeoff()); // take-off mode: group 1
    QVERIFY(!report->canStartMission()); // mission mode: group 2
    QCOMPARE(report->gpsState(), QStringLiteral("red"));
    QCOMPARE(problemMessages(*report), offboardProblems);
    QVERIFY(testVehicle.receivedOf(MAVLINK_MSG_ID_REQUEST_EVENT).isEmpty());
}

// The events metadata the vehicle announces in its general metadata, fetched over MAVLink FTP by
// the component information, reaches the autopilot's event handler: the events that came before
// it are replayed into the report, the take-off and mission mode groups are set and the autopilot
// is asked for its checks.
void tst_VehicleEvents::metadataFromComponentInformation()
{
    const QByteArray events = autopilotMetadata();
    // CRC-32 with the usual all-ones start and final inversion, taken over the same bytes the FTP
    // server is given below. A change to the content has to come before this line.
    const uint32_t eventsCrc
        = ~crc32Update(reinterpret_cast<const uint8_t*>(events.constData()), size_t(events.size()), 0xffffffffu);
    const QJsonObject eventsType { { QStringLiteral("type"), 4 },
        { QStringLiteral("uri"), QStringLiteral("mftp://[;comp=1]/etc/events.json") },
        { QStringLiteral("fileCrc"), double(eventsCrc) } };
    const QByteArray general = QJsonDocument(QJsonObject { { QStringLiteral("version"), 1 },
                                                 { QStringLiteral("metadataTypes"), QJsonArray { eventsType } } })
                                   .toJson();
    const uint32_t generalCrc
        = ~crc32Update(reinterpret_cast<const uint8_t*>(general.constData()), size_t(general.size()), 0xffffffffu);

    TestVehicle testVehicle;
    testVehicle.ftp().setFile(QStringLiteral("/general.json"), general);
    testVehicle.ftp().setFile(QStringLiteral("/etc/events.json"), events);
    TestVehicleComponentInformation info(testVehicle);
    info.setComponentMetadata(QStringLiteral("mftp://general.json"), generalCrc);
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);

    // A report before there are definitions waits in the handler.
    HealthAndArmingCheckReport* const report = vehicle->healthAndArmingCheckReport();
    // Made before the first report, so the update from the replay is counted whenever it comes
    // during the download.
    QSignalSpy updated(report, &HealthAndArmingCheckReport::updated);
    _sendReport(testVehicle);
    QTRY_VERIFY_WITH_TIMEOUT(testVehicle.sentCount(MAVLINK_MSG_ID_EVENT) == 4, 2000);

    bool done = false;
    vehicle->componentInformationManager()->requestAllComponentInformation(
        [](void* data) { *static_cast<bool*>(data) = true; }, &done);
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);

    QTRY_VERIFY_WITH_TIMEOUT(updated.count() >= 1, 2000);
    QVERIFY(report->supported());
    QCOMPARE(problemMessages(*report), offboardProblems);
    QTRY_COMPARE_WITH_TIMEOUT(testVehicle.commands().receivedCount(401), 1, 2000); // MAV_CMD_RUN_PREARM_CHECKS

    // The report the checks bring judges take-off and mission by the metadata's mode groups.
    updated.clear();
    _sendReport(testVehicle);
    QVERIFY(updated.wait(2000));
    QVERIFY(report->canTakeoff());
    QVERIFY(!report->canStartMission());
}

void tst_VehicleEvents::reportArrivesWholeOverDrops_data()
{
    // Position 3, the closing summary, is not among the rows: no later event would reveal that it
    // is missing. sequenceWrapsAtZero covers that case with an announcement.
    QTest::addColumn<int>("dropped"); // position in the report
    QTest::addColumn<int>("times");

    QTest::newRow("arming summary lost once") << 0 << 1;
    QTest::newRow("check lost twice") << 1 << 2;
    QTest::newRow("second check lost three times") << 2 << 3;
}

void tst_VehicleEvents::reportArrivesWholeOverDrops()
{
    QFETCH(int, dropped);
    QFETCH(int, times);

    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    _loadMetadata(vehicle);
    // An event before the report, so the first one of the report can be missed.
    testVehicle.events().sendEvent(plainEvent, 6);

    HealthAndArmingCheckReport* const report = vehicle->healthAndArmingCheckReport();
    QSignalSpy updated(report, &HealthAndArmingCheckReport::updated);
    // The cast keeps the sum within 16 bits, as sequences are. With the plain event at 0, the
    // report takes 1 to 4, and the row with dropped 1 loses sequence 2.
    const uint16_t lostSequence = uint16_t(testVehicle.events().nextSequence() + dropped);
    testVehicle.events().dropEvent(lostSequence, times);
    _sendReport(testVehicle);

    QTRY_COMPARE_WITH_TIMEOUT(updated.count(), 1, 3000);
    QCOMPARE(problemMessages(*report), offboardProblems);

    // Each request names one sequence of the autopilot and comes from the ground station's component.
    const QList<TestVehicle::Frame> requests = testVehicle.receivedOf(MAVLINK_MSG_ID_REQUEST_EVENT);
    // The first loss is the original sending and the others are answers to requests, so an event
    // lost three times needs at least three requests before it gets through.
    QVERIFY(requests.count() >= times);
    for (const TestVehicle::Frame& frame : requests) {
        mavlink_request_event_t request;
        mavlink_decode_request_event(&frame.message, &request);
        QCOMPARE(frame.message.compid, uint8_t(190));
        QCOMPARE(request.target_system, uint8_t(1));
        QCOMPARE(request.target_component, uint8_t(1));
        QCOMPARE(request.first_sequence, request.last_sequence);
    }
    mavlink_request_event_t first;
    mavlink_decode_request_event(&requests.first().message, &first);
    QCOMPARE(first.first_sequence, lostSequence);
}

void tst_VehicleEvents::sequenceWrapsAtZero()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    _loadMetadata(vehicle);

    // 65534, 65535, 0 (lost once), 1; the closing summary 1 is lost too and only announced.
    testVehicle.events().setNextSequence(65534);
    // With both 0 and 1 lost, nothing after 65535 arrives by itself. The handler can learn of the
    // two only from the announced current sequence, and has to see 1 as later than 65535 to ask
    // for them.
    testVehicle.events().dropEvent(0, 1);
    testVehicle.events().dropEvent(1, 1);
    HealthAndArmingCheckReport* const report = vehicle->healthAndArmingCheckReport();
    QSignalSpy updated(report, &HealthAndArmingCheckReport::updated);
    _sendReport(testVehicle);
    testVehicle.events().sendCurrentSequence();

    QTRY_COMPARE_WITH_TIMEOUT(updated.count(), 1, 3000);
    QCOMPARE(problemMessages(*report), offboardProblems);
}

void tst_VehicleEvents::lostEventsRestartTheReport()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    _loadMetadata(vehicle);
    HealthAndArmingCheckReport* const report = vehicle->healthAndArmingCheckReport();
    QSignalSpy updated(report, &HealthAndArmingCheckReport::updated);

    // The check is lost on the way and then gone from the autopilot's buffer as well.
    TestVehicleEvents& events = testVehicle.events();
    events.sendEvent(armingSummaryEvent, 6, armingSummary(0, gpsBit, 0, 0b0011, 0b1111).bytes());
    events.dropEvent(1, 1);
    events.sendEvent(gpsCheckEvent, 3, check(0b1100, 0).bytes());
    // Forgotten only after being sent, and before the closing summary, sequence 2, exposes the
    // gap. By the time the handler asks for 1, the oldest event the autopilot can offer is 2.
    events.forget(0);
    events.forget(1);
    // Must come before the event that triggers the warning: init makes warnings fatal, and Qt also
    // fails the test if the announced message never appears.
    QTest::ignoreMessage(QtWarningMsg, "Events got lost: 1 comp_id: 1");
    events.sendEvent(healthSummaryEvent, 6, healthSummary(0, gpsBit, 0, 0).bytes());
    QTRY_COMPARE_WITH_TIMEOUT(events.requestsReceived(), 2, 2000); // sequence 1, then the oldest kept: 2

    // The closing summary came in order, but the report had a hole: nothing is shown.
    events.sendEvent(plainEvent, 6);
    QTRY_COMPARE_WITH_TIMEOUT(_handler(vehicle)->pendingEventCount(), 0, 1000);
    QCOMPARE(updated.count(), 0);
    QVERIFY(!report->supported());

    // A fresh, complete report is shown, so the hole costs only the report it was in.
    _sendReport(testVehicle);
    QVERIFY(updated.wait(2000));
    QCOMPARE(problemMessages(*report), offboardProblems);
}

void tst_VehicleEvents::eventsBeforeMetadataReplayed()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);

    _sendReport(testVehicle);
    // The handler is looked up inside the retried condition because it may not exist until the
    // first event arrives. Four waiting events make the whole report.
    QTRY_VERIFY_WITH_TIMEOUT(_handler(vehicle) && _handler(vehicle)->pendingEventCount() == 4, 2000);
    HealthAndArmingCheckReport* const report = vehicle->healthAndArmingCheckReport();
    QVERIFY(!report->supported());

    // The replay happens within this call, which is why the checks below compare at once without
    // waiting.
    _loadMetadata(vehicle);
    QCOMPARE(_handler(vehicle)->pendingEventCount(), 0);
    QVERIFY(report->supported());
    QCOMPARE(problemMessages(*report), offboardProblems);
}

void tst_VehicleEvents::flightModeChangeUpdatesReport()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    _loadMetadata(vehicle);
    HealthAndArmingCheckReport* const report = vehicle->healthAndArmingCheckReport();
    QSignalSpy updated(report, &HealthAndArmingCheckReport::updated);
    _sendReport(testVehicle);
    QVERIFY(updated.wait(2000));
    QVERIFY(!report->canArm());

    // No new events are sent: the stored report is judged again for group 0 and updated is emitted
    // during the call. Bit 0 is set in the can-arm mask 0b0011 and clear in both check masks, so
    // arming is allowed and no problem remains.
    vehicle->setBaseAndCustomMode(1, manualMode);
    QCOMPARE(updated.count(), 2);
    QVERIFY(report->canArm());
    QVERIFY(problemMessages(*report).isEmpty());
    QVERIFY(!report->hasWarningsOrErrors());
}

void tst_VehicleEvents::eventsForAnotherGroundStation()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links);
    QVERIFY(vehicle);
    _loadMetadata(vehicle);
    HealthAndArmingCheckReport* const report = vehicle->healthAndArmingCheckReport();
    QSignalSpy updated(report, &HealthAndArmingCheckReport::updated);

    // The first report goes to system 254 and the second, after the destination is reset to 0, to
    // everyone. Both draw on one sequence count, so the second carries straight on from the first.
    testVehicle.events().setDestination(254, 0);
    _sendReport(testVehicle);
    testVehicle.events().setDestination(0, 0);
    _sendReport(testVehicle);
    QVERIFY(updated.wait(2000));
    QCOMPARE(updated.count(), 1);
    QCOMPARE(problemMessages(*report), offboardProblems);
    // The other station's events still counted: nothing was asked for.
    QVERIFY(testVehicle.receivedOf(MAVLINK_MSG_ID_REQUEST_EVENT).isEmpty());
}

void tst_VehicleEvents::highLatencyLink_data()
{
    QTest::addColumn<bool>("highLatency");
    QTest::newRow("normal link") << false;
    QTest::newRow("high-latency link") << true;
}

void tst_VehicleEvents::highLatencyLink()
{
    QFETCH(bool, highLatency);

    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = _connect(testVehicle, links, highLatency);
    QVERIFY(vehicle);
    _loadMetadata(vehicle);
    // No event has been sent, so the handler must already exist once the metadata is loaded, and
    // must know the kind of link the vehicle was connected on.
    QCOMPARE(_handler(vehicle)->highLatencyLink(), highLatency);
}

QTEST_MAIN(tst_VehicleEvents)
#include "tst_VehicleEvents.moc"
