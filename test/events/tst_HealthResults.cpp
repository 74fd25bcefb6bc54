// Health and arming check results assembled from their events: the summary, checks and health
// sequence, mode groups from the enum entries, chunks combined, and reports that are not completed.

#include "EventFormatter.h"
#include "EventParser.h"
#include "EventsTestMetadata.h"
#include "HealthResults.h"
#include "ParsedEvent.h"

#include <nlohmann/json.hpp>

#include <QtTest/QtTest>

using namespace EventsTest;

// Feeds events to HealthResults and checks the snapshot it builds. The arming check summary opens
// a report, check events add problems to it, and the health summary with the same chunk number
// closes it. processEvent() returns true at that closing event, and a first report that is still
// open leaves results() empty. The tests go through this sequence in the right order and in wrong
// ones, then read the answers per mode group. Most events are parsed with the shared metadata; two
// tests load small metadata of their own to vary the enums.
class tst_HealthResults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void completeReport();
    void modeGroupsFromEnumEntries();
    void checkBeforeSummaryIgnored();
    void healthSummaryOfAnotherChunkCompletesNothing();
    void chunksCombined();
    void restartDropsTheReportInProgress();
    void summaryWithoutEnumsLeavesWaiting();
    void problemsForModeGroupBounds();

private:
    // Returns true only for the event that completes a report. False means that the event was
    // taken or ignored without completing one, or that the record could not be parsed.
    bool _feed(events::HealthResults& results, uint32_t id, const Arguments& arguments, uint8_t logLevels = 4);

    events::parser::EventParser _parser;
};

void tst_HealthResults::initTestCase()
{
    QVERIFY(_parser.loadJson(nlohmann::json::parse(autopilotMetadata())));
    events::parser::installHtmlFormatters(_parser.formatters());
}

bool tst_HealthResults::_feed(
    events::HealthResults& results, uint32_t id, const Arguments& arguments, uint8_t logLevels)
{
    const auto event = _parser.parseEvent(arguments.record(id, logLevels));
    return event && results.processEvent(*event);
}

void tst_HealthResults::completeReport()
{
    events::HealthResults results;
    // Groups 0 and 1 may arm, all may run; GPS has an arming error, the barometer a warning.
    QVERIFY(!_feed(results, armingSummaryEvent, armingSummary(0, gpsBit, baroBit, 0b0011, 0b1111)));
    // Mask 0b0110 puts the problem in groups 1 and 2, the second argument is the index of the
    // health component, and log level 3 is kept with the problem.
    QVERIFY(!_feed(results, gpsCheckEvent, check(0b0110, 0), 3));
    QVERIFY(!_feed(results, baroHealthEvent, check(0b1000, 1), 4));
    QVERIFY(!_feed(results, plainEvent, Arguments())); // not part of the protocol
    // The arguments after the chunk are the masks for present, error and warning. The magnetometer
    // is left out of the first but set in the last, to show that the flags are independent.
    QVERIFY(_feed(results, healthSummaryEvent, healthSummary(0, gpsBit | baroBit, 0, magBit | baroBit)));

    const events::HealthSnapshot& snapshot = results.results();
    // The groups come from the enum behind the mask argument, so there are four of them whatever
    // bits the masks have set.
    QCOMPARE(int(snapshot.modeGroups.size()), 4);
    QCOMPARE(snapshot.modeGroups[0].name, std::string("manual"));
    QCOMPARE(snapshot.modeGroups[3].name, std::string("offboard"));
    QVERIFY(results.canArm(0));
    QVERIFY(results.canArm(1));
    QVERIFY(!results.canArm(2));
    // The valid indexes are 0 to 3. One past the end and a negative index answer false instead of
    // reading outside the list.
    QVERIFY(!results.canArm(4));
    QVERIFY(!results.canArm(-1));
    // Running and arming come from separate masks: group 2 is in 0b1111 but not in 0b0011, so it
    // may run and may not arm.
    QVERIFY(snapshot.modeGroups[2].mayRun);

    QCOMPARE(int(snapshot.healthComponents.size()), 3);
    const events::HealthComponentStatus& gps = snapshot.healthComponents.at("gps");
    QCOMPARE(gps.label, std::string("GPS"));
    QCOMPARE(gps.bit, gpsBit);
    // The arming flags are from the opening summary and the health flags from the closing one. One
    // component entry joins both.
    QVERIFY(gps.armingCheckError && !gps.armingCheckWarning);
    QVERIFY(gps.healthPresent && !gps.healthError && !gps.healthWarning);
    const events::HealthComponentStatus& baro = snapshot.healthComponents.at("baro");
    QVERIFY(baro.armingCheckWarning && baro.healthPresent && baro.healthWarning);
    const events::HealthComponentStatus& mag = snapshot.healthComponents.at("mag");
    QVERIFY(!mag.healthPresent && mag.healthWarning);

    // Two checks were fed and two problems are listed, in the order of arrival. The plain event in
    // between added none.
    QCOMPARE(int(snapshot.problems.size()), 2);
    const events::HealthProblem& gpsProblem = snapshot.problems[0];
    QCOMPARE(gpsProblem.category, events::HealthProblem::categoryArmingCheck);
    QCOMPARE(gpsProblem.message, std::string("No GPS  &amp; more"));
    QCOMPARE(gpsProblem.description,
        std::string("Wait for a fix.\nOr set <a href=\"param://COM_ARM_WO_GPS\">COM_ARM_WO_GPS</a>."));
    QCOMPARE(gpsProblem.modeGroupMask, uint64_t(0b0110));
    QCOMPARE(gpsProblem.logLevels, uint8_t(3));
    QCOMPARE(snapshot.problems[1].category, events::HealthProblem::categoryHealth);
    QCOMPARE(snapshot.problems[1].healthComponentIndex, uint8_t(1));

    // Bit 1 of the masks 0b0110 and 0b1000 is set in the first alone, so group 1 gets the GPS
    // problem. Bit 3 gives group 3 the barometer, and bit 0 gives group 0 nothing.
    QCOMPARE(int(results.problemsForModeGroup(1).size()), 1);
    QCOMPARE(int(results.problemsForModeGroup(3).size()), 1);
    QCOMPARE(results.problemsForModeGroup(3).front().message, std::string("Barometer failure"));
    QVERIFY(results.problemsForModeGroup(0).empty());
}

