// The landing pattern base, through the fixed-wing pattern: the three points kept consistent (checked
// on GeographicLib's geodesic, on Qt's sphere and on WGS-84), the generated items, the shared JSON
// keys, and the recognition of a pattern among the raw items of a loaded mission.
#include "FixedWingLandingComplexItem.h"
#include "MissionItem.h"
#include "MissionSettingsItem.h"
#include "PlanItemTestFixture.h"
#include "TakeoffMissionItem.h"

#include <GeographicLib/Geodesic.hpp>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtTest/QtTest>

#include <cmath>

using namespace PlanItemTest;

namespace {

// QGeoCoordinate's sphere.
const GeographicLib::Geodesic& qtSphere()
{
    // Flattening 0 makes the geodesic a great circle on a ball. The tests can then hold Qt's
    // results to a millimetre, which an ellipsoid would not allow.
    static const GeographicLib::Geodesic sphere(6371007.2, 0);
    return sphere;
}

// Distance is in metres and azimuths are in degrees. GeographicLib gives both azimuths in the
// direction of travel, so azimuth2 is the course on arrival and not the bearing back. For a
// bearing back, solve again with the points swapped.
struct Inverse {
    double distance = 0;
    double azimuth1 = 0; // at the first point
    double azimuth2 = 0; // at the second point
};

// Solves for the shortest path between two points and packs the library's output arguments into
// one value.
Inverse inverse(const GeographicLib::Geodesic& geodesic, const QGeoCoordinate& from, const QGeoCoordinate& to)
{
    Inverse result;
    geodesic.Inverse(from.latitude(), from.longitude(), to.latitude(), to.longitude(), result.distance, result.azimuth1,
        result.azimuth2);
    return result;
}

// Signed difference b - a in degrees, in (-180, 180].
double angleDifference(double a, double b)
{
    // fmod keeps the sign of its first operand, so the remainder lies between -360 and 360 and one
    // correction is enough. From 350 to 10 it is -340, which becomes 20; from 10 to 350 it is 340,
    // which becomes -20.
    double difference = std::fmod(b - a, 360.0);
    if (difference > 180) {
        difference -= 360;
    } else if (difference <= -180) {
        difference += 360;
    }
    return difference;
}

} // namespace

// Raw items from seq 1, behind the settings item, as a download leaves them.
struct RawItem {
    // The list holds param1 to param7 in order, so indexes 4, 5 and 6 are latitude, longitude and
    // altitude. The struct stands outside the unnamed namespace because the metatype declaration
    // below has to be made at global scope.
    int command;
    QList<double> params;
    int frame;
};
// Lets a list of raw items be a column of test data.
Q_DECLARE_METATYPE(QList<RawItem>)

class tst_LandingComplexItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void tangentFromHeadingAndDistance_data();
    void tangentFromHeadingAndDistance();
    void approachMoved_data();
    void approachMoved();
    void radiusChange();
    void radiusLargerThanApproachDistance();
    void radiusBeforePlacement();
    void missionItemsWithEveryOption();
    void missionItemsFramesAndApproach_data();
    void missionItemsFramesAndApproach();
    void unplacedPatternGeneratesNothing();
    void ardupilotStartsWithoutCameraStops();
    void altitudesFollowHome();
    void takeoffHeading();
    void scan_data();
    void scan();
    void scanFoldsEveryOption();
    void saveLoadRoundTrip();
    void loadFailures_data();
    void loadFailures();
    void loadVersion1DifferentRelativeFlags();
    void loadLoiterCoordinateOnly();
    void unplacedPatternLoadsUnplaced();
    void unknownApproachFollowsLandingPoint();

private:
    // The helpers build on each other: _newItem gives a pattern without a landing point,
    // _placedItem sets its landing point, and _savedObject turns either into the JSON that the
    // load tests then alter.
    FixedWingLandingComplexItem* _newItem();
    FixedWingLandingComplexItem* _placedItem(const QGeoCoordinate& landing, bool clockwise = true);
    QmlObjectListModel* _rawList(const QList<RawItem>& rawItems);
    QJsonObject _savedObject(FixedWingLandingComplexItem* item);

    // Both are made anew for every test, so a home position, a takeoff or a message from one test
    // is gone in the next.
    std::unique_ptr<TestPlanContext> _context;
    std::unique_ptr<VehicleTestBackend> _backend;
};

void tst_LandingComplexItem::initTestCase()
{
    PlanItemTest::initProcess(QStringLiteral("TalvenkoLandingComplexItemTest"));
}

void tst_LandingComplexItem::init()
{
    // The pattern matches any warning with text, so an unexpected one fails the test. Qt forgets
    // it when a test function ends, so it has to be set here each time and not once at the start.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    installTerrainRecorder()->holding = true;
    _backend = std::make_unique<VehicleTestBackend>();
    // PX4 with a fixed wing is the common case. The ArduPilot test replaces this context before it
    // creates its item.
    _context = std::make_unique<TestPlanContext>(autopilotPX4, mavTypeFixedWing);
}

void tst_LandingComplexItem::cleanup()
{
    // The context goes first, while the backend is still there for anything it does on the way
    // out.
    _context.reset();
    _backend.reset();
}

FixedWingLandingComplexItem* tst_LandingComplexItem::_newItem()
{
    return new FixedWingLandingComplexItem(_context.get(), false);
}

// Heading 270, distance 300 and radius 75 (distance given, so the glide slope follows).
FixedWingLandingComplexItem* tst_LandingComplexItem::_placedItem(const QGeoCoordinate& landing, bool clockwise)
{
    auto* const item = _newItem();
    // Of distance and glide slope one is given and the other derived, so the choice is made before
    // the distance is set.
    item->valueSetIsDistance()->setRawValue(true);
    item->landingDistance()->setRawValue(300.0);
    item->loiterClockwise()->setRawValue(clockwise);
    // Set last, because this call places the other two points from the heading, distance, radius
    // and direction held by then. With heading 270 the aircraft flies west, so the tangent and
    // approach points lie east of the landing point.
    item->setLandingCoordinate(landing);
    return item;
}

