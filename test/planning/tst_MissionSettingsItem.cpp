// The mission settings item: the planned home position and its altitude (terrain first, then the
// operator's or the file's value), the home item and start settings it sends, what it saves, the
// start settings it folds back out of a loaded mission, and the vehicle's home in the fly view only.
#include "CameraSection.h"
#include "MissionItem.h"
#include "MissionSettingsItem.h"
#include "PlanItemTestFixture.h"
#include "SpeedSection.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtTest/QtTest>

using namespace PlanItemTest;

namespace {

// NaN serves two purposes here: a command parameter that is not set, and "nothing typed" in the
// launch rows. It compares unequal to itself, so test it with std::isnan.
const double unset = std::numeric_limits<double>::quiet_NaN();

} // namespace

// Each test builds its items as locals on the shared context. They are gone before cleanup() drops
// that context, and an item kept beyond its test would outlive it.
class tst_MissionSettingsItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void newPlan();
    void startSettingsItems();
    void coordinateAndTerrainAltitude();
    void altitudeFactMovesCoordinate();
    void placedLaunchTakesHomeAltitude_data();
    void placedLaunchTakesHomeAltitude();
    void vehicleHomeInFlyViewOnly_data();
    void vehicleHomeInFlyViewOnly();
    void scanForMissionSettings_data();
    void scanForMissionSettings();
    void roundTrip();

private:
    std::unique_ptr<TestPlanContext> _context;
    // Set anew by init() for each test and not deleted here; tests change its answers through this
    // pointer.
    TerrainRecorder* _terrain = nullptr;
};

void tst_MissionSettingsItem::initTestCase()
{
    PlanItemTest::initProcess(QStringLiteral("TalvenkoMissionSettingsItemTest"));
}

void tst_MissionSettingsItem::init()
{
    // The pattern matches any warning that has text, so a single one fails the test. Qt forgets it
    // after each test function, which is why it is set here and not in initTestCase().
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _terrain = installTerrainRecorder();
    // Unless a test replaces this, every place on the map has the same height of 432.5.
    _terrain->heights = [](const QGeoCoordinate&) { return 432.5; };
    _context = std::make_unique<TestPlanContext>(autopilotPX4, mavTypeQuadrotor);
}

void tst_MissionSettingsItem::cleanup()
{
    _context.reset();
}

// A fresh item has no position, yet its altitude field reads 0 and it does not count as
// incomplete. With no start settings the home item is the only one, so the last sequence number is
// 0.
void tst_MissionSettingsItem::newPlan()
{
    MissionSettingsItem planItem(_context.get(), false);
    QVERIFY(!planItem.coordinate().isValid());
    QCOMPARE(planItem.plannedHomePositionAltitude()->rawValue().toDouble(), 0.0);
    QCOMPARE(planItem.abbreviation(), QStringLiteral("Launch"));
    QVERIFY(planItem.homePosition());
    QVERIFY(!planItem.isIncomplete());
    QCOMPARE(planItem.lastSequenceNumber(), 0);
    MissionSettingsItem flyItem(_context.get(), true);
    QCOMPARE(flyItem.abbreviation(), QStringLiteral("L"));
}