void tst_HealthResults::modeGroupsFromEnumEntries()
{
    // Entries 1, 2 and 8 give four groups; group 2 (value 4) has no entry and stays empty.
    events::parser::EventParser parser;
    // The list has to reach the highest entry: value 8 is bit 3, so there are groups 0 to 3. Both
    // summaries are recognised by their event group and the type "summary", not by their names,
    // which are single letters here.
    QVERIFY(parser.loadJson(nlohmann::json::parse(R"({"version": 1, "components": {"1": {"namespace": "p",
        "enums": {
            "hc_t": {"type": "uint8_t", "is_bitfield": true, "entries": {"1": {"name": "gps", "description": "GPS"}}},
            "ng_t": {"type": "uint8_t", "is_bitfield": true, "entries": {
                "1": {"name": "g0", "description": "G0"}, "2": {"name": "g1", "description": "G1"},
                "8": {"name": "g3", "description": "G3"}}}},
        "event_groups": {
            "arming_check": {"events": {"1": {"name": "s", "type": "summary", "message": "", "arguments": [
                {"name": "c", "type": "uint8_t"}, {"name": "e", "type": "hc_t"}, {"name": "w", "type": "hc_t"},
                {"name": "a", "type": "ng_t"}, {"name": "r", "type": "ng_t"}]}}},
            "health": {"events": {"2": {"name": "h", "type": "summary", "message": "", "arguments": [
                {"name": "c", "type": "uint8_t"}, {"name": "p", "type": "hc_t"}, {"name": "e", "type": "hc_t"},
                {"name": "w", "type": "hc_t"}]}}}}}}})")));
    events::HealthResults results;
    // Each value is added as one byte because the metadata declares every argument as uint8_t.
    // Both group masks are 0xFF, which sets bits for groups without an entry too.
    auto summary = parser.parseEvent(Arguments()
                                         .add(uint8_t(0))
                                         .add(uint8_t(0))
                                         .add(uint8_t(0))
                                         .add(uint8_t(0xFF))
                                         .add(uint8_t(0xFF))
                                         .record(eventId(1)));
    auto health = parser.parseEvent(
        Arguments().add(uint8_t(0)).add(uint8_t(1)).add(uint8_t(0)).add(uint8_t(0)).record(eventId(2)));
    QVERIFY(!results.processEvent(*summary));
    QVERIFY(results.processEvent(*health));
    const auto& groups = results.results().modeGroups;
    QCOMPARE(int(groups.size()), 4);
    QCOMPARE(groups[1].name, std::string("g1"));
    QVERIFY(groups[2].name.empty());
    // Bit 2 is set in both masks, yet the group gets neither permission, because no enum entry
    // stands behind it. Index 2 is still needed as a placeholder, so that g3 stays at index 3.
    QVERIFY(!groups[2].mayArm && !groups[2].mayRun);
    QVERIFY(groups[3].mayArm);
}