QmlObjectListModel* tst_LandingComplexItem::_rawList(const QList<RawItem>& rawItems)
{
    auto* const list = new QmlObjectListModel(_context.get());
    // The settings item takes index 0, so a raw item's index in the list equals its sequence
    // number.
    list->append(new MissionSettingsItem(_context.get(), false));
    int seq = 1;
    for (const RawItem& raw : rawItems) {
        SimpleMissionItem* const item = simpleItem(_context.get(), raw.command, raw.params, raw.frame);
        item->setSequenceNumber(seq++);
        list->append(item);
    }
    return list;
}

QJsonObject tst_LandingComplexItem::_savedObject(FixedWingLandingComplexItem* item)
{
    // The pattern saves itself as one object, which is the first and here the sole entry of the
    // array.
    QJsonArray array;
    item->save(array);
    return array.at(0).toObject();
}

void tst_LandingComplexItem::tangentFromHeadingAndDistance_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<bool>("clockwise");
    // Meridians run parallel at the equator and converge faster towards the pole, so a formula
    // that treats degrees as a flat grid would pass at 0 and fail at 70. Each latitude is flown in
    // both turning directions.
    for (const double latitude : { 0.0, 47.0, 70.0 }) {
        QTest::addRow("latitude %g clockwise", latitude) << latitude << true;
        QTest::addRow("latitude %g anticlockwise", latitude) << latitude << false;
    }
}

void tst_LandingComplexItem::tangentFromHeadingAndDistance()
{
    QFETCH(double, latitude);
    QFETCH(bool, clockwise);
    const QGeoCoordinate landing(latitude, 8.5, 0);
    FixedWingLandingComplexItem* const item = _placedItem(landing, clockwise);
    QVERIFY(item->landingCoordSet());
    const QGeoCoordinate tangent = item->loiterTangentCoordinate();
    const QGeoCoordinate approach = item->finalApproachCoordinate();

    const Inverse landingToTangent = inverse(qtSphere(), landing, tangent);
    QVERIFY2(std::abs(landingToTangent.distance - 300) < 0.001, qPrintable(QString::number(landingToTangent.distance)));
    // The tangent lies behind the landing point as seen in flight: 270 - 180 = 90.
    QVERIFY(std::abs(angleDifference(90, landingToTangent.azimuth1)) < 0.01);
    const Inverse tangentToApproach = inverse(qtSphere(), tangent, approach);
    // The approach point is the centre of the loiter circle, so it is one radius from the tangent.
    QVERIFY(std::abs(tangentToApproach.distance - 75) < 0.001);
    // Clockwise: the centre lies to the right of the westbound track, so north of the tangent.
    QVERIFY(std::abs(angleDifference(clockwise ? 0 : 180, tangentToApproach.azimuth1)) < 0.01);

    const Inverse tangentToLanding = inverse(qtSphere(), tangent, landing);
    // The turn from the track towards the centre, both seen from the tangent point. Clockwise the
    // track is 270 and the centre at 0, which gives +90, so the centre is on the right;
    // anticlockwise the centre is at 180 and the result is -90.
    const double radiusToTrack = angleDifference(tangentToLanding.azimuth1, tangentToApproach.azimuth1);
    QVERIFY2(std::abs(std::abs(radiusToTrack) - 90) < 0.01, qPrintable(QString::number(radiusToTrack)));
    QCOMPARE(radiusToTrack > 0, clockwise);

    const Inverse onEllipsoid = inverse(GeographicLib::Geodesic::WGS84(), landing, tangent);
    // Qt's ball and the real ellipsoid disagree by some tenths of a percent, so the bound is 0.5
    // %, or 1.5 m over 300 m.
    QVERIFY(std::abs(onEllipsoid.distance - 300) / 300 < 0.005);
    QCOMPARE(item->finalApproachCoordinate().altitude(), 40.0);
    // The length is landing to tangent plus tangent to centre, 300 + 75 = 375 m, and not the
    // straight line between the ends.
    QVERIFY(std::abs(item->complexDistance() - 375) < 0.001);
}

// Landing point L, tangent T and centre C form a right triangle with the right angle at T. The
// landing distance is therefore the root of LC squared minus the radius squared, and the angle at
// L is asin(radius / LC).
void tst_LandingComplexItem::approachMoved_data()
{
    QTest::addColumn<double>("approachDistance");
    QTest::addColumn<bool>("clockwise");
    QTest::addColumn<double>("expectedDistance");
    QTest::addColumn<double>("expectedAngle"); // of the tangent from the direction to the approach
    // The root of 10000 - 5625 is 66.14 m, and asin(75 / 100) is 48.59 degrees. Clockwise the
    // tangent is turned to the right of the direction to the approach, anticlockwise to the left.
    QTest::newRow("100 m clockwise") << 100.0 << true << std::sqrt(100.0 * 100 - 75 * 75) << 48.59;
    QTest::newRow("100 m anticlockwise") << 100.0 << false << std::sqrt(100.0 * 100 - 75 * 75) << -48.59;
    // No tangent can be drawn from a point inside the circle. The tangent then falls on the
    // approach point itself, so the distance is the full 50 m.
    QTest::newRow("50 m: inside the circle") << 50.0 << true << 50.0 << 0.0;
    // The -1 marks the row whose radius and expected distance are measured in the test.
    QTest::newRow("on the circle: radius equals the distance") << 75.0 << true << -1.0 << 0.0;
    // Both points coincide, so there is no direction between them; the results still have to be
    // numbers.
    QTest::newRow("0 m: on the landing point") << 0.0 << true << 0.0 << 0.0;
}

