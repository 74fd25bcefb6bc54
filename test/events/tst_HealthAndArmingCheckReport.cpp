// The health and arming check report of the autopilot for the current flight mode: per-group
// answers, the problem list with severities, the GPS state, and updates that change nothing.

#include "EventFormatter.h"
#include "EventParser.h"
#include "EventsTestMetadata.h"
#include "HealthAndArmingCheckProblem.h"
#include "HealthAndArmingCheckReport.h"
#include "HealthResults.h"
#include "ParsedEvent.h"
#include "QmlObjectListModel.h"

#include <nlohmann/json.hpp>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

using namespace EventsTest;

// Checks a HealthAndArmingCheckReport by handing it finished HealthResults and reading its
// properties back. The metadata loaded in initTestCase() lets the parser turn encoded events into
// parsed ones, _feed() passes them to the results in the order of the calls, and update() takes
// the outcome into the report for one component and one flight mode group. Take-off and mission
// answers need their groups set with setModeGroups() before update(). No report outlives its test
// function, so the parser is the only state the tests share.
class tst_HealthAndArmingCheckReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void initialState();
    void reportForModeGroup_data();
    void reportForModeGroup();
    void severities();
    void gpsState_data();
    void gpsState();
    void otherComponentIgnored();
    void unknownModeGroupChangesNothing();
    void expandedAlwaysNotifies();

private:
    // A completed report: groups 0 and 1 may arm, 2 and 3 not; an error problem for groups 2 and 3
    // (GPS) and a warning for group 3 only.
    events::HealthResults _results(uint64_t gpsErrors = gpsBit, uint64_t gpsWarnings = 0, uint64_t present = gpsBit);
    void _feed(events::HealthResults& results, uint32_t id, const Arguments& arguments, uint8_t logLevels = 6);

    // Filled once in initTestCase(), which Qt Test runs before the first test function. The tests
    // only parse with it afterwards, so their order doesn't matter.
    events::parser::EventParser _parser;
};

void tst_HealthAndArmingCheckReport::initTestCase()
{
    // A failed check in initTestCase() makes Qt Test skip the test functions, so none of them runs
    // with a parser that has no metadata.
    QVERIFY(_parser.loadJson(nlohmann::json::parse(autopilotMetadata())));
    events::parser::installHtmlFormatters(_parser.formatters());
}

void tst_HealthAndArmingCheckReport::_feed(
    events::HealthResults& results, uint32_t id, const Arguments& arguments, uint8_t logLevels)
{
    results.processEvent(*_parser.parseEvent(arguments.record(id, logLevels)));
}

events::HealthResults tst_HealthAndArmingCheckReport::_results(
    uint64_t gpsErrors, uint64_t gpsWarnings, uint64_t present)
{
    events::HealthResults results;
    // The summary has to come first, because checks that arrive with no report open are dropped.
    // Mask 0b0011 lets groups 0 and 1 arm, and 0b1111 lets all four run.
    _feed(results, armingSummaryEvent, armingSummary(0, gpsErrors, gpsWarnings, 0b0011, 0b1111));
    // Mask 0b1100 has bits 2 and 3 set, so this problem belongs to groups 2 and 3. Log level 2 is
    // what the report later shows as "error".
    _feed(results, gpsCheckEvent, check(0b1100, 0), 2);
    _feed(results, baroHealthEvent, check(0b1000, 1), 4);
    // Closes chunk 0, the chunk opened above. With another chunk number the report would stay open
    // and the returned results would be empty.
    _feed(results, healthSummaryEvent, healthSummary(0, present, 0, 0));
    return results;
}

void tst_HealthAndArmingCheckReport::initialState()
{
    HealthAndArmingCheckReport report;
    QVERIFY(!report.supported());
    // Before the first report nothing is forbidden: a vehicle that never sends one reads as not
    // supported, yet able to arm, take off and start a mission.
    QVERIFY(report.canArm());
    QVERIFY(report.canTakeoff());
    QVERIFY(report.canStartMission());
    QVERIFY(!report.hasWarningsOrErrors());
    QVERIFY(report.gpsState().isEmpty());
    QCOMPARE(report.problemsForCurrentMode()->count(), 0);
}

