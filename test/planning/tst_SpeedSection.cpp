// The speed section: offered to multirotor and fixed-wing vehicles only, the DO_CHANGE_SPEED item it
// writes and folds back, and a default speed that belongs to each section.
#include "MissionItem.h"
#include "PlanItemTestFixture.h"
#include "SpeedSection.h"

#include <QtTest/QtTest>

using namespace PlanItemTest;

// Runs SpeedSection against plan contexts built for different vehicle types and checks what it
// offers, reads, writes and signals. QtTest pairs each _data() slot with the test of the same name
// and calls that test once per row. The tests share no members: each builds its own context and
// section, and in most of them setAvailable(true) comes before the scan, write or edit under test.
class tst_SpeedSection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void availability_data();
    void availability();
    void scanSection_data();
    void scanSection();
    void appendedItem();
    void speedChangeWithoutSpecifyIsQuiet();
    void defaultSpeedPerSection();
};

void tst_SpeedSection::initTestCase()
{
    PlanItemTest::initProcess(QStringLiteral("TalvenkoSpeedSectionTest"));
}

// QtTest calls this before every test function and every data row, so the warning rule is set anew
// each time; a failOnWarning() pattern lasts only until the current test function ends.
void tst_SpeedSection::init()
{
    // The pattern "." matches any message with at least one character, so an unexpected warning
    // fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    installTerrainRecorder();
}

void tst_SpeedSection::availability_data()
{
    QTest::addColumn<int>("mavType");
    QTest::addColumn<bool>("available");
    QTest::newRow("multirotor") << mavTypeQuadrotor << true;
    QTest::newRow("fixed wing") << mavTypeFixedWing << true;
    QTest::newRow("rover") << mavTypeGroundRover << false;
    QTest::newRow("sub") << mavTypeSubmarine << false;
    QTest::newRow("vtol") << mavTypeVtolQuadrotor << false;
}

void tst_SpeedSection::availability()
{
    QFETCH(int, mavType);
    QFETCH(bool, available);
    TestPlanContext context(autopilotPX4, mavType);
    SpeedSection section(&context);
    QSignalSpy spy(&section, &Section::availableChanged);
    section.setAvailable(true);
    QCOMPARE(section.available(), available);
    // A refused request must stay silent: the rover row expects 0 signals, the multirotor row
    // exactly 1.
    QCOMPARE(spy.count(), available ? 1 : 0);
    // Availability follows the vehicle, not the last request: a multirotor section still reports
    // true after being told false.
    section.setAvailable(false);
    QCOMPARE(section.available(), available);
}

void tst_SpeedSection::scanSection_data()
{
    QTest::addColumn<int>("mavType");
    QTest::addColumn<double>("speedType");
    QTest::addColumn<double>("speed");
    QTest::addColumn<bool>("taken");
    QTest::newRow("multirotor ground speed") << mavTypeQuadrotor << 1.0 << 5.0 << true;
    // The speed type must suit the vehicle: multirotors take 1 (ground speed), fixed wings 0
    // (airspeed). A mismatched item stays in the list as an ordinary item.
    QTest::newRow("multirotor airspeed") << mavTypeQuadrotor << 0.0 << 5.0 << false;
    QTest::newRow("fixed wing airspeed") << mavTypeFixedWing << 0.0 << 18.0 << true;
    QTest::newRow("fixed wing ground speed") << mavTypeFixedWing << 1.0 << 18.0 << false;
    QTest::newRow("rover") << mavTypeGroundRover << 1.0 << 3.0 << false;
}