void tst_LandingComplexItem::approachMoved()
{
    QFETCH(double, approachDistance);
    QFETCH(bool, clockwise);
    QFETCH(double, expectedDistance);
    QFETCH(double, expectedAngle);
    const QGeoCoordinate landing(47.0, 8.5, 0);
    FixedWingLandingComplexItem* const item = _placedItem(landing, clockwise);
    const QGeoCoordinate approach = landing.atDistanceAndAzimuth(approachDistance, 90);
    if (expectedDistance < 0) {
        // Exactly r = L, where asin(r / L) is 90 degrees.
        expectedDistance = landing.distanceTo(approach);
        item->loiterRadius()->setRawValue(expectedDistance);
    }
    // The call under test: the landing point and radius stay, while the tangent, heading and
    // distance are worked out from the moved approach point.
    item->setFinalApproachCoordinate(approach);

    const double distance = item->landingDistance()->rawValue().toDouble();
    const double heading = item->landingHeading()->rawValue().toDouble();
    QVERIFY(!std::isnan(distance) && !std::isnan(heading));
    // The slope is a height over the landing distance, which is 0 in the last row.
    QVERIFY(!std::isnan(item->glideSlope()->rawValue().toDouble()));
    QVERIFY2(std::abs(distance - expectedDistance) < 0.01, qPrintable(QString::number(distance)));
    const QGeoCoordinate tangent = item->loiterTangentCoordinate();
    QVERIFY(tangent.isValid());
    // The boundary belongs to this case. At radius = distance the triangle would give a landing
    // distance of 0, but the tangent is expected on the approach point and the distance at its
    // full length.
    if (approachDistance <= 75) {
        QCOMPARE(tangent.latitude(), approach.latitude());
        QCOMPARE(tangent.longitude(), approach.longitude());
    } else {
        QVERIFY(std::abs(landing.distanceTo(tangent) - expectedDistance) < 0.01);
        // Measured at the landing point, from the direction of the approach to that of the
        // tangent, so its sign tells the side of the turn.
        const double angle = angleDifference(landing.azimuthTo(approach), landing.azimuthTo(tangent));
        QVERIFY2(std::abs(angle - expectedAngle) < 0.01, qPrintable(QString::number(angle)));
        QVERIFY(std::abs(tangent.distanceTo(approach) - 75) < 0.01);
    }
}

void tst_LandingComplexItem::radiusChange()
{
    const QGeoCoordinate landing(47.0, 8.5, 0);
    FixedWingLandingComplexItem* const item = _placedItem(landing);
    const QGeoCoordinate tangent = item->loiterTangentCoordinate();
    const QGeoCoordinate approach = item->finalApproachCoordinate();
    // Created after the item is placed, so that it counts the radius change alone.
    QSignalSpy tangentSpy(item, &LandingComplexItem::loiterTangentCoordinateChanged);
    // Growing from 75 to 120 m, the circle keeps touching the track at the same point. Its centre
    // moves away from the track, and the heading and distance set by the operator survive.
    item->loiterRadius()->setRawValue(120.0);

    QCOMPARE(tangentSpy.count(), 0);
    QCOMPARE(item->loiterTangentCoordinate(), tangent);
    QCOMPARE(item->landingHeading()->rawValue().toDouble(), 270.0);
    QCOMPARE(item->landingDistance()->rawValue().toDouble(), 300.0);
    QVERIFY(item->finalApproachCoordinate() != approach);
    QVERIFY(std::abs(item->finalApproachCoordinate().distanceTo(tangent) - 120) < 0.01);
    // The approach point is computed anew, and its altitude has to come along.
    QCOMPARE(item->finalApproachCoordinate().altitude(), 40.0);
}

void tst_LandingComplexItem::radiusLargerThanApproachDistance()
{
    const QGeoCoordinate landing(47.0, 8.5, 0);
    FixedWingLandingComplexItem* const item = _placedItem(landing);
    const QGeoCoordinate approach = item->finalApproachCoordinate();
    // The approach point is the root of 300² + 75², about 309 m, from the landing point. A radius
    // of 400 m puts the landing point inside the circle, so the approach point cannot simply move
    // out as it does for 120 m. It stays where it is and the tangent falls on it.
    item->loiterRadius()->setRawValue(400.0);

    QCOMPARE(item->loiterTangentCoordinate(), approach);
    QCOMPARE(item->finalApproachCoordinate(), approach);
    // With tangent and approach in one place, the heading is the direct course from there to the
    // landing point.
    QVERIFY(std::abs(item->landingHeading()->rawValue().toDouble() - approach.azimuthTo(landing)) < 1e-9);
}

void tst_LandingComplexItem::radiusBeforePlacement()
{
    // Without points there is no direction to take: the heading stays the operator's.
    FixedWingLandingComplexItem* const item = _newItem();
    item->loiterRadius()->setRawValue(120.0);
    QCOMPARE(item->landingHeading()->rawValue().toDouble(), 270.0);
    item->valueSetIsDistance()->setRawValue(true);
    item->landingDistance()->setRawValue(300.0);
    const QGeoCoordinate landing(47.0, 8.5, 0);
    item->setLandingCoordinate(landing);
    // The tangent lies east, so the heading of 270 was still in force when the landing point was
    // set.
    QVERIFY(std::abs(landing.azimuthTo(item->loiterTangentCoordinate()) - 90) < 0.01);
    // The radius set before there were any points is used once they exist.
    QVERIFY(std::abs(item->loiterTangentCoordinate().distanceTo(item->finalApproachCoordinate()) - 120) < 0.01);
}