void tst_HealthAndArmingCheckReport::reportForModeGroup_data()
{
    QTest::addColumn<int>("currentGroup");
    QTest::addColumn<int>("takeoffGroup");
    QTest::addColumn<int>("missionGroup");
    QTest::addColumn<bool>("canArm");
    QTest::addColumn<bool>("canTakeoff");
    QTest::addColumn<bool>("canStartMission");
    QTest::addColumn<QStringList>("messages");

    // The current group 0 and take-off group 1 are in the arming mask 0b0011, mission group 2 is
    // not. No problem mask has bit 0 set, so the list is empty.
    QTest::newRow("manual, groups known") << 0 << 1 << 2 << true << true << false << QStringList();
    QTest::newRow("mission group") << 2 << 1 << 2 << false << true << false << QStringList { "No GPS  &amp; more" };
    QTest::newRow("offboard: both problems")
        << 3 << 3 << 0 << false << false << true << QStringList { "No GPS  &amp; more", "Barometer failure" };
    // With -1 for both groups the answers stay at their initial true, although the current group 3
    // may not arm.
    QTest::newRow("take-off and mission unknown keep their value")
        << 3 << -1 << -1 << false << true << true << QStringList { "No GPS  &amp; more", "Barometer failure" };
    // The results hold groups 0 to 3. Group 7 may therefore not arm, and since no problem mask has
    // bit 7 set, its list is empty as well.
    QTest::newRow("group past the list") << 7 << -1 << -1 << false << true << true << QStringList();
}

void tst_HealthAndArmingCheckReport::reportForModeGroup()
{
    QFETCH(int, currentGroup);
    QFETCH(int, takeoffGroup);
    QFETCH(int, missionGroup);
    QFETCH(bool, canArm);
    QFETCH(bool, canTakeoff);
    QFETCH(bool, canStartMission);
    QFETCH(QStringList, messages);

    HealthAndArmingCheckReport report;
    // Attached before update(), so that it sees the rows change and fails the test if the model
    // breaks the rules for item models.
    QAbstractItemModelTester tester(report.problemsForCurrentMode());
    QSignalSpy updated(&report, &HealthAndArmingCheckReport::updated);
    report.setModeGroups(takeoffGroup, missionGroup);
    report.update(1, _results(), currentGroup);

    // Counted over setModeGroups() and update() together, so setting the groups sends no signal of
    // its own here.
    QCOMPARE(updated.count(), 1);
    QVERIFY(report.supported());
    QCOMPARE(report.canArm(), canArm);
    QCOMPARE(report.canTakeoff(), canTakeoff);
    QCOMPARE(report.canStartMission(), canStartMission);
    QStringList shown;
    for (int i = 0; i < report.problemsForCurrentMode()->count(); ++i) {
        shown << report.problemsForCurrentMode()->objectAt<HealthAndArmingCheckProblem*>(i)->message();
    }
    QCOMPARE(shown, messages);
}

void tst_HealthAndArmingCheckReport::severities()
{
    HealthAndArmingCheckReport report;
    report.update(1, _results(), 3);
    QVERIFY(report.hasWarningsOrErrors());
    QmlObjectListModel* const problems = report.problemsForCurrentMode();
    const auto* const gps = problems->objectAt<HealthAndArmingCheckProblem*>(0);
    QCOMPARE(gps->severity(), QStringLiteral("error"));
    // The report shows the line break as <br/>, while the description in HealthResults still holds
    // a newline character.
    QCOMPARE(gps->description(),
        QStringLiteral("Wait for a fix.<br/>Or set <a href=\"param://COM_ARM_WO_GPS\">COM_ARM_WO_GPS</a>."));
    QCOMPARE(problems->objectAt<HealthAndArmingCheckProblem*>(1)->severity(), QStringLiteral("warning"));

    // A notice is listed without severity and is no warning; the list is rebuilt on every update.
    events::HealthResults notice;
    _feed(notice, armingSummaryEvent, armingSummary(0, 0, 0, 0b0001, 0b0001));
    // Log level 5 is the notice here; levels 2 and 4 gave "error" and "warning" above.
    _feed(notice, noticeCheckEvent, check(0b0001, 0), 5);
    _feed(notice, healthSummaryEvent, healthSummary(0, 0, 0, 0));
    report.update(1, notice, 0);
    // The two problems of the first update are gone. The pointer to the list is still the one
    // fetched before, so the same model object was refilled.
    QCOMPARE(problems->count(), 1);
    QCOMPARE(problems->objectAt<HealthAndArmingCheckProblem*>(0)->severity(), QString());
    QVERIFY(!report.hasWarningsOrErrors());
    QVERIFY(report.canArm());
}

