// The takeoff item and its launch position: vehicles that take off where they are launched move
// both together; a fixed-wing takeoff is placed north of the launch click at its climb-out distance
// (checked on the WGS84 geodesic); loaded items derive whether the two positions are one.
#include "MissionItem.h"
#include "MissionSettingsItem.h"
#include "PlanItemTestFixture.h"
#include "TakeoffMissionItem.h"

#include <GeographicLib/Geodesic.hpp>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtTest/QtTest>

using namespace PlanItemTest;

namespace {

// The altitude of 420 matters: QGeoCoordinate equality compares altitude as well as position, so a
// launch coordinate that lost or replaced its altitude fails the comparisons with this constant.
const QGeoCoordinate launch(47.1, 8.2, 420);

} // namespace

// Each test calls _plan for the vehicle it needs and then makes the takeoff on the shared _context
// and _settings. Whether the home in _settings is set before or after the takeoff is made is part
// of what is tested: the item must be placed in either order.
class tst_TakeoffMissionItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fixedWingClimbOut_data();
    void fixedWingClimbOut();
    void ardupilotMultirotorTakesOffAtHome();
    void loadedTakeoffAtLaunch_data();
    void loadedTakeoffAtLaunch();
    void launchCoordinateEdits();
    void joiningMovesLaunchOntoTakeoff();
    void dragMovesLaunchToo();
    void launchKnownLaterPlaces_data();
    void launchKnownLaterPlaces();
    void launchKnownAtInsertPlaces_data();
    void launchKnownAtInsertPlaces();
    void placedByDragIsComplete();
    void sectionsNotReported();
    void roundTrip();

private:
    void _plan(int autopilot, int mavType);

    std::unique_ptr<TestPlanContext> _context;
    // Replaced by _plan along with _context, on which it is built, so a test may use it only after
    // calling _plan.
    MissionSettingsItem* _settings = nullptr;
};

void tst_TakeoffMissionItem::initTestCase()
{
    PlanItemTest::initProcess(QStringLiteral("TalvenkoTakeoffMissionItemTest"));
}

void tst_TakeoffMissionItem::init()
{
    // The pattern matches any non-empty message. Qt Test forgets such patterns when a test
    // function ends, so they are set here, which runs before every data row, and not once in
    // initTestCase.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    installTerrainRecorder()->holding = true;
}

void tst_TakeoffMissionItem::cleanup()
{
    // Runs after every data row, also after a failed one. Without it the old context would still
    // be alive while _plan builds the next, since the new object is made before the pointer lets
    // go of the old.
    _context.reset();
}

void tst_TakeoffMissionItem::_plan(int autopilot, int mavType)
{
    _context = std::make_unique<TestPlanContext>(autopilot, mavType);
    _settings = new MissionSettingsItem(_context.get(), false);
}

void tst_TakeoffMissionItem::fixedWingClimbOut_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("altitude");
    QTest::addColumn<double>("distance");
    // The climb gains 50 m at 30 degrees, so the ground distance is 50 / tan(30°) = 50 / 0.577,
    // about 86.6 m.
    QTest::newRow("relative 50 m: 30 degree climb")
        << int(PlanAltitudeMode::Relative) << 50.0 << 50 / std::tan(M_PI / 6);
    // With no height to gain the climb formula would give 0 m and put the takeoff on the launch,
    // so a fixed distance is expected instead.
    QTest::newRow("relative 0 m: transition distance") << int(PlanAltitudeMode::Relative) << 0.0 << 300.0;
    // The same 50 m as in the first row, but 75 m is expected and not 86.6 m: an absolute altitude
    // does not say how much height is gained above the launch.
    QTest::newRow("absolute 50 m") << int(PlanAltitudeMode::Absolute) << 50.0 << 75.0;
}