// Checks every command the pattern can emit, in order. The camera stops are not set here: on PX4
// both are on from the start.
void tst_LandingComplexItem::missionItemsWithEveryOption()
{
    const QGeoCoordinate landing(47.0, 8.5, 0);
    FixedWingLandingComplexItem* const item = _placedItem(landing);
    item->setSequenceNumber(5);
    item->useDoChangeSpeed()->setRawValue(true);
    item->finalApproachSpeed()->setRawValue(9.7);
    // Seven items from 5 on end at 5 + 7 - 1 = 11. This number is checked against the items
    // generated below, as the two must agree for whatever follows the pattern to be numbered
    // correctly.
    QCOMPARE(item->lastSequenceNumber(), 11);

    QList<MissionItem*> items;
    item->appendMissionItems(items, item);
    QCOMPARE(items.count(), 7);
    // Landing start, speed change, two commands that stop photos (the distance trigger 206 and the
    // capture 2001), video stop, loiter to altitude and land. The landing start marks the
    // beginning of the sequence, so it stays in front.
    const QList<int> commands { 189, 178, 206, 2001, 2501, 31, 21 };
    for (int i = 0; i < items.count(); i++) {
        QCOMPARE(items[i]->sequenceNumber(), 5 + i);
        QCOMPARE(items[i]->command(), commands[i]);
        QVERIFY(items[i]->autoContinue());
        QVERIFY(!items[i]->isCurrentItem());
    }
    // Frame 2 is for commands without a position.
    QCOMPARE(items[0]->frame(), 2);
    for (int i = 1; i <= 7; i++) {
        QCOMPARE(items[0]->param(i), 0.0);
    }
    // The speed goes out as set, not cut to 9.
    QCOMPARE(items[1]->param1(), 0.0);
    QVERIFY(qFuzzyCompare(items[1]->param2(), 9.7));
    // In the speed command a throttle of -1 means no change. The scan relies on this value to know
    // the command as part of a pattern.
    QCOMPARE(items[1]->param3(), -1.0);
    const MissionItem& loiter = *items[5];
    QCOMPARE(loiter.frame(), 3);
    // Param1 asks the aircraft to face the next item before it leaves the circle, and param4 sets
    // how it leaves. Param2 is the radius, positive for clockwise.
    QCOMPARE(loiter.param1(), 1.0);
    QCOMPARE(loiter.param2(), 75.0);
    QCOMPARE(loiter.param3(), 0.0);
    QCOMPARE(loiter.param4(), 1.0);
    QCOMPARE(loiter.param5(), item->finalApproachCoordinate().latitude());
    QCOMPARE(loiter.param6(), item->finalApproachCoordinate().longitude());
    QCOMPARE(loiter.param7(), 40.0);
    const MissionItem& land = *items[6];
    QCOMPARE(land.frame(), 3);
    QCOMPARE(land.param5(), landing.latitude());
    QCOMPARE(land.param6(), landing.longitude());
    QCOMPARE(land.param7(), 0.0);
}

// A relative pattern uses frame 3 and an absolute one frame 0. The turning direction has no
// parameter of its own: anticlockwise is a negative radius, so 75 goes out as -75. An approach
// waypoint has no circle, and its param2 is 0.
void tst_LandingComplexItem::missionItemsFramesAndApproach_data()
{
    QTest::addColumn<bool>("relative");
    QTest::addColumn<bool>("clockwise");
    QTest::addColumn<bool>("loiterToAlt");
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("approachCommand");
    QTest::addColumn<double>("param2");
    QTest::newRow("relative, clockwise loiter") << true << true << true << 3 << 31 << 75.0;
    QTest::newRow("absolute, anticlockwise loiter") << false << false << true << 0 << 31 << -75.0;
    QTest::newRow("relative, approach waypoint") << true << true << false << 3 << 16 << 0.0;
}

void tst_LandingComplexItem::missionItemsFramesAndApproach()
{
    QFETCH(bool, relative);
    QFETCH(bool, clockwise);
    QFETCH(bool, loiterToAlt);
    QFETCH(int, frame);
    QFETCH(int, approachCommand);
    QFETCH(double, param2);
    FixedWingLandingComplexItem* const item = _placedItem(QGeoCoordinate(47.0, 8.5, 0), clockwise);
    item->setAltitudesAreRelative(relative);
    item->useLoiterToAlt()->setRawValue(loiterToAlt);
    // With both camera stops off, the landing start, approach and land items are left. Numbered
    // from 0, they end at 2.
    item->stopTakingPhotos()->setRawValue(false);
    item->stopTakingVideo()->setRawValue(false);
    item->finalApproachAltitude()->setRawValue(40.1);
    QCOMPARE(item->lastSequenceNumber(), 2);

    QList<MissionItem*> items;
    item->appendMissionItems(items, item);
    QCOMPARE(items.count(), 3);
    QCOMPARE(items[1]->command(), approachCommand);
    QCOMPARE(items[1]->frame(), frame);
    // One flag governs both positions, so approach and landing can never differ in frame.
    QCOMPARE(items[2]->frame(), frame);
    QCOMPARE(items[1]->param2(), param2);
    // For a waypoint param4 is a yaw, and NaN leaves it open. For the loiter the same parameter is
    // a plain number.
    QCOMPARE(std::isnan(items[1]->param4()), !loiterToAlt);
    // The altitude goes out in single precision, as the wire carries it.
    QCOMPARE(items[1]->param7(), double(40.1f));
}

void tst_LandingComplexItem::unplacedPatternGeneratesNothing()
{
    FixedWingLandingComplexItem* const item = _newItem();
    QVERIFY(!item->landingCoordSet());
    QCOMPARE(int(item->readyForSaveState()), int(VisualMissionItem::NotReadyForSaveData));
    QList<MissionItem*> items;
    item->appendMissionItems(items, item);
    // Without a landing point the list stays empty; half a pattern would send the aircraft to an
    // unknown position.
    QVERIFY(items.isEmpty());

    QSignalSpy readySpy(item, &VisualMissionItem::readyForSaveStateChanged);
    item->setLandingCoordinate(QGeoCoordinate(47.0, 8.5, 0));
    QCOMPARE(int(item->readyForSaveState()), int(VisualMissionItem::ReadyForSave));
    QVERIFY(readySpy.count() >= 1);
    // A placed pattern is held back again while the wizard is on, so readiness needs both a
    // landing point and the wizard finished.
    item->setWizardMode(true);
    QCOMPARE(int(item->readyForSaveState()), int(VisualMissionItem::NotReadyForSaveData));
}

void tst_LandingComplexItem::ardupilotStartsWithoutCameraStops()
{
    _context = std::make_unique<TestPlanContext>(autopilotArduPilot, mavTypeFixedWing);
    FixedWingLandingComplexItem* const item = _newItem();
    QVERIFY(!item->stopTakingPhotos()->rawValue().toBool());
    QVERIFY(!item->stopTakingVideo()->rawValue().toBool());
    // The different camera defaults belong to a fresh item and must not count as an edit.
    QVERIFY(!item->dirty());
    // Landing start, approach and land alone, numbered 0 to 2.
    QCOMPARE(item->lastSequenceNumber(), 2);
}