void tst_HealthResults::checkBeforeSummaryIgnored()
{
    events::HealthResults results;
    // No summary has opened a report yet, so there is nothing this check could be added to.
    QVERIFY(!_feed(results, gpsCheckEvent, check(0b1111, 0)));
    // A closing summary alone completes nothing either.
    QVERIFY(!_feed(results, healthSummaryEvent, healthSummary(0, 0, 0, 0)));
    QVERIFY(results.results().problems.empty());

    QVERIFY(!_feed(results, armingSummaryEvent, armingSummary(0, 0, 0, 0b1111, 0b1111)));
    QVERIFY(_feed(results, healthSummaryEvent, healthSummary(0, 0, 0, 0)));
    // This report did complete, and its list is empty: the check that came too early was dropped
    // and not saved up for the next report.
    QVERIFY(results.results().problems.empty());
    // After the closing summary the results wait again: a stray check adds nothing.
    QVERIFY(!_feed(results, gpsCheckEvent, check(0b1111, 0)));
    QVERIFY(!_feed(results, healthSummaryEvent, healthSummary(0, 0, 0, 0)));
    QVERIFY(results.results().problems.empty());
}

void tst_HealthResults::healthSummaryOfAnotherChunkCompletesNothing()
{
    events::HealthResults results;
    QVERIFY(!_feed(results, armingSummaryEvent, armingSummary(0, 0, 0, 0b1111, 0b1111)));
    QVERIFY(!_feed(results, gpsCheckEvent, check(0b1111, 0)));
    // Chunk 1 can't close the report opened for chunk 0. The problem already collected stays out
    // of the results.
    QVERIFY(!_feed(results, healthSummaryEvent, healthSummary(1, 0, 0, 0)));
    QVERIFY(results.results().problems.empty());
    // The summary allowed arming in all groups, but without a completed report there are no mode
    // groups, and an unknown group may not arm.
    QVERIFY(!results.canArm(0));
}

void tst_HealthResults::chunksCombined()
{
    events::HealthResults results;
    QVERIFY(!_feed(results, armingSummaryEvent, armingSummary(0, 0, 0, 0b0011, 0b0011)));
    QVERIFY(!_feed(results, gpsCheckEvent, check(0b0010, 0)));
    // The first chunk is usable alone; the results don't wait for others to arrive.
    QVERIFY(_feed(results, healthSummaryEvent, healthSummary(0, gpsBit, 0, 0)));
    QVERIFY(results.canArm(1));

    // Chunk 1 forbids arming in group 1: the combined result forbids it; chunk 0's problem first.
    QVERIFY(!_feed(results, armingSummaryEvent, armingSummary(1, baroBit, 0, 0b0001, 0b0011)));
    QVERIFY(!_feed(results, baroHealthEvent, check(0b0010, 1)));
    // Chunk 1 reports the barometer as present and faulty and says nothing about the GPS.
    QVERIFY(_feed(results, healthSummaryEvent, healthSummary(1, baroBit, baroBit, 0)));
    QVERIFY(results.canArm(0));
    // Arming needs the consent of every chunk: group 1 has it from chunk 0 (0b0011) but not from
    // chunk 1 (0b0001), while group 0 has it from both.
    QVERIFY(!results.canArm(1));
    const auto problems = results.problemsForModeGroup(1);
    QCOMPARE(int(problems.size()), 2);
    QCOMPARE(problems[0].message, std::string("No GPS  &amp; more"));
    QCOMPARE(problems[1].message, std::string("Barometer failure"));
    const auto& components = results.results().healthComponents;
    QVERIFY(components.at("gps").healthPresent); // OR over the chunks
    QVERIFY(components.at("baro").healthError && components.at("baro").armingCheckError);

    // A new chunk 0 replaces the old chunk 0 only.
    QVERIFY(!_feed(results, armingSummaryEvent, armingSummary(0, 0, 0, 0b0011, 0b0011)));
    QVERIFY(_feed(results, healthSummaryEvent, healthSummary(0, 0, 0, 0)));
    // The two problems become one. The new chunk 0 has no checks, so the GPS problem goes, and the
    // barometer problem of chunk 1 stays.
    QCOMPARE(int(results.problemsForModeGroup(1).size()), 1);
    // Chunk 1 still forbids group 1, whatever the new chunk 0 allows.
    QVERIFY(!results.canArm(1));
}