void tst_TakeoffMissionItem::fixedWingClimbOut()
{
    QFETCH(int, mode);
    QFETCH(double, altitude);
    QFETCH(double, distance);
    _plan(autopilotPX4, mavTypeFixedWing);
    auto* const takeoff = new TakeoffMissionItem(22, _context.get(), false, _settings, false);
    // The plan has no home yet, so the item wants a position but has none, and must neither count
    // as complete nor be ready to save.
    QVERIFY(takeoff->specifiesCoordinate());
    QVERIFY(!takeoff->coordinate().isValid());
    QVERIFY(!takeoff->launchTakeoffAtSameLocation());
    QVERIFY(takeoff->wizardMode());
    QCOMPARE(int(takeoff->readyForSaveState()), int(VisualMissionItem::NotReadyForSaveData));
    QCOMPARE(takeoff->altitude()->rawValue().toDouble(), 50.0);
    // Mode and altitude come before the launch because setLaunchCoordinate places the takeoff, and
    // the distance it uses depends on both.
    takeoff->setAltitudeMode(mode);
    takeoff->altitude()->setRawValue(altitude);

    takeoff->setLaunchCoordinate(launch);
    QCOMPARE(takeoff->launchCoordinate(), launch);
    const QGeoCoordinate placed = takeoff->coordinate();
    double geodesicDistance = 0;
    double azimuth1 = 0;
    double azimuth2 = 0;
    // Distances from QGeoCoordinate are computed on a sphere, which at this latitude is off by
    // several centimetres over 300 m. The 0.01 m tolerance below therefore needs the ellipsoid.
    GeographicLib::Geodesic::WGS84().Inverse(launch.latitude(), launch.longitude(), placed.latitude(),
        placed.longitude(), geodesicDistance, azimuth1, azimuth2);
    QVERIFY2(std::abs(geodesicDistance - distance) < 0.01, qPrintable(QString::number(geodesicDistance)));
    // The azimuth at the launch point, in degrees clockwise from north, so zero means due north.
    QVERIFY(std::abs(azimuth1) < 1e-9);
}

void tst_TakeoffMissionItem::ardupilotMultirotorTakesOffAtHome()
{
    _plan(autopilotArduPilot, mavTypeQuadrotor);
    _settings->setCoordinate(launch);
    auto* const takeoff = new TakeoffMissionItem(22, _context.get(), false, _settings, false);
    // This vehicle's takeoff takes no position of its own. There is nothing for the operator to
    // place, hence no wizard, and both positions read back as the home.
    QVERIFY(!takeoff->specifiesCoordinate());
    QVERIFY(takeoff->launchTakeoffAtSameLocation());
    QVERIFY(!takeoff->wizardMode());
    QCOMPARE(takeoff->coordinate().latitude(), launch.latitude());
    QCOMPARE(takeoff->coordinate().longitude(), launch.longitude());
    QCOMPARE(takeoff->launchCoordinate(), launch);
    // Picking up the home during construction is not an edit and must not mark the plan as
    // changed.
    QVERIFY(!takeoff->dirty());
    QVERIFY(takeoff->isTakeoffItem());
    QCOMPARE(takeoff->altitudeMode(), int(PlanAltitudeMode::Relative));
}

void tst_TakeoffMissionItem::loadedTakeoffAtLaunch_data()
{
    QTest::addColumn<double>("offset");
    QTest::addColumn<bool>("same");
    QTest::newRow("same place") << 0.0 << true;
    // About a tenth of a millimetre on the ground, yet already two positions: the comparison
    // allows no practical tolerance.
    QTest::newRow("1e-9 degrees apart") << 1e-9 << false;
}

void tst_TakeoffMissionItem::loadedTakeoffAtLaunch()
{
    QFETCH(double, offset);
    QFETCH(bool, same);
    _plan(autopilotPX4, mavTypeQuadrotor);
    // The home has to be known before load, which compares the loaded position with it.
    _settings->setInitialHomePosition(launch);
    auto* const takeoff = new TakeoffMissionItem(_context.get(), false, _settings, true);
    // The last three params are latitude, longitude and altitude. The altitude is 30 while the
    // home's is 420, so the "same place" row also shows that altitude plays no part in the
    // comparison.
    QJsonObject object { { "type", "SimpleItem" }, { "frame", 3 }, { "command", 22 }, { "autoContinue", true },
        { "params", QJsonArray { 0, 0, 0, 0, launch.latitude() + offset, launch.longitude(), 30 } } };
    QString errorString;
    QVERIFY2(takeoff->load(object, 1, errorString), qPrintable(errorString));
    QVERIFY(takeoff->specifiesCoordinate());
    QCOMPARE(takeoff->launchTakeoffAtSameLocation(), same);
    QVERIFY(!takeoff->wizardMode());
}