void tst_LandingComplexItem::altitudesFollowHome()
{
    FixedWingLandingComplexItem* const item = _placedItem(QGeoCoordinate(47.0, 8.5, 0));
    QSignalSpy entrySpy(item, &VisualMissionItem::amslEntryAltChanged);
    // Home at 500 m raises the relative altitudes: 500 + 40 = 540 at the approach, where the
    // pattern is entered, and 500 + 0 = 500 at the landing, where it is left.
    _context->setPlannedHomePosition(QGeoCoordinate(47.0, 8.49, 500));
    QVERIFY(entrySpy.count() >= 1);
    QCOMPARE(item->amslEntryAlt(), 540.0);
    QCOMPARE(item->amslExitAlt(), 500.0);
    QCOMPARE(item->maxAMSLAltitude(), 540.0);
    QCOMPARE(item->minAMSLAltitude(), 500.0);
    // The numbers 40 and 0 are kept and now read as heights above sea level, so home no longer
    // enters into them.
    item->setAltitudesAreRelative(false);
    QCOMPARE(item->amslEntryAlt(), 40.0);
    QCOMPARE(item->amslExitAlt(), 0.0);
    QVERIFY(item->dirty());
}

void tst_LandingComplexItem::takeoffHeading()
{
    FixedWingLandingComplexItem* const item = _placedItem(QGeoCoordinate(47.0, 8.5, 0));
    // No takeoff: nothing moves.
    item->setLandingHeadingToTakeoffHeading();
    QCOMPARE(item->landingHeading()->rawValue().toDouble(), 270.0);

    // A fixed-wing takeoff climbs out north of its launch point: the landing follows that direction.
    auto* const settings = new MissionSettingsItem(_context.get(), false);
    auto* const takeoff = new TakeoffMissionItem(22, _context.get(), false, settings, false);
    takeoff->setLaunchCoordinate(QGeoCoordinate(47.0, 8.49, 0));
    // The pattern finds the takeoff through its context, which is why the same call did nothing
    // above.
    _context->takeoff = takeoff;
    const QGeoCoordinate landing = item->landingCoordinate();
    item->setLandingHeadingToTakeoffHeading();
    QVERIFY(std::abs(item->landingHeading()->rawValue().toDouble()) < 0.01);
    QCOMPARE(item->landingCoordinate(), landing);
    // Heading 0 turns the pattern around its fixed landing point, so the tangent now lies to the
    // south, 0 + 180.
    QVERIFY(std::abs(landing.azimuthTo(item->loiterTangentCoordinate()) - 180) < 0.01);
}

// A run of raw items is folded into a pattern only if the pattern can express it. Rows that expect
// false hold a value the pattern has no setting for, lack a required item or mix frames.
void tst_LandingComplexItem::scan_data()
{
    const double nan = qQNaN();
    const RawItem landStart { 189, { 0, 0, 0, 0, 0, 0, 0 }, 2 };
    // Param2 of -80 stands for a radius of 80 m flown anticlockwise.
    const RawItem loiter { 31, { 1, -80, 0, 1, 47.0, 8.51, 45 }, 3 };
    const RawItem land { 21, { 0, 0, 0, 0, 47.0, 8.5, 0 }, 3 };
    QTest::addColumn<QList<RawItem>>("rawItems");
    QTest::addColumn<bool>("recognised");
    QTest::newRow("land start, loiter, land") << QList<RawItem> { landStart, loiter, land } << true;
    // Accepted as a landing, although the pattern itself sends 0 in param4.
    QTest::newRow("land with param4 1") << QList<RawItem> { landStart, loiter, { 21, { 0, 0, 0, 1, 47.0, 8.5, 0 }, 3 } }
                                        << true;
    QTest::newRow("absolute frame") << QList<RawItem> { landStart, { 31, { 1, -80, 0, 1, 47.0, 8.51, 45 }, 0 },
        { 21, { 0, 0, 0, 0, 47.0, 8.5, 0 }, 0 } }
                                    << true;
    // The waypoint in place of the loiter is the form sent with useLoiterToAlt off, with NaN for
    // its yaw.
    QTest::newRow("approach waypoint") << QList<RawItem> { landStart, { 16, { 0, 0, 0, nan, 47.0, 8.51, 45 }, 3 },
        land } << true;
    // The pattern sends -1 for the throttle. Folding a 0 would alter the mission when it is sent
    // again.
    QTest::newRow("speed change with param3 0")
        << QList<RawItem> { landStart, { 178, { 0, 12, 0, 0, 0, 0, 0 }, 2 }, loiter, land } << false;
    QTest::newRow("land with param4 2") << QList<RawItem> { landStart, loiter, { 21, { 0, 0, 0, 2, 47.0, 8.5, 0 }, 3 } }
                                        << false;
    // Landing start, approach and land are the least a pattern consists of.
    QTest::newRow("two items") << QList<RawItem> { loiter, land } << false;
    QTest::newRow("no land start") << QList<RawItem> { { 16, { 0, 0, 0, nan, 47.1, 8.5, 50 }, 3 }, loiter, land }
                                   << false;
    // The pattern knows altitudes relative to home or absolute; frame 10, over terrain, fits
    // neither.
    QTest::newRow("terrain frame") << QList<RawItem> { landStart, { 31, { 1, -80, 0, 1, 47.0, 8.51, 45 }, 10 },
        { 21, { 0, 0, 0, 0, 47.0, 8.5, 0 }, 10 } }
                                   << false;
    // Approach in frame 0 and landing in frame 3 cannot share the single relative flag.
    QTest::newRow("approach in another frame")
        << QList<RawItem> { landStart, { 31, { 1, -80, 0, 1, 47.0, 8.51, 45 }, 0 }, land } << false;
    // A hold of 5 seconds has no setting in the pattern and would be lost.
    QTest::newRow("approach waypoint with a hold")
        << QList<RawItem> { landStart, { 16, { 5, 0, 0, nan, 47.0, 8.51, 45 }, 3 }, land } << false;
}