// Each start setting adds one item behind home: home is 0, the gimbal 1 and the speed 2, which
// makes the last sequence number 2.
void tst_MissionSettingsItem::startSettingsItems()
{
    MissionSettingsItem item(_context.get(), false);
    item.setCoordinate(QGeoCoordinate(47.1, 8.2, 500));
    item.cameraSection()->setSpecifyGimbal(true);
    item.cameraSection()->gimbalPitch()->setRawValue(-90);
    item.speedSection()->setSpecifyFlightSpeed(true);
    item.speedSection()->flightSpeed()->setRawValue(12);
    QVERIFY(item.dirty());
    QCOMPARE(item.lastSequenceNumber(), 2);
    QCOMPARE(item.specifiedFlightSpeed(), 12.0);
    QCOMPARE(item.specifiedGimbalPitch(), -90.0);

    QList<MissionItem*> items;
    item.appendMissionItems(items, this);
    // Home goes out with altitude 0 although the coordinate was given 500. The altitude field is
    // what is sent, and it still holds its initial 0 because no event loop has run to deliver the
    // terrain height.
    QCOMPARE(describe(items),
        QStringList({ QStringLiteral("0:16(0,0,0,0,47.1,8.2,0)"), QStringLiteral("1:205(-90,0,0,0,0,0,2)"),
            QStringLiteral("2:178(1,12,-1,0,0,0,0)") }));
    // Frame 0 is the global frame with altitude above sea level, unlike the relative frame 3.
    QCOMPARE(items.first()->frame(), 0);
    // The list holds bare pointers and frees nothing itself.
    qDeleteAll(items);

    QJsonArray saved;
    item.save(saved);
    // Three items are sent but two are saved: the home item is not among the saved ones.
    QCOMPARE(saved.count(), 2);
    QCOMPARE(saved.at(0).toObject().value("command").toInt(), 205);
    QCOMPARE(saved.at(1).toObject().value("command").toInt(), 178);
    // Clearing the flag on the item must reach both sections, or the plan would look changed again
    // through them.
    item.setDirty(false);
    QVERIFY(!item.cameraSection()->dirty());
    QVERIFY(!item.speedSection()->dirty());
}

// The altitude changes in two steps. The given 500 holds at first while the field stays 0; then
// the terrain answer puts 432.5 into both.
void tst_MissionSettingsItem::coordinateAndTerrainAltitude()
{
    MissionSettingsItem item(_context.get(), false);
    QSignalSpy coordinateSpy(&item, &VisualMissionItem::coordinateChanged);
    item.setCoordinate(QGeoCoordinate(47.1, 8.2, 500));
    QCOMPARE(item.coordinate().altitude(), 500.0);
    QCOMPARE(item.plannedHomePositionAltitude()->rawValue().toDouble(), 0.0);
    // Only here does the event loop run, so the terrain answer cannot arrive before the checks
    // above.
    QTRY_COMPARE(item.plannedHomePositionAltitude()->rawValue().toDouble(), 432.5);
    QCOMPARE(item.coordinate().altitude(), 432.5);
    QCOMPARE(item.amslEntryAlt(), 432.5);
    QCOMPARE(item.minAMSLAltitude(), 432.5);
    // One signal comes from placing the item and one from the terrain altitude.
    QCOMPARE(coordinateSpy.count(), 2);
    // The altitude change alone asks the terrain nothing new.
    QCOMPARE(_terrain->batches.count(), 1);
}

void tst_MissionSettingsItem::altitudeFactMovesCoordinate()
{
    MissionSettingsItem item(_context.get(), false);
    item.setCoordinate(QGeoCoordinate(47.1, 8.2, 500));
    // The spies start after the placement, so they count only what the altitude field causes.
    QSignalSpy coordinateSpy(&item, &VisualMissionItem::coordinateChanged);
    QSignalSpy maxSpy(&item, &ComplexMissionItem::maxAMSLAltitudeChanged);
    item.plannedHomePositionAltitude()->setRawValue(612);
    QCOMPARE(item.coordinate().altitude(), 612.0);
    QCOMPARE(coordinateSpy.count(), 1);
    QCOMPARE(maxSpy.count(), 1);
    // Writing the same value again must stay silent; a coordinate signal here would mark a move
    // that did not happen.
    item.plannedHomePositionAltitude()->setRawValue(612);
    QCOMPARE(coordinateSpy.count(), 1);
}