void tst_TakeoffMissionItem::launchCoordinateEdits()
{
    _plan(autopilotPX4, mavTypeFixedWing);
    auto* const takeoff = new TakeoffMissionItem(22, _context.get(), false, _settings, false);
    QSignalSpy launchSpy(takeoff, &TakeoffMissionItem::launchCoordinateChanged);
    // An invalid launch is ignored: no signal, and no takeoff placed from it.
    takeoff->setLaunchCoordinate(QGeoCoordinate());
    QCOMPARE(launchSpy.count(), 0);
    QVERIFY(!takeoff->coordinate().isValid());
    takeoff->setLaunchCoordinate(launch);
    const QGeoCoordinate placed = takeoff->coordinate();
    const QGeoCoordinate moved(47.2, 8.3, 410);
    // The first valid launch placed the takeoff; the second moves the launch alone. Each of the
    // two signals once, which with the ignored call gives the count of 2.
    takeoff->setLaunchCoordinate(moved);
    QCOMPARE(takeoff->launchCoordinate(), moved);
    QCOMPARE(takeoff->coordinate(), placed);
    QCOMPARE(launchSpy.count(), 2);
}

void tst_TakeoffMissionItem::joiningMovesLaunchOntoTakeoff()
{
    _plan(autopilotPX4, mavTypeQuadrotor);
    _settings->setCoordinate(launch);
    auto* const takeoff = new TakeoffMissionItem(22, _context.get(), false, _settings, false);
    // With the home known, this vehicle starts with both positions as one. They are separated
    // first, or the setCoordinate below would drag the launch along.
    takeoff->setLaunchTakeoffAtSameLocation(false);
    const QGeoCoordinate takeoffPoint(47.11, 8.21);
    takeoff->setCoordinate(takeoffPoint);
    QCOMPARE(takeoff->launchCoordinate(), launch);
    // The edits above may have set the flag; clearing it proves that joining alone marks the item
    // dirty.
    takeoff->setDirty(false);
    takeoff->setLaunchTakeoffAtSameLocation(true);
    // The launch keeps the planned home altitude; only its position is the takeoff's.
    QCOMPARE(takeoff->launchCoordinate(),
        QGeoCoordinate(takeoffPoint.latitude(), takeoffPoint.longitude(),
            _settings->plannedHomePositionAltitude()->rawValue().toDouble()));
    QVERIFY(takeoff->dirty());
}

void tst_TakeoffMissionItem::dragMovesLaunchToo()
{
    _plan(autopilotPX4, mavTypeQuadrotor);
    _settings->setCoordinate(launch);
    auto* const takeoff = new TakeoffMissionItem(22, _context.get(), false, _settings, false);
    QVERIFY(takeoff->launchTakeoffAtSameLocation());
    const QGeoCoordinate dragged(47.12, 8.22);
    takeoff->setCoordinate(dragged);
    // Read from the settings item, not the takeoff, to show that the drag reaches the plan's home.
    // The dragged point has no altitude, so the expected one is taken from the planned home.
    QCOMPARE(_settings->coordinate(),
        QGeoCoordinate(
            dragged.latitude(), dragged.longitude(), _settings->plannedHomePositionAltitude()->rawValue().toDouble()));
}