void tst_LandingComplexItem::scan()
{
    QFETCH(QList<RawItem>, rawItems);
    QFETCH(bool, recognised);
    QmlObjectListModel* const list = _rawList(rawItems);
    // Keeps the pointers, so that a refused list can be shown to hold the same objects in the same
    // order, not just equal ones.
    const QList<QObject*> before = list->objectList();

    QCOMPARE(FixedWingLandingComplexItem::scanForItems(list, false, _context.get()), recognised);
    if (!recognised) {
        QCOMPARE(list->objectList(), before);
        return;
    }
    // Three raw items give way to one pattern, so the count drops by two.
    QCOMPARE(list->count(), int(before.count()) - 2);
    auto* const item = list->objectAt<FixedWingLandingComplexItem*>(list->count() - 1);
    QVERIFY(item);
    QVERIFY(item->landingCoordSet());
    QVERIFY(!item->dirty());
    // The raw items have left the list but are still read here through the earlier snapshot, so
    // this check depends on the scan not deleting them at once.
    const MissionItem& approach = qobject_cast<SimpleMissionItem*>(before[before.count() - 2])->missionItem();
    const MissionItem& land = qobject_cast<SimpleMissionItem*>(before.last())->missionItem();
    QCOMPARE(item->altitudesAreRelative(), land.frame() == 3);
    QCOMPARE(item->useLoiterToAlt()->rawValue().toBool(), approach.command() == 31);
    QCOMPARE(item->finalApproachCoordinate().latitude(), approach.param5());
    QCOMPARE(item->finalApproachCoordinate().longitude(), approach.param6());
    QCOMPARE(item->finalApproachAltitude()->rawValue().toDouble(), approach.param7());
    QCOMPARE(item->landingCoordinate().latitude(), land.param5());
    QCOMPARE(item->landingCoordinate().longitude(), land.param6());
    if (approach.command() == 31) {
        QCOMPARE(item->loiterRadius()->rawValue().toDouble(), 80.0);
        // The sign of -80 has become the direction, and the radius is positive.
        QVERIFY(!item->loiterClockwise()->rawValue().toBool());
    }
    // The camera stops are on by default for PX4. They must be off here because the raw list had
    // none, or sending the pattern again would add commands.
    QVERIFY(!item->useDoChangeSpeed()->rawValue().toBool());
    QVERIFY(!item->stopTakingPhotos()->rawValue().toBool());
    QVERIFY(!item->stopTakingVideo()->rawValue().toBool());

    // Sent again, the pattern gives the same items back.
    QList<MissionItem*> items;
    // The position that the landing start had in the raw list, right behind the settings item.
    item->setSequenceNumber(1);
    item->appendMissionItems(items, item);
    QCOMPARE(items.count(), 3);
    QCOMPARE(items[1]->command(), approach.command());
    QCOMPARE(items[1]->frame(), approach.frame());
    QCOMPARE(items[1]->param2(), approach.param2());
    // Also for the row that came in with 1: this one parameter is normalised and not kept.
    QCOMPARE(items[2]->param4(), 0.0);
}

void tst_LandingComplexItem::scanFoldsEveryOption()
{
    const double nan = qQNaN();
    // The leading waypoint is not part of the pattern. It shows that the scan starts at the
    // landing start and leaves what comes before it alone.
    QmlObjectListModel* const list = _rawList({
        { 16, { 0, 0, 0, nan, 47.1, 8.5, 50 }, 3 },
        { 189, { 0, 0, 0, 0, 0, 0, 0 }, 2 },
        { 178, { 0, 9.7, -1, 0, 0, 0, 0 }, 2 },
        { 206, { 0, 0, 0, 0, 0, 0, 0 }, 2 },
        { 2001, { 0, nan, nan, nan, nan, nan, nan }, 2 },
        { 2501, { 0, nan, nan, nan, nan, nan, nan }, 2 },
        { 31, { 1, 60, 0, 1, 47.0, 8.51, 45 }, 3 },
        { 21, { 0, 0, 0, 0, 47.0, 8.5, 2 }, 3 },
    });
    QVERIFY(FixedWingLandingComplexItem::scanForItems(list, false, _context.get()));
    // The settings item, the waypoint and the pattern made of the seven items behind it.
    QCOMPARE(list->count(), 3);
    auto* const item = list->objectAt<FixedWingLandingComplexItem*>(2);
    QVERIFY(item);
    QVERIFY(item->useDoChangeSpeed()->rawValue().toBool());
    QVERIFY(qFuzzyCompare(item->finalApproachSpeed()->rawValue().toDouble(), 9.7));
    QVERIFY(item->stopTakingPhotos()->rawValue().toBool());
    QVERIFY(item->stopTakingVideo()->rawValue().toBool());
    QCOMPARE(item->loiterRadius()->rawValue().toDouble(), 60.0);
    QVERIFY(item->loiterClockwise()->rawValue().toBool());
    QCOMPARE(item->landingAltitude()->rawValue().toDouble(), 2.0);
    // The pattern takes over number 2 from its landing start, and seven items end at 2 + 7 - 1 =
    // 8.
    QCOMPARE(item->sequenceNumber(), 2);
    QCOMPARE(item->lastSequenceNumber(), 8);
}

void tst_LandingComplexItem::saveLoadRoundTrip()
{
    FixedWingLandingComplexItem* const item = _placedItem(QGeoCoordinate(47.0, 8.5, 0));
    item->landingAltitude()->setRawValue(3.0);
    item->useDoChangeSpeed()->setRawValue(true);
    item->finalApproachSpeed()->setRawValue(11.5);
    // Photos and video get opposite values, so that mixing up their keys would show.
    item->stopTakingPhotos()->setRawValue(false);
    item->stopTakingVideo()->setRawValue(true);
    item->loiterClockwise()->setRawValue(false);
    item->setAltitudesAreRelative(false);
    const QJsonObject saved = _savedObject(item);
    QCOMPARE(saved[QStringLiteral("version")].toInt(), 2);
    QCOMPARE(saved[QStringLiteral("type")].toString(), QStringLiteral("ComplexItem"));
    QCOMPARE(saved[QStringLiteral("complexItemType")].toString(), QStringLiteral("fwLandingPattern"));
    // The video flag is stored under stopVideoPhotos and not under a key named after the setting.
    // Existing files depend on this spelling.
    QVERIFY(saved[QStringLiteral("stopVideoPhotos")].toBool());
    QVERIFY(!saved.contains(QStringLiteral("stopTakingVideo")));
    QVERIFY(saved.contains(QStringLiteral("landingApproachCoordinate")));
    QVERIFY(!saved.contains(QStringLiteral("loiterCoordinate")));

    FixedWingLandingComplexItem* const loaded = _newItem();
    QString errorString;
    QVERIFY2(loaded->load(saved, 7, errorString), qPrintable(errorString));
    QCOMPARE(loaded->sequenceNumber(), 7);
    QVERIFY(loaded->landingCoordSet());
    QVERIFY(loaded->stopTakingVideo()->rawValue().toBool());
    QVERIFY(!loaded->stopTakingPhotos()->rawValue().toBool());
    QVERIFY(loaded->useDoChangeSpeed()->rawValue().toBool());
    QCOMPARE(loaded->finalApproachSpeed()->rawValue().toDouble(), 11.5);
    QVERIFY(!loaded->loiterClockwise()->rawValue().toBool());
    QVERIFY(!loaded->altitudesAreRelative());
    QCOMPARE(loaded->landingAltitude()->rawValue().toDouble(), 3.0);
    // The file holds the points, from which distance and heading are derived again on loading,
    // hence the small tolerance.
    QVERIFY(std::abs(loaded->landingDistance()->rawValue().toDouble() - 300) < 0.01);
    QVERIFY(std::abs(loaded->landingHeading()->rawValue().toDouble() - 270) < 0.01);
    // The heading is taken at the tangent point and applied at the landing point: the meridians'
    // convergence over 300 m at 47 degrees moves the tangent by about 1.5 cm.
    QVERIFY(loaded->loiterTangentCoordinate().distanceTo(item->loiterTangentCoordinate()) < 0.05);
    // A second save gives the identical object, so loading and saving a plan repeatedly does not
    // make it drift.
    QCOMPARE(_savedObject(loaded), saved);
}