void tst_MissionSettingsItem::placedLaunchTakesHomeAltitude_data()
{
    QTest::addColumn<QString>("terrain"); // "held" (no answer yet), "failed", or a height the service gives
    QTest::addColumn<double>("typed"); // what the operator types into "Planned home altitude" afterwards; NaN none
    QTest::addColumn<double>("altitude"); // the coordinate's altitude at the end

    QTest::newRow("no terrain answer") << "held" << unset << 0.0;
    // Typing 0 leaves the field at the value it already has, so the launch cannot depend on a
    // change of the field to get its altitude. The sea level row below covers the same case for a
    // terrain answer.
    QTest::newRow("no terrain answer, 0 typed") << "held" << 0.0 << 0.0;
    QTest::newRow("no terrain answer, 250 typed") << "held" << 250.0 << 250.0;
    QTest::newRow("terrain service fails") << "failed" << unset << 0.0;
    QTest::newRow("sea level, answer equal to the field") << "0" << unset << 0.0;
    QTest::newRow("terrain answer") << "432.5" << unset << 432.5;
}

// A launch placed by a click or a drag comes without an altitude: it takes the planned home altitude
// (what goes up as the home item), and keeps following it, so nothing downstream reckons from NaN.
void tst_MissionSettingsItem::placedLaunchTakesHomeAltitude()
{
    QFETCH(QString, terrain);
    QFETCH(double, typed);
    QFETCH(double, altitude);

    // The terrain's behaviour is fixed before the item is placed, since placing it is what asks
    // for the height.
    _terrain->holding = terrain == QLatin1String("held");
    _terrain->succeed = terrain != QLatin1String("failed");
    // For "held" and "failed" the conversion fails and yields 0; neither row uses that height.
    const double height = terrain.toDouble();
    _terrain->heights = [height](const QGeoCoordinate&) { return height; };
    MissionSettingsItem item(_context.get(), false);
    QSignalSpy placed(&item, &VisualMissionItem::coordinateChanged);
    QSignalSpy placedExit(&item, &VisualMissionItem::exitCoordinateChanged);
    // A QGeoCoordinate built from two numbers has NaN as its altitude and still counts as valid,
    // so isValid() alone would not show the problem.
    item.setCoordinate(QGeoCoordinate(47.1, 8.2));
    QVERIFY(item.coordinate().isValid());
    QVERIFY(std::isfinite(item.amslEntryAlt()));
    // The signals carry the launch as the item holds it, altitude included (the plan relays it as
    // the planned home position).
    QVERIFY(placed.count() >= 1 && placedExit.count() >= 1);
    // Only the first emission is examined: it must already carry the field's 0. A later corrected
    // signal would be too late for whoever relayed the first.
    QCOMPARE(placed.first().first().value<QGeoCoordinate>(), QGeoCoordinate(47.1, 8.2, 0));
    QCOMPARE(placedExit.first().first().value<QGeoCoordinate>(), QGeoCoordinate(47.1, 8.2, 0));
    if (!_terrain->holding) {
        // A failed answer is counted too. Waiting for it makes sure the altitude checks below run
        // after the failure and not before it.
        QTRY_COMPARE(_terrain->answered, 1);
        if (_terrain->succeed) {
            QTRY_COMPARE(item.terrainAltitude(), height);
        }
    }
    if (!std::isnan(typed)) {
        item.plannedHomePositionAltitude()->setRawValue(typed);
    }
    // The coordinate, the entry and exit altitudes and the field must agree. After typing 250 with
    // no terrain answer all four read 250.
    QCOMPARE(item.coordinate().altitude(), altitude);
    QCOMPARE(item.amslEntryAlt(), altitude);
    QCOMPARE(item.amslExitAlt(), altitude);
    QCOMPARE(item.plannedHomePositionAltitude()->rawValue().toDouble(), altitude);

    // Dragged elsewhere, still without an altitude: it keeps the field's value.
    item.setCoordinate(QGeoCoordinate(47.2, 8.3));
    QCOMPARE(item.coordinate().altitude(), altitude);
}

void tst_MissionSettingsItem::vehicleHomeInFlyViewOnly_data()
{
    QTest::addColumn<bool>("flyView");
    QTest::newRow("fly view") << true;
    QTest::newRow("plan view") << false;
}