void tst_HealthAndArmingCheckReport::gpsState_data()
{
    QTest::addColumn<quint64>("armingErrors");
    QTest::addColumn<quint64>("armingWarnings");
    QTest::addColumn<QString>("state");

    // Both bits are set for the GPS, and the error wins over the warning.
    QTest::newRow("arming error: red") << quint64(gpsBit) << quint64(gpsBit) << "red";
    QTest::newRow("warning: yellow") << quint64(0) << quint64(gpsBit) << "yellow";
    // Errors and warnings of other components don't count: here the barometer has the error and
    // the magnetometer the warning.
    QTest::newRow("fine: green") << quint64(baroBit) << quint64(magBit) << "green";
}

void tst_HealthAndArmingCheckReport::gpsState()
{
    QFETCH(quint64, armingErrors);
    QFETCH(quint64, armingWarnings);
    QFETCH(QString, state);

    HealthAndArmingCheckReport report;
    // Group 0 has no problems at all, so the colour comes from the component bits of the summary
    // and not from the problem list of the current group.
    report.update(1, _results(armingErrors, armingWarnings), 0);
    QCOMPARE(report.gpsState(), state);
}

void tst_HealthAndArmingCheckReport::otherComponentIgnored()
{
    HealthAndArmingCheckReport report;
    QSignalSpy updated(&report, &HealthAndArmingCheckReport::updated);
    // Component 2 instead of 1: the whole update is dropped, and the report still reads as it did
    // when it was created.
    report.update(2, _results(), 3);
    QCOMPARE(updated.count(), 0);
    QVERIFY(!report.supported());
    QVERIFY(report.canArm());
    QCOMPARE(report.problemsForCurrentMode()->count(), 0);
}

void tst_HealthAndArmingCheckReport::unknownModeGroupChangesNothing()
{
    HealthAndArmingCheckReport report;
    report.update(1, _results(), 3);
    QSignalSpy updated(&report, &HealthAndArmingCheckReport::updated);
    // Has to be set before the call that logs the text. Qt Test also fails the test if the warning
    // never comes.
    QTest::ignoreMessage(QtWarningMsg, "Flight mode group not set");
    // The results are empty on purpose. Had they been taken over despite group -1, the two
    // problems would be gone.
    report.update(1, events::HealthResults(), -1);
    QCOMPARE(updated.count(), 0);
    QCOMPARE(report.problemsForCurrentMode()->count(), 2);
    QCOMPARE(report.gpsState(), QStringLiteral("red"));

    // Results without a "gps" component keep the last GPS state.
    events::HealthResults noComponents;
    report.update(1, noComponents, 0);
    QCOMPARE(report.gpsState(), QStringLiteral("red"));
    QVERIFY(!report.canArm()); // no mode groups at all
}

void tst_HealthAndArmingCheckReport::expandedAlwaysNotifies()
{
    HealthAndArmingCheckProblem problem(QStringLiteral("m"), QStringLiteral("d"), QString());
    QSignalSpy changed(&problem, &HealthAndArmingCheckProblem::expandedChanged);
    QVERIFY(!problem.expanded());
    // The value is false already, and the signal is sent all the same. Together with the real
    // change below that makes two.
    problem.setExpanded(false);
    problem.setExpanded(true);
    QCOMPARE(changed.count(), 2);
    QVERIFY(problem.expanded());
}

// Provides a main() without a GUI application. The moc file is included after it because the class
// with Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(tst_HealthAndArmingCheckReport)
#include "tst_HealthAndArmingCheckReport.moc"