// Each row takes a valid saved pattern, removes some keys, sets others and names the exact error
// text.
void tst_LandingComplexItem::loadFailures_data()
{
    QTest::addColumn<QStringList>("removeKeys");
    QTest::addColumn<QJsonObject>("setKeys");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing land coordinate")
        << QStringList { QStringLiteral("landCoordinate") } << QJsonObject()
        << QStringLiteral("The following required keys are missing: landCoordinate");
    // All missing keys are reported together, not just the first.
    QTest::newRow("missing radius and direction")
        << QStringList { QStringLiteral("loiterRadius"), QStringLiteral("loiterClockwise") } << QJsonObject()
        << QStringLiteral("The following required keys are missing: loiterRadius, loiterClockwise");
    QTest::newRow("no approach point") << QStringList { QStringLiteral("landingApproachCoordinate") } << QJsonObject()
                                       << QStringLiteral(
                                              "The following required keys are missing: landingApproachCoordinate");
    QTest::newRow("missing relative flag")
        << QStringList { QStringLiteral("altitudesAreRelative") } << QJsonObject()
        << QStringLiteral("The following required keys are missing: altitudesAreRelative");
    QTest::newRow("version 2 without value choice")
        << QStringList { QStringLiteral("valueSetIsDistance") } << QJsonObject()
        << QStringLiteral("The following required keys are missing: valueSetIsDistance");
    QTest::newRow("version 3") << QStringList() << QJsonObject { { QStringLiteral("version"), 3 } }
                               << QStringLiteral("fwLandingPattern complex item version 3 not supported");
    QTest::newRow("other pattern type")
        << QStringList() << QJsonObject { { QStringLiteral("complexItemType"), QStringLiteral("vtolLandingPattern") } }
        << QStringLiteral("%1 does not support loading this complex mission item type: ComplexItem:vtolLandingPattern")
               .arg(QCoreApplication::applicationName());
    QTest::newRow("radius not a number") << QStringList()
                                         << QJsonObject { { QStringLiteral("loiterRadius"), QStringLiteral("75") } }
                                         << QStringLiteral(
                                                "Incorrect value type - key:type:expected loiterRadius:String:Double");
    // Positions this program never writes: off the globe, or without an altitude.
    const QJsonValue unknown;
    QTest::newRow("landing altitude unknown")
        << QStringList() << QJsonObject { { QStringLiteral("landCoordinate"), QJsonArray { 47.0, 8.5, unknown } } }
        << QStringLiteral("Invalid landCoordinate: 47, 8.5, nan");
    QTest::newRow("approach beyond the pole")
        << QStringList()
        << QJsonObject { { QStringLiteral("landingApproachCoordinate"), QJsonArray { 95.0, 8.5, 40.0 } } }
        << QStringLiteral("Invalid landingApproachCoordinate: 95, 8.5, 40");
    QTest::newRow("landing point beyond the date line")
        << QStringList() << QJsonObject { { QStringLiteral("landCoordinate"), QJsonArray { 47.0, 200.0, 0.0 } } }
        << QStringLiteral("Invalid landCoordinate: 47, 200, 0");
}

void tst_LandingComplexItem::loadFailures()
{
    QFETCH(QStringList, removeKeys);
    QFETCH(QJsonObject, setKeys);
    QFETCH(QString, error);
    // Starting from an object that would load, the one change made in a row is what causes its
    // error.
    QJsonObject object = _savedObject(_placedItem(QGeoCoordinate(47.0, 8.5, 0)));
    for (const QString& key : removeKeys) {
        object.remove(key);
    }
    for (auto it = setKeys.begin(); it != setKeys.end(); ++it) {
        object[it.key()] = it.value();
    }
    FixedWingLandingComplexItem* const item = _newItem();
    QString errorString;
    QVERIFY(!item->load(object, 1, errorString));
    QCOMPARE(errorString, error);
    // A refused load must not leave a landing point behind.
    QVERIFY(!item->landingCoordSet());
}

