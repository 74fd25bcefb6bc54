// One component's events endpoint fed by hand: events waiting for their definitions and replayed
// in order, unknown ids, failed loads, lost events, the health results it feeds, the mode groups
// and protocols of its metadata, and its re-request timer.

#include "EventHandler.h"
#include "EventsTestMetadata.h"
#include "HealthResults.h"
#include "ParsedEvent.h"
#include "msgs/response_event_error.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

using namespace EventsTest;

namespace {

// The handler is built with this pair, and the error reply in lostEventsDropTheReportInProgress()
// is addressed to the same pair, so the two uses have to stay equal.
constexpr uint8_t gcsSystem = 255;
constexpr uint8_t gcsComponent = 190;

} // namespace

// QtTest runs init() before each slot and each data row, on one shared object. _handler() builds a
// fresh endpoint whose two callbacks append to _parsed and _requests, so a test feeds messages in
// and then reads those two lists.
class tst_EventHandler : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void eventsWaitForDefinitions();
    void failedLoadKeepsWaitingEvents();
    void unknownIdIsWarnedAndDropped();
    void parsedEventsReachTheVehicle();
    void healthResultsAndSignal();
    void lostEventsDropTheReportInProgress();
    void modeGroupsAndProtocols_data();
    void modeGroupsAndProtocols();
    void timerRepeatsRequests();

private:
    std::unique_ptr<EventHandler> _handler(uint8_t componentId = 1);
    mavlink_message_t _event(uint16_t sequence, uint32_t id, const Arguments& arguments = Arguments(),
        uint8_t logLevels = 6, uint8_t componentId = 1) const;
    QString _metadataFile();

    // Metadata files are written here. The directory lives as long as the test object, so their
    // paths stay valid for the whole run.
    QTemporaryDir _dir;
    std::vector<std::unique_ptr<events::parser::ParsedEvent>> _parsed;
    QList<mavlink_request_event_t> _requests;
};