void tst_SpeedSection::scanSection()
{
    QFETCH(int, mavType);
    QFETCH(double, speedType);
    QFETCH(double, speed);
    QFETCH(bool, taken);
    TestPlanContext context(autopilotPX4, mavType);
    QmlObjectListModel items;
    // QPointer turns null when the item is destroyed, which lets the test see the deletion without
    // touching freed memory.
    QPointer<SimpleMissionItem> speedItem = simpleItem(&context, 178, { speedType, speed, -1, 0, 0, 0, 0 });
    items.append(speedItem);
    items.append(simpleItem(&context, 16, { 0, 0, 0, 0, 47, 8, 50 }, 3));
    SpeedSection section(&context);
    section.setAvailable(true);
    // Created after setAvailable(), so the spy counts only changes made by the scan.
    QSignalSpy countSpy(&section, &Section::itemCountChanged);
    QCOMPARE(section.scanSection(&items, 0), taken);
    // A taken speed item leaves the list, so 2 items become 1; the waypoint behind it must
    // survive.
    QCOMPARE(items.count(), taken ? 1 : 2);
    QCOMPARE(section.specifyFlightSpeed(), taken);
    QCOMPARE(section.itemCount(), taken ? 1 : 0);
    if (taken) {
        QCOMPARE(section.flightSpeed()->rawValue().toDouble(), speed);
        QVERIFY(section.dirty());
        QCOMPARE(countSpy.count(), 1);
        // Retries while events are processed, so a deferred deletion also passes.
        QTRY_VERIFY(speedItem.isNull());
    }
}

void tst_SpeedSection::appendedItem()
{
    TestPlanContext context(autopilotPX4, mavTypeQuadrotor);
    SpeedSection section(&context);
    section.setAvailable(true);
    section.setSpecifyFlightSpeed(true);
    section.flightSpeed()->setRawValue(7.5);
    QList<MissionItem*> items;
    int seqNum = 7;
    section.appendSectionItems(items, &section, seqNum);
    // The section advances the caller's number once per item written: one item at 7 leaves 8 for
    // the next.
    QCOMPARE(seqNum, 8);
    QCOMPARE(describe(items), QStringList { QStringLiteral("7:178(1,7.5,-1,0,0,0,0)") });
    QCOMPARE(items.first()->frame(), 2);
    QVERIFY(items.first()->autoContinue());
}

void tst_SpeedSection::speedChangeWithoutSpecifyIsQuiet()
{
    TestPlanContext context(autopilotPX4, mavTypeQuadrotor);
    SpeedSection section(&context);
    section.setAvailable(true);
    QSignalSpy specifiedSpy(&section, &SpeedSection::specifiedFlightSpeedChanged);
    // An edit while no speed is specified is kept but not announced; switching the option on below
    // then signals this same 9.0.
    section.flightSpeed()->setRawValue(9.0);
    QVERIFY(!section.dirty());
    QCOMPARE(specifiedSpy.count(), 0);
    section.setSpecifyFlightSpeed(true);
    QVERIFY(section.dirty());
    QCOMPARE(specifiedSpy.count(), 1);
    QCOMPARE(specifiedSpy.first().first().toDouble(), 9.0);
}

void tst_SpeedSection::defaultSpeedPerSection()
{
    TestPlanContext multirotor(autopilotPX4, mavTypeQuadrotor);
    TestPlanContext fixedWing(autopilotPX4, mavTypeFixedWing);
    const double hoverSpeed = multirotor.controllerVehicle()->defaultHoverSpeed();
    const double cruiseSpeed = fixedWing.controllerVehicle()->defaultCruiseSpeed();
    // With equal defaults, the comparisons below could not tell a shared default from separate
    // ones.
    QVERIFY(hoverSpeed != cruiseSpeed);
    // Both sections must exist before the first comparison, or an overwrite by the second would go
    // unseen.
    SpeedSection hovering(&multirotor);
    SpeedSection cruising(&fixedWing);
    // The later section leaves the earlier one's default alone.
    QCOMPARE(hovering.flightSpeed()->rawDefaultValue().toDouble(), hoverSpeed);
    QCOMPARE(cruising.flightSpeed()->rawDefaultValue().toDouble(), cruiseSpeed);
    QCOMPARE(hovering.flightSpeed()->rawValue().toDouble(), hoverSpeed);
    QCOMPARE(cruising.flightSpeed()->rawValue().toDouble(), cruiseSpeed);
}

QTEST_MAIN(tst_SpeedSection)
#include "tst_SpeedSection.moc"