// Version 1 had a relative flag for each of the two altitudes, where the pattern now has one. The
// test turns a current object into that form and tries flags that differ, flags that agree and a
// missing flag.
void tst_LandingComplexItem::loadVersion1DifferentRelativeFlags()
{
    QJsonObject object = _savedObject(_placedItem(QGeoCoordinate(47.0, 8.5, 0)));
    object.remove(QStringLiteral("altitudesAreRelative"));
    object.remove(QStringLiteral("valueSetIsDistance"));
    object[QStringLiteral("version")] = 1;
    object[QStringLiteral("loiterAltitudeRelative")] = false;
    object[QStringLiteral("landAltitudeRelative")] = true;
    FixedWingLandingComplexItem* const item = _newItem();
    // Starts as absolute, so that the relative result further down has to come from the load.
    item->setAltitudesAreRelative(false);
    QString errorString;
    QVERIFY2(item->load(object, 1, errorString), qPrintable(errorString));
    QVERIFY(item->altitudesAreRelative());
    // Version 1 has no such key; its patterns load with the distance as the given value.
    QVERIFY(item->valueSetIsDistance()->rawValue().toBool());
    QCOMPARE(_backend->messages.count(), 1);
    QVERIFY(_backend->messages.first().startsWith(QStringLiteral(
        "Fixed Wing Landing Pattern: Setting the loiter and landing altitudes with different settings")));

    object[QStringLiteral("landAltitudeRelative")] = false;
    FixedWingLandingComplexItem* const absolute = _newItem();
    QVERIFY2(absolute->load(object, 1, errorString), qPrintable(errorString));
    QVERIFY(!absolute->altitudesAreRelative());
    // The count is still 1: flags that agree are taken over without telling the operator.
    QCOMPARE(_backend->messages.count(), 1);

    object.remove(QStringLiteral("landAltitudeRelative"));
    QVERIFY(!_newItem()->load(object, 1, errorString));
    QCOMPARE(errorString, QStringLiteral("The following required keys are missing: landAltitudeRelative"));
}

void tst_LandingComplexItem::loadLoiterCoordinateOnly()
{
    FixedWingLandingComplexItem* const original = _placedItem(QGeoCoordinate(47.0, 8.5, 0));
    QJsonObject object = _savedObject(original);
    // take removes the current key and returns its value, so the object is left with the older key
    // alone.
    object[QStringLiteral("loiterCoordinate")] = object.take(QStringLiteral("landingApproachCoordinate"));
    FixedWingLandingComplexItem* const item = _newItem();
    QString errorString;
    QVERIFY2(item->load(object, 1, errorString), qPrintable(errorString));
    QVERIFY(item->finalApproachCoordinate().distanceTo(original->finalApproachCoordinate()) < 0.001);
    const QJsonObject saved = _savedObject(item);
    // The older key is read but not written again, so a saved file moves to the current one.
    QVERIFY(saved.contains(QStringLiteral("landingApproachCoordinate")));
    QVERIFY(!saved.contains(QStringLiteral("loiterCoordinate")));
}

// A pattern saved before its landing point was placed holds no positions: it comes back unplaced,
// not placed at no position with approach and land items going there.
void tst_LandingComplexItem::unplacedPatternLoadsUnplaced()
{
    const QJsonObject saved = _savedObject(_newItem());
    QVERIFY(std::isnan(saved[QStringLiteral("landCoordinate")].toArray().at(0).toDouble(qQNaN())));

    // Loading goes into a pattern that is already placed, which shows that the old points are
    // cleared and not merely left unset.
    FixedWingLandingComplexItem* const item = _placedItem(QGeoCoordinate(46.0, 7.0, 0));
    QSignalSpy placedSpy(item, &LandingComplexItem::landingCoordSetChanged);
    QString errorString;
    QVERIFY2(item->load(saved, 1, errorString), qPrintable(errorString));
    QVERIFY(!item->landingCoordSet());
    // One signal for one change of state, with no passing report of the pattern as placed.
    QCOMPARE(placedSpy.count(), 1);
    QCOMPARE(placedSpy.first().first().toBool(), false);
    QVERIFY(!item->landingCoordinate().isValid());
    QVERIFY(!item->finalApproachCoordinate().isValid());
    QCOMPARE(int(item->readyForSaveState()), int(VisualMissionItem::NotReadyForSaveData));
    QList<MissionItem*> items;
    item->appendMissionItems(items, item);
    QVERIFY(items.isEmpty());
    // Even the unknown positions survive another save unchanged.
    QCOMPARE(_savedObject(item), saved);

    // Placed afterwards, it is a whole pattern again.
    item->setLandingCoordinate(QGeoCoordinate(47.0, 8.5, 0));
    QVERIFY(item->landingCoordSet());
    QVERIFY(item->finalApproachCoordinate().isValid());
    QCOMPARE(int(item->readyForSaveState()), int(VisualMissionItem::ReadyForSave));
}

// Only the approach point unknown: the landing point places the pattern and the approach follows
// from the heading and distance, as when the operator places it.
void tst_LandingComplexItem::unknownApproachFollowsLandingPoint()
{
    QJsonObject object = _savedObject(_placedItem(QGeoCoordinate(47.0, 8.5, 0)));
    const QJsonValue unknown;
    // The position is unknown but the altitude is given, so not the whole coordinate is empty.
    object[QStringLiteral("landingApproachCoordinate")] = QJsonArray { unknown, unknown, 40.0 };
    FixedWingLandingComplexItem* const item = _newItem();
    QString errorString;
    QVERIFY2(item->load(object, 1, errorString), qPrintable(errorString));
    QVERIFY(item->landingCoordSet());
    QVERIFY(item->landingCoordinate().distanceTo(QGeoCoordinate(47.0, 8.5)) < 0.01);
    QVERIFY(item->finalApproachCoordinate().isValid());
    // The tangent sits at the landing distance held by the item, which shows that the approach was
    // derived and not taken from the null values.
    QVERIFY(std::abs(item->loiterTangentCoordinate().distanceTo(item->landingCoordinate())
                - item->landingDistance()->rawValue().toDouble())
        < 0.01);
    QList<MissionItem*> items;
    item->appendMissionItems(items, item);
    QVERIFY(!items.isEmpty());
    // The loiter (31) and land (21) items go to the approach and the landing point.
    QVERIFY(items.count() >= 2);
    // Counted from the end, because the number of speed and camera items in front depends on the
    // options.
    const MissionItem& loiter = *items[items.count() - 2];
    const MissionItem& land = *items.last();
    QCOMPARE(loiter.command(), 31);
    QCOMPARE(land.command(), 21);
    QCOMPARE(loiter.param5(), item->finalApproachCoordinate().latitude());
    QCOMPARE(loiter.param6(), item->finalApproachCoordinate().longitude());
    QCOMPARE(land.param5(), 47.0);
    QCOMPARE(land.param6(), 8.5);
}

QTEST_GUILESS_MAIN(tst_LandingComplexItem)
#include "tst_LandingComplexItem.moc"