void tst_TakeoffMissionItem::launchKnownLaterPlaces_data()
{
    QTest::addColumn<int>("autopilot");
    QTest::addColumn<int>("mavType");
    QTest::addColumn<double>("distance"); // of the takeoff from the launch position
    QTest::addColumn<bool>("wizardMode"); // still asking the operator afterwards

    QTest::newRow("PX4 multirotor: at the launch, complete") << autopilotPX4 << mavTypeQuadrotor << 0.0 << false;
    QTest::newRow("PX4 VTOL: transition point placed, complete")
        << autopilotPX4 << mavTypeVtolQuadrotor << 300.0 << false;
    // The takeoff's default altitude of 50 m gives the 86.6 m climb-out. Being placed does not end
    // the wizard here, unlike in the rows above.
    QTest::newRow("PX4 fixed wing: climb-out placed, still to be confirmed")
        << autopilotPX4 << mavTypeFixedWing << 50 / std::tan(M_PI / 6) << true;
}

void tst_TakeoffMissionItem::launchKnownLaterPlaces()
{
    QFETCH(int, autopilot);
    QFETCH(int, mavType);
    QFETCH(double, distance);
    QFETCH(bool, wizardMode);

    // Made before the plan has a home: nothing to place it at yet.
    _plan(autopilot, mavType);
    // The VTOL rows use command 84, the others 22.
    auto* const takeoff
        = new TakeoffMissionItem(mavType == mavTypeVtolQuadrotor ? 84 : 22, _context.get(), false, _settings, false);
    QVERIFY(takeoff->wizardMode());
    QVERIFY(!takeoff->coordinate().isValid());
    QCOMPARE(int(takeoff->readyForSaveState()), int(VisualMissionItem::NotReadyForSaveData));

    // The home becomes known (the first waypoint of the plan, the vehicle's report).
    _settings->setCoordinate(launch);
    QVERIFY(takeoff->coordinate().isValid());
    // distanceTo is spherical, so the tolerance is half a metre; fixedWingClimbOut checks the
    // exact distance.
    QVERIFY2(std::abs(launch.distanceTo(takeoff->coordinate()) - distance) < 0.5,
        qPrintable(QString::number(launch.distanceTo(takeoff->coordinate()))));
    QCOMPARE(takeoff->wizardMode(), wizardMode);
    QCOMPARE(int(takeoff->readyForSaveState()),
        int(wizardMode ? VisualMissionItem::NotReadyForSaveData : VisualMissionItem::ReadyForSave));
    // A later move of the home leaves a placed takeoff alone unless the two are one.
    const QGeoCoordinate placed = takeoff->coordinate();
    _settings->setCoordinate(launch.atDistanceAndAzimuth(40, 90));
    // In the row with distance 0 the two positions are one, so the takeoff is not required to
    // stay.
    if (distance > 0) {
        QCOMPARE(takeoff->coordinate(), placed);
    }
}

void tst_TakeoffMissionItem::launchKnownAtInsertPlaces_data()
{
    QTest::addColumn<int>("autopilot");
    QTest::addColumn<int>("mavType");
    QTest::addColumn<double>("distance"); // of the takeoff from the launch position

    QTest::newRow("PX4 multirotor: at the launch") << autopilotPX4 << mavTypeQuadrotor << 0.0;
    QTest::newRow("PX4 VTOL: transition point due north") << autopilotPX4 << mavTypeVtolQuadrotor << 300.0;
}

// A takeoff inserted once the home is known (reported by the vehicle, or placed) is placed at once:
// complete, with a position to send.
void tst_TakeoffMissionItem::launchKnownAtInsertPlaces()
{
    QFETCH(int, autopilot);
    QFETCH(int, mavType);
    QFETCH(double, distance);

    _plan(autopilot, mavType);
    _settings->setCoordinate(launch);
    auto* const takeoff
        = new TakeoffMissionItem(mavType == mavTypeVtolQuadrotor ? 84 : 22, _context.get(), false, _settings, false);
    QVERIFY(takeoff->coordinate().isValid());
    QVERIFY2(std::abs(launch.distanceTo(takeoff->coordinate()) - distance) < 0.5,
        qPrintable(QString::number(launch.distanceTo(takeoff->coordinate()))));
    // Two coinciding points have no direction between them, so only the row with a distance is
    // checked for north.
    if (distance > 0) {
        QVERIFY(std::abs(launch.azimuthTo(takeoff->coordinate())) < 0.5);
    }
    QVERIFY(!takeoff->wizardMode());
    QCOMPARE(int(takeoff->readyForSaveState()), int(VisualMissionItem::ReadyForSave));
    QList<MissionItem*> items;
    takeoff->appendMissionItems(items, this);
    QVERIFY(!items.isEmpty());
    // Params 5 and 6 carry latitude and longitude; NaN there would mean an item sent without a
    // position.
    QVERIFY(std::isfinite(items.first()->param5()) && std::isfinite(items.first()->param6()));
    qDeleteAll(items);
}