// One comparison serves both rows: in the fly view the item takes the vehicle's home, in the plan
// view it keeps its own, still invalid, position and so differs.
void tst_MissionSettingsItem::vehicleHomeInFlyViewOnly()
{
    QFETCH(bool, flyView);
    MissionSettingsItem item(_context.get(), flyView);
    const QGeoCoordinate home(46.9, 7.4, 540);
    _context->managerVehicle()->setHomePosition(home);
    QCOMPARE(item.coordinate() == home, flyView);
}

void tst_MissionSettingsItem::scanForMissionSettings_data()
{
    QTest::addColumn<int>("mavType");
    // Number of items the scan must leave. The waypoint always stays; for the rover the speed item
    // stays with it, which makes 2.
    QTest::addColumn<int>("left");
    QTest::newRow("multirotor") << mavTypeQuadrotor << 1;
    QTest::newRow("fixed wing") << mavTypeFixedWing << 1;
    QTest::newRow("rover keeps its speed item") << mavTypeGroundRover << 2;
}

void tst_MissionSettingsItem::scanForMissionSettings()
{
    QFETCH(int, mavType);
    QFETCH(int, left);
    // Replaces the quadrotor context from init(), because the vehicle type decides which speed
    // item is folded in.
    _context = std::make_unique<TestPlanContext>(autopilotPX4, mavType);
    // Parameter 1 of command 178 is the speed type: 1 is ground speed, used for the multirotor,
    // and 0 is airspeed.
    const double speedType = mavType == mavTypeQuadrotor ? 1 : 0;
    QmlObjectListModel items;
    items.append(simpleItem(_context.get(), 530, { 0, 1, unset, unset, unset, unset, unset }));
    items.append(simpleItem(_context.get(), 205, { -45, 0, 90, 0, 0, 0, 2 }));
    items.append(simpleItem(_context.get(), 178, { speedType, 8, -1, 0, 0, 0, 0 }));
    items.append(simpleItem(_context.get(), 16, { 0, 0, 0, 0, 47, 8, 50 }, 3));
    MissionSettingsItem item(_context.get(), false);
    // The list has no settings item in front, so the scan starts at 0. What it takes over is
    // removed from the list and must not be flown a second time.
    QVERIFY(item.scanForMissionSettings(&items, 0));
    QCOMPARE(items.count(), left);
    QVERIFY(item.cameraSection()->specifyCameraMode());
    QVERIFY(item.cameraSection()->specifyGimbal());
    // The speed section is filled exactly when the speed item was taken out, so the speed is
    // neither lost nor doubled.
    QCOMPARE(item.speedSection()->specifyFlightSpeed(), left == 1);
    QCOMPARE(items.objectAt<SimpleMissionItem*>(items.count() - 1)->command(), 16);
}

// Saves the start settings, loads them as ordinary mission items and folds them back into a second
// settings item. Camera mode, video action and speed give one saved item each, hence 3.
void tst_MissionSettingsItem::roundTrip()
{
    MissionSettingsItem item(_context.get(), false);
    item.cameraSection()->setSpecifyCameraMode(true);
    item.cameraSection()->cameraAction()->setRawValue(int(CameraSection::TakeVideo));
    item.speedSection()->setSpecifyFlightSpeed(true);
    QJsonArray saved;
    item.save(saved);
    QCOMPARE(saved.count(), 3);

    QmlObjectListModel loaded;
    for (const QJsonValue& value : saved) {
        auto* const loadedItem = new SimpleMissionItem(_context.get(), false, true);
        QString errorString;
        QVERIFY2(loadedItem->load(value.toObject(), 0, errorString), qPrintable(errorString));
        loaded.append(loadedItem);
    }
    MissionSettingsItem again(_context.get(), false);
    QVERIFY(again.scanForMissionSettings(&loaded, 0));
    // An empty list means that each saved command was recognised; one left over would become a
    // separate item in the plan.
    QCOMPARE(loaded.count(), 0);
    QJsonArray savedAgain;
    again.save(savedAgain);
    // Comparing the whole arrays covers order and parameters as well as the number of items.
    QCOMPARE(savedAgain, saved);
}

QTEST_MAIN(tst_MissionSettingsItem)
#include "tst_MissionSettingsItem.moc"