void tst_EventHandler::init()
{
    QVERIFY(_dir.isValid());
    // The object is reused for the next test, so what an earlier handler delivered has to go or
    // the counts would be off.
    _parsed.clear();
    _requests.clear();
    // Turns an unexpected warning into a failure. QtTest forgets the pattern after each test
    // function, so it is set again here; a test that expects a warning announces it first with
    // ignoreMessage().
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

std::unique_ptr<EventHandler> tst_EventHandler::_handler(uint8_t componentId)
{
    // Both callbacks capture this, so the handler must not outlive the test object; the tests hold
    // it in a local variable.
    return std::make_unique<EventHandler>(
        nullptr, QStringLiteral("dev"),
        [this](std::unique_ptr<events::parser::ParsedEvent> event) { _parsed.push_back(std::move(event)); },
        [this](const mavlink_request_event_t& request) {
            _requests << request;
            return true;
        },
        gcsSystem, gcsComponent, 1, componentId);
}

mavlink_message_t tst_EventHandler::_event(
    uint16_t sequence, uint32_t id, const Arguments& arguments, uint8_t logLevels, uint8_t componentId) const
{
    // The record only serves to lay out the argument bytes; the handler sees nothing but the
    // packed message.
    const events::EventRecord record = arguments.record(id, logLevels);
    mavlink_message_t message {};
    mavlink_pack_event(1, componentId, 0, &message, 0, 0, id, 1000, sequence, logLevels, record.arguments);
    return message;
}

QString tst_EventHandler::_metadataFile()
{
    return writeFile(_dir, QStringLiteral("events.json"), autopilotMetadata());
}

void tst_EventHandler::eventsWaitForDefinitions()
{
    const auto handler = _handler();
    // 60 events: after the 52nd the list is emptied once, so 9 stay (sequences 51 to 59).
    for (int sequence = 0; sequence < 60; ++sequence) {
        // The argument repeats the sequence number, so the surviving events can be told apart
        // after the replay.
        handler->handleEventMessage(_event(uint16_t(sequence), plainEvent, Arguments().add(uint8_t(sequence))));
    }
    QCOMPARE(handler->pendingEventCount(), 9);
    QVERIFY(_parsed.empty());

    // The replay happens inside setMetadata(): its result is checked straight after, with no event
    // loop in between.
    handler->setMetadata(_metadataFile());
    QCOMPARE(handler->pendingEventCount(), 0);
    QCOMPARE(int(_parsed.size()), 9);
    for (int i = 0; i < 9; ++i) {
        // Oldest first: index 0 carries 51 and index 8 carries 59.
        QCOMPARE(_parsed[size_t(i)]->argumentAsUnsigned(0), uint64_t(51 + i));
    }

    // Later events go straight through.
    handler->handleEventMessage(_event(60, plainEvent, Arguments().add(uint8_t(60))));
    QCOMPARE(int(_parsed.size()), 10);
}

void tst_EventHandler::failedLoadKeepsWaitingEvents()
{
    const auto handler = _handler();
    handler->handleEventMessage(_event(0, plainEvent));
    handler->handleEventMessage(_event(1, plainEvent));

    // One ignoreMessage() covers one warning and fails the test if that warning does not come, so
    // both failing loads need their own.
    QTest::ignoreMessage(QtWarningMsg, "Failed to load events JSON metadata file");
    handler->setMetadata(writeFile(_dir, QStringLiteral("broken.json"), R"({"version": 1, "components": )"));
    QTest::ignoreMessage(QtWarningMsg, "Failed to load events JSON metadata file");
    handler->setMetadata(_dir.filePath(QStringLiteral("missing.json")));
    QCOMPARE(handler->pendingEventCount(), 2);

    // A document without events loads but brings no definitions: the events keep waiting.
    handler->setMetadata(writeFile(_dir, QStringLiteral("empty.json"), R"({"version": 1})"));
    QCOMPARE(handler->pendingEventCount(), 2);

    // After two failed loads and an empty one, the same handler still accepts a good file and
    // replays both events.
    handler->setMetadata(_metadataFile());
    QCOMPARE(handler->pendingEventCount(), 0);
    QCOMPARE(int(_parsed.size()), 2);
}

void tst_EventHandler::unknownIdIsWarnedAndDropped()
{
    const auto handler = _handler();
    handler->setMetadata(_metadataFile());
    // 16777703 is (1 << 24) + 487: component 1 in the top 8 bits, event 487 in the lower 24.
    QTest::ignoreMessage(QtWarningMsg, "Got Event w/o known metadata: ID: 16777703 comp id: 1");
    handler->handleEventMessage(_event(0, eventId(487)));
    QVERIFY(_parsed.empty());
    // It still counted: the next sequence is in order.
    handler->handleEventMessage(_event(1, plainEvent));
    QCOMPARE(int(_parsed.size()), 1);
    // A gap would have caused a request, so the empty list shows that sequence 0 was taken as
    // received.
    QVERIFY(_requests.isEmpty());
}

void tst_EventHandler::parsedEventsReachTheVehicle()
{
    const auto handler = _handler();
    handler->setMetadata(_metadataFile());
    // The four arguments fill the placeholders of the texts: 3.14159 is shown as 3.14, and the
    // last 5 (0b101) names two sensors, one for each set bit.
    handler->handleEventMessage(
        _event(0, plainEvent, Arguments().add(uint8_t(5)).add(3.14159f).add(uint8_t(1)).add(uint8_t(5)), 4));
    QCOMPARE(int(_parsed.size()), 1);
    const events::parser::ParsedEvent& event = *_parsed.front();
    QCOMPARE(event.name(), std::string("plain"));
    QCOMPARE(event.group(), std::string("default"));
    QCOMPARE(event.externalLogLevel(), 4);
    QCOMPARE(event.message(), std::string("Value 5, 3.14m, Armed"));
    QCOMPARE(event.description(), std::string("Sensors: Gyro, Accel"));
}

void tst_EventHandler::healthResultsAndSignal()
{
    const auto handler = _handler();
    handler->setMetadata(_metadataFile());
    QSignalSpy updated(handler.get(), &EventHandler::healthAndArmingChecksUpdated);
    QVERIFY(!handler->hasHealthResults());

    // 0b0001 lets mode group 0 arm and no other, hence canArm(0) and !canArm(1) below.
    handler->handleEventMessage(_event(0, armingSummaryEvent, armingSummary(0, gpsBit, 0, 0b0001, 0b1111)));
    // The mask 0b1110 covers groups 1, 2 and 3, so group 2 lists this problem.
    handler->handleEventMessage(_event(1, gpsCheckEvent, check(0b1110, 0), 3));
    QCOMPARE(updated.count(), 0);
    // The health summary closes the report; the signal stays silent until then.
    handler->handleEventMessage(_event(2, healthSummaryEvent, healthSummary(0, gpsBit, 0, 0)));
    QCOMPARE(updated.count(), 1);
    QVERIFY(handler->hasHealthResults());
    QVERIFY(handler->healthResults().canArm(0));
    QVERIFY(!handler->healthResults().canArm(1));
    QCOMPARE(int(handler->healthResults().problemsForModeGroup(2).size()), 1);
    // The protocol's events reach the vehicle too.
    QCOMPARE(int(_parsed.size()), 3);
}

void tst_EventHandler::lostEventsDropTheReportInProgress()
{
    const auto handler = _handler();
    handler->setMetadata(_metadataFile());
    QSignalSpy updated(handler.get(), &EventHandler::healthAndArmingChecksUpdated);

    handler->handleEventMessage(_event(0, armingSummaryEvent, armingSummary(0, 0, 0, 0b0001, 0b1111)));
    // 1 to 4 are gone on the vehicle; 5 shows the gap and the answer says the oldest kept is 5.
    handler->handleEventMessage(_event(5, healthSummaryEvent, healthSummary(0, 0, 0, 0)));
    // Sequence 1 was expected when 5 came, so the request starts at 1.
    QCOMPARE(_requests.count(), 1);
    QCOMPARE(_requests.first().first_sequence, uint16_t(1));
    mavlink_message_t error {};
    // Answers for sequence 1 with 5 as the oldest available: 1, 2, 3 and 4 are lost, the 4 of the
    // warning.
    mavlink_pack_response_event_error(1, 1, 0, &error, gcsSystem, gcsComponent, 1, 5, 0);
    QTest::ignoreMessage(QtWarningMsg, "Events got lost: 4 comp_id: 1");
    handler->handleEventMessage(error);
    // The first copy of 5 was not kept, so the handler asks for it again from the new start.
    QCOMPARE(_requests.last().first_sequence, uint16_t(5));

    // The closing summary arrives, but the report it would close has a hole: nothing completes.
    handler->handleEventMessage(_event(5, healthSummaryEvent, healthSummary(0, 0, 0, 0)));
    QCOMPARE(updated.count(), 0);
    QVERIFY(!handler->hasHealthResults());
}

void tst_EventHandler::modeGroupsAndProtocols_data()
{
    QTest::addColumn<int>("componentId");
    QTest::addColumn<uint>("customMode");
    QTest::addColumn<int>("group");
    QTest::addColumn<bool>("supportsChecks");

    QTest::newRow("first group") << 1 << 65536u << 0 << true;
    QTest::newRow("second mode of the first group") << 1 << 131072u << 0 << true;
    QTest::newRow("group 3") << 1 << 50593792u << 3 << true;
    // A JSON boolean in a group's list counts as a number, so custom mode 1 finds group 2.
    QTest::newRow("boolean mode") << 1 << 1u << 2 << true;
    QTest::newRow("no group") << 1 << 7u << -1 << true;
    // The file is the same, but it holds no groups or protocols for component 2.
    QTest::newRow("another component has none") << 2 << 65536u << -1 << false;
}

void tst_EventHandler::modeGroupsAndProtocols()
{
    QFETCH(int, componentId);
    QFETCH(uint, customMode);
    QFETCH(int, group);
    QFETCH(bool, supportsChecks);

    const auto handler = _handler(uint8_t(componentId));
    // Without metadata the group is -1, the same answer as for a mode that belongs to no group.
    QVERIFY(!handler->supportsHealthAndArmingChecks());
    QCOMPARE(handler->modeGroupForCustomMode(customMode), -1);
    handler->setMetadata(_metadataFile());
    QCOMPARE(handler->modeGroupForCustomMode(customMode), group);
    QCOMPARE(handler->supportsHealthAndArmingChecks(), supportsChecks);
}

void tst_EventHandler::timerRepeatsRequests()
{
    const auto handler = _handler();
    handler->setMetadata(_metadataFile());
    handler->handleEventMessage(_event(0, plainEvent));
    // Sequence 1 is missing, which sends the first request and starts the repetition.
    handler->handleEventMessage(_event(2, plainEvent));
    QCOMPARE(_requests.count(), 1);
    // Repeated every 100 ms until the event comes.
    QTRY_VERIFY_WITH_TIMEOUT(_requests.count() >= 3, 2000);
    handler->handleEventMessage(_event(1, plainEvent));
    // Taken after event 1, so it already includes the request for 2; delivering 2 must not add
    // another.
    const int requests = _requests.count();
    // Event 2 came too early the first time and was dropped, so once 1 is in, the handler asks for
    // 2.
    QCOMPARE(_requests.last().first_sequence, uint16_t(2));
    handler->handleEventMessage(_event(2, plainEvent));
    QCOMPARE(int(_parsed.size()), 3);
    QCOMPARE(_requests.count(), requests);
}

// A QCoreApplication is enough: the timer test needs an event loop but no window.
QTEST_GUILESS_MAIN(tst_EventHandler)
#include "tst_EventHandler.moc"