void tst_TakeoffMissionItem::placedByDragIsComplete()
{
    _plan(autopilotPX4, mavTypeQuadrotor);
    auto* const takeoff = new TakeoffMissionItem(22, _context.get(), false, _settings, false);
    QVERIFY(takeoff->wizardMode());
    const QGeoCoordinate dropped(47.12, 8.22, 0);
    // No home was ever set: dropping the takeoff completes it and also supplies the launch
    // position.
    takeoff->setCoordinate(dropped);
    QVERIFY(!takeoff->wizardMode());
    QCOMPARE(int(takeoff->readyForSaveState()), int(VisualMissionItem::ReadyForSave));
    QCOMPARE(takeoff->launchCoordinate().latitude(), dropped.latitude());
}

void tst_TakeoffMissionItem::sectionsNotReported()
{
    _plan(autopilotPX4, mavTypeQuadrotor);
    _settings->setCoordinate(launch);
    auto* const takeoff = new TakeoffMissionItem(_context.get(), false, _settings, false);
    // Both sections are switched on first, so the NaN results below cannot come merely from
    // sections left off.
    takeoff->cameraSectionObject()->setSpecifyGimbal(true);
    takeoff->speedSectionObject()->setSpecifyFlightSpeed(true);
    QVERIFY(qIsNaN(takeoff->specifiedFlightSpeed()));
    QVERIFY(qIsNaN(takeoff->specifiedGimbalYaw()));
    QVERIFY(qIsNaN(takeoff->specifiedGimbalPitch()));
}

void tst_TakeoffMissionItem::roundTrip()
{
    // A fixed wing keeps launch and takeoff apart, so the loaded item has to work out that they
    // differ. It shares _settings with the saved one.
    _plan(autopilotPX4, mavTypeFixedWing);
    auto* const takeoff = new TakeoffMissionItem(22, _context.get(), false, _settings, false);
    takeoff->setLaunchCoordinate(launch);
    QJsonArray saved;
    takeoff->save(saved);
    QCOMPARE(saved.count(), 1);

    auto* const loaded = new TakeoffMissionItem(_context.get(), false, _settings, true);
    QString errorString;
    QVERIFY2(loaded->load(saved.first().toObject(), 0, errorString), qPrintable(errorString));
    QVERIFY(!loaded->launchTakeoffAtSameLocation());
    QVERIFY(!loaded->wizardMode());
    QCOMPARE(loaded->coordinate(), takeoff->coordinate());
    QJsonArray savedAgain;
    loaded->save(savedAgain);
    // Saving the loaded item must give identical JSON, which catches a value that load drops or
    // changes.
    QCOMPARE(savedAgain, saved);
    QList<MissionItem*> items;
    QList<MissionItem*> itemsAgain;
    takeoff->appendMissionItems(items, this);
    loaded->appendMissionItems(itemsAgain, this);
    // The mission items are compared too, since equal JSON does not prove that both takeoffs
    // expand to the same commands.
    QCOMPARE(describe(itemsAgain), describe(items));
    qDeleteAll(items);
    qDeleteAll(itemsAgain);
}

// Supplies main() with an application object. The moc file is included after it because a Q_OBJECT
// class defined in a .cpp needs its generated code in the same file.
QTEST_MAIN(tst_TakeoffMissionItem)
#include "tst_TakeoffMissionItem.moc"