void tst_HealthResults::restartDropsTheReportInProgress()
{
    events::HealthResults results;
    QVERIFY(!_feed(results, armingSummaryEvent, armingSummary(0, 0, 0, 0b0011, 0b0011)));
    QVERIFY(!_feed(results, gpsCheckEvent, check(0b0010, 0)));
    // Returns to waiting for an arming check summary. The health summary that follows has the
    // right chunk number and still finds no open report.
    results.restart();
    QVERIFY(!_feed(results, healthSummaryEvent, healthSummary(0, 0, 0, 0)));
    QVERIFY(results.results().problems.empty());
    QVERIFY(results.results().modeGroups.empty());
}

void tst_HealthResults::summaryWithoutEnumsLeavesWaiting()
{
    // The plain event has an enum at index 2 but not at index 1 and 3; its group is not the
    // protocol's either, so build one that is: a summary whose arguments are plain numbers.
    events::parser::EventParser parser;
    // The groups, event types and argument names match what the other tests use, but there is no
    // "enums" section. Components and mode groups are read from the enums, so this summary can't
    // open a report.
    QVERIFY(parser.loadJson(nlohmann::json::parse(R"({"version": 1, "components": {"1": {"namespace": "p",
        "event_groups": {
            "arming_check": {"events": {
                "1": {"name": "s", "type": "summary", "message": "", "arguments": [
                    {"name": "c", "type": "uint8_t"}, {"name": "e", "type": "uint8_t"}, {"name": "w", "type": "uint8_t"},
                    {"name": "a", "type": "uint8_t"}, {"name": "r", "type": "uint8_t"}]},
                "3": {"name": "c", "message": "check", "arguments": [
                    {"name": "m", "type": "uint8_t"}, {"name": "i", "type": "uint8_t"}]}}},
            "health": {"events": {"2": {"name": "h", "type": "summary", "message": "", "arguments": [
                {"name": "c", "type": "uint8_t"}, {"name": "p", "type": "uint8_t"}, {"name": "e", "type": "uint8_t"},
                {"name": "w", "type": "uint8_t"}]}}}}}}})")));
    events::HealthResults results;
    QVERIFY(
        !results.processEvent(*parser.parseEvent(Arguments().add(uint64_t(0)).add(uint8_t(0xff)).record(eventId(1)))));
    // Still waiting, so the check is ignored, and the health summary after it closes nothing.
    QVERIFY(!results.processEvent(*parser.parseEvent(Arguments().add(uint8_t(1)).record(eventId(3)))));
    QVERIFY(!results.processEvent(*parser.parseEvent(Arguments().record(eventId(2)))));
    QVERIFY(results.results().problems.empty());
}

void tst_HealthResults::problemsForModeGroupBounds()
{
    events::HealthResults results;
    QVERIFY(!_feed(results, armingSummaryEvent, armingSummary(0, 0, 0, 0, 0)));
    // Sets all 32 bits of the mask, so the problem applies to each group number from 0 to 31.
    QVERIFY(!_feed(results, gpsCheckEvent, check(0xFFFFFFFFu, 0)));
    QVERIFY(_feed(results, healthSummaryEvent, healthSummary(0, 0, 0, 0)));
    // Only the mask of the problem decides here. Group 31 is not among the four known groups and
    // the summary allows no group at all, yet the problem is found.
    QCOMPARE(int(results.problemsForModeGroup(31).size()), 1);
    QVERIFY(results.problemsForModeGroup(32).empty()); // the mask argument is 32 bits wide
    // In C++ a shift of a 64-bit value by 64 or by a negative count is undefined, so the range has
    // to be checked before the bit is tested.
    QVERIFY(results.problemsForModeGroup(64).empty());
    QVERIFY(results.problemsForModeGroup(-1).empty());
}

QTEST_GUILESS_MAIN(tst_HealthResults)
#include "tst_HealthResults.moc"
