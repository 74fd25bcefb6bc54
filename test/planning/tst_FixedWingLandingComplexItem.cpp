// The fixed-wing landing pattern: the glide slope against a given distance or a given slope, moving
// the whole pattern with its landing point, the NAV_LAND test of the scan, its flight-path segments
// over the terrain, and the pattern read from a plan's mission and folded from raw items by the
// mission controller.
#include "FixedWingLandingComplexItem.h"
#include "JsonHelper.h"
#include "LandingTestTerrain.h"
#include "MissionControllerTestFixture.h"
#include "MissionItem.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtTest/QtTest>

#include <cmath>

using namespace PlanItemTest;

using LandingTestTerrain::hillLanding;

// The terrain server is started once for the class, while each test gets its own context. Most
// checks compare an item right after a fact was set; segments and collisions follow later through
// the event loop and are waited for with QTRY macros.
class tst_FixedWingLandingComplexItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void newItemDefaults();
    void glideSlopeAndDistance();
    void approachAltitudeKeepsPoints_data();
    void approachAltitudeKeepsPoints();
    void moveLandingPosition();
    void landItemTest_data();
    void landItemTest();
    void segments_data();
    void segments();
    void segmentCollision();
    void planMissionObject();
    void rawItemsFolded();

private:
    // Returns a pattern that already has its landing point at 47.0, 8.5 and otherwise keeps its
    // default values.
    FixedWingLandingComplexItem* _placedItem();

    std::unique_ptr<TestPlanContext> _context;
    std::unique_ptr<TerrainTest::TerrainServer> _server;
    TerrainRecorder* _terrain = nullptr;
};

void tst_FixedWingLandingComplexItem::initTestCase()
{
    PlanItemTest::initProcess(QStringLiteral("TalvenkoFixedWingLandingTest"));
    _server = LandingTestTerrain::start();
    // A failure in initTestCase() makes Qt skip the test functions, so no test has to check for
    // the server again.
    QVERIFY(_server);
}

void tst_FixedWingLandingComplexItem::cleanupTestCase()
{
    // Stopped here and not left to the destructor of the test object, which runs only after the
    // whole test has ended.
    _server.reset();
}

void tst_FixedWingLandingComplexItem::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _terrain = installTerrainRecorder();
    _terrain->holding = true;
    _context = std::make_unique<TestPlanContext>(autopilotPX4, mavTypeFixedWing);
}

void tst_FixedWingLandingComplexItem::cleanup()
{
    _context.reset();
}

FixedWingLandingComplexItem* tst_FixedWingLandingComplexItem::_placedItem()
{
    auto* const item = new FixedWingLandingComplexItem(_context.get(), false);
    // Setting the landing point is enough to place the pattern: the tests read the tangent and the
    // approach point right after this.
    item->setLandingCoordinate(QGeoCoordinate(47.0, 8.5, 0));
    return item;
}

void tst_FixedWingLandingComplexItem::newItemDefaults()
{
    auto* const item = new FixedWingLandingComplexItem(_context.get(), false);
    // The default approach is 40 m above the landing at a slope of 6 degrees: 40 / tan(6°) =
    // 380.57 m, shown with one decimal. The raw value checked next keeps the full precision.
    QCOMPARE(item->landingDistance()->cookedValueString(), QStringLiteral("380.6"));
    QVERIFY(std::abs(item->landingDistance()->rawValue().toDouble() - 40 / std::tan(6 * M_PI / 180)) < 1e-9);
    QCOMPARE(item->glideSlope()->rawValue().toDouble(), 6.0);
    QVERIFY(!item->valueSetIsDistance()->rawValue().toBool());
    // Filling in the defaults must not mark the item as changed.
    QVERIFY(!item->dirty());
    QVERIFY(!item->isIncomplete());
    QCOMPARE(item->patternName(), QStringLiteral("Fixed Wing Landing"));
    QCOMPARE(item->commandName(), QStringLiteral("Landing Pattern"));
    QCOMPARE(item->abbreviation(), QStringLiteral("L"));
    QCOMPARE(item->lastSequenceNumber(), 5); // land start, photo stops, video stop, approach, land
}

void tst_FixedWingLandingComplexItem::glideSlopeAndDistance()
{
    // Before placement a typed slope already sets the distance.
    auto* const unplaced = new FixedWingLandingComplexItem(_context.get(), false);
    unplaced->glideSlope()->setRawValue(10.0);
    // 40 m of height at 10 degrees: 40 / tan(10°) = 226.85 m.
    QVERIFY(std::abs(unplaced->landingDistance()->rawValue().toDouble() - 226.85) < 0.005);

    FixedWingLandingComplexItem* const item = _placedItem();
    // This flag decides which of the two values is given and which one follows. It has to be set
    // before the distance is typed.
    item->valueSetIsDistance()->setRawValue(true);
    item->landingDistance()->setRawValue(300.0);
    // atan(40 / 300) = 7.59 degrees.
    QVERIFY(std::abs(item->glideSlope()->rawValue().toDouble() - 7.59) < 0.005);
    // The landing distance is measured to the loiter tangent and not to the approach point, so the
    // tangent has to move along with it.
    QVERIFY(std::abs(item->landingCoordinate().distanceTo(item->loiterTangentCoordinate()) - 300) < 0.01);

    item->valueSetIsDistance()->setRawValue(false);
    item->glideSlope()->setRawValue(10.0);
    QVERIFY(std::abs(item->landingDistance()->rawValue().toDouble() - 226.85) < 0.005);
    QVERIFY(std::abs(item->landingCoordinate().distanceTo(item->loiterTangentCoordinate()) - 226.85) < 0.01);
    // The slope that was typed stays exactly as entered; it is not calculated back from the
    // rounded distance or the moved points.
    QCOMPARE(item->glideSlope()->rawValue().toDouble(), 10.0);
}

void tst_FixedWingLandingComplexItem::approachAltitudeKeepsPoints_data()
{
    QTest::addColumn<bool>("valueSetIsDistance");
    QTest::newRow("distance given") << true;
    QTest::newRow("glide slope given") << false;
}

void tst_FixedWingLandingComplexItem::approachAltitudeKeepsPoints()
{
    QFETCH(bool, valueSetIsDistance);
    FixedWingLandingComplexItem* const item = _placedItem();
    item->valueSetIsDistance()->setRawValue(valueSetIsDistance);
    // Read after the flag is set and before the altitude changes, so that the comparisons below
    // show the effect of the altitude alone.
    const QGeoCoordinate tangent = item->loiterTangentCoordinate();
    const QGeoCoordinate approach = item->finalApproachCoordinate();
    const double distance = item->landingDistance()->rawValue().toDouble();
    item->finalApproachAltitude()->setRawValue(60.0);

    // The recalculation from the points is planar trigonometry on the sphere: millimetres over 380 m.
    QVERIFY(item->loiterTangentCoordinate().distanceTo(tangent) < 0.01);
    QVERIFY(item->finalApproachCoordinate().distanceTo(approach) < 0.001);
    QCOMPARE(item->finalApproachCoordinate().altitude(), 60.0);
    QVERIFY(std::abs(item->landingDistance()->rawValue().toDouble() - distance) < 0.01);
    // The slope gives way in both modes, even where it is the given value: 60 m over about 380.57
    // m is about 8.96 degrees instead of 6.
    const double expectedSlope = std::atan(60 / distance) * 180 / M_PI;
    QVERIFY(std::abs(item->glideSlope()->rawValue().toDouble() - expectedSlope) < 0.001);
}

void tst_FixedWingLandingComplexItem::moveLandingPosition()
{
    FixedWingLandingComplexItem* const item = _placedItem();
    const QGeoCoordinate landing = item->landingCoordinate();
    const QGeoCoordinate approach = item->finalApproachCoordinate();
    const double heading = item->landingHeading()->rawValue().toDouble();
    const double distance = item->landingDistance()->rawValue().toDouble();
    // A diagonal move changes both latitude and longitude.
    const QGeoCoordinate moved = landing.atDistanceAndAzimuth(500, 30);
    item->moveLandingPosition(moved);

    QCOMPARE(item->landingCoordinate().latitude(), moved.latitude());
    QCOMPARE(item->landingCoordinate().longitude(), moved.longitude());
    // The pattern is shifted as a whole: heading and distance stay, and the approach point makes
    // the same 500 m move.
    QVERIFY(std::abs(item->landingHeading()->rawValue().toDouble() - heading) < 1e-6);
    QVERIFY(std::abs(item->landingDistance()->rawValue().toDouble() - distance) < 1e-6);
    const QGeoCoordinate expected = approach.atDistanceAndAzimuth(500, 30);
    // Two points moved by the same distance and azimuth on a sphere do not keep their spacing
    // exactly, hence a tolerance of 5 cm and not an exact comparison.
    QVERIFY2(item->finalApproachCoordinate().distanceTo(expected) < 0.05,
        qPrintable(QString::number(item->finalApproachCoordinate().distanceTo(expected))));
}

void tst_FixedWingLandingComplexItem::landItemTest_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("frame");
    QTest::addColumn<double>("param1");
    QTest::addColumn<double>("param4");
    QTest::addColumn<bool>("isLand");
    // The accepted base case. The three refused rows with command 21 each change one value of it:
    // param4, param1 or the frame.
    QTest::newRow("relative") << 21 << 3 << 0.0 << 0.0 << true;
    // param4 may be 0 or 1, and both the relative and the absolute frame are accepted.
    QTest::newRow("absolute, param4 1") << 21 << 0 << 0.0 << 1.0 << true;
    QTest::newRow("param4 2") << 21 << 3 << 0.0 << 2.0 << false;
    QTest::newRow("abort altitude set") << 21 << 3 << 30.0 << 0.0 << false;
    QTest::newRow("terrain frame") << 21 << 10 << 0.0 << 0.0 << false;
    QTest::newRow("VTOL land") << 85 << 3 << 0.0 << qQNaN() << false;
}

void tst_FixedWingLandingComplexItem::landItemTest()
{
    QFETCH(int, command);
    QFETCH(int, frame);
    QFETCH(double, param1);
    QFETCH(double, param4);
    QFETCH(bool, isLand);
    const MissionItem item(1, command, frame, param1, 0, 0, param4, 47, 8, 0, true, false);
    QCOMPARE(FixedWingLandingComplexItem::isLandItem(item), isLand);
}

void tst_FixedWingLandingComplexItem::segments_data()
{
    QTest::addColumn<bool>("loiterToAlt");
    QTest::newRow("loiter to altitude") << true;
    QTest::newRow("approach waypoint") << false;
}

void tst_FixedWingLandingComplexItem::segments()
{
    QFETCH(bool, loiterToAlt);
    // Altitudes of the pattern are relative to home, so the home height of 400 m is added to the
    // expected values: the approach at 40 m lies at 440 m.
    _context->setPlannedHomePosition(QGeoCoordinate(47.0, 8.49, 400));
    FixedWingLandingComplexItem* const item = _placedItem();
    item->useLoiterToAlt()->setRawValue(loiterToAlt);
    QmlObjectListModel* const segments = item->flightPathSegments();
    // The segments are built later from the event loop, so their number is waited for. Loitering
    // adds the tangent point and with it a second segment.
    QTRY_COMPARE(segments->count(), loiterToAlt ? 2 : 1);

    auto* const first = segments->objectAt<FlightPathSegment*>(0);
    // In waypoint mode there is only one segment, and first and last are the same object. The
    // checks of the approach end and the landing end therefore hold for both rows.
    auto* const last = segments->objectAt<FlightPathSegment*>(segments->count() - 1);
    QCOMPARE(first->coordinate1(), item->finalApproachCoordinate());
    QCOMPARE(first->coord1AMSLAlt(), 440.0);
    QCOMPARE(last->segmentType(), FlightPathSegment::SegmentTypeLand);
    QCOMPARE(last->coordinate2(), item->landingCoordinate());
    QCOMPARE(last->coord2AMSLAlt(), 400.0);
    if (loiterToAlt) {
        QCOMPARE(first->segmentType(), FlightPathSegment::SegmentTypeGeneric);
        QCOMPARE(first->coordinate2(), item->loiterTangentCoordinate());
        // The flight from the approach point to the tangent is level; the descent lies entirely in
        // the landing segment.
        QCOMPARE(first->coord2AMSLAlt(), 440.0);
        QCOMPARE(last->coordinate1(), item->loiterTangentCoordinate());
        QCOMPARE(last->coord1AMSLAlt(), 440.0);
    }

    // A burst of changes ends in segments for the final state.
    item->finalApproachAltitude()->setRawValue(50.0);
    item->landingAltitude()->setRawValue(5.0);
    // The segments are fetched from the model again on each try, because first and last may no
    // longer be the current ones after a rebuild.
    QTRY_COMPARE(segments->objectAt<FlightPathSegment*>(0)->coord1AMSLAlt(), 450.0);
    QTRY_COMPARE(segments->objectAt<FlightPathSegment*>(segments->count() - 1)->coord2AMSLAlt(), 405.0);
}

void tst_FixedWingLandingComplexItem::segmentCollision()
{
    // Home at the flat terrain's height; the 40 m approach glides into the hill east of the landing.
    _context->setPlannedHomePosition(QGeoCoordinate(47.0, 8.49, 400));
    // Not taken from _placedItem(): the distance mode and the signal spy have to be in place
    // before the landing point is set.
    auto* const item = new FixedWingLandingComplexItem(_context.get(), false);
    item->valueSetIsDistance()->setRawValue(true);
    QSignalSpy profileSpy(_context.get(), &PlanItemContext::recalcTerrainProfile);
    item->setLandingCoordinate(hillLanding);
    // The collision is known only when terrain heights for the segment have arrived, so it cannot
    // be checked directly after the placement.
    QTRY_VERIFY(item->terrainCollision());
    QVERIFY(profileSpy.count() >= 1);

    // A steeper glide from higher up clears it.
    item->finalApproachAltitude()->setRawValue(300.0);
    // Over an unchanged distance of about 380.6 m, 300 m of height make a slope of about 38
    // degrees instead of 6.
    QTRY_VERIFY(!item->terrainCollision());
    // 400 m home height plus 300 m: the segment has been rebuilt for the new altitude, and the
    // collision did not just vanish with the old one.
    QTRY_COMPARE(item->flightPathSegments()->objectAt<FlightPathSegment*>(0)->coord1AMSLAlt(), 700.0);
}

void tst_FixedWingLandingComplexItem::planMissionObject()
{
    FixedWingLandingComplexItem* const original = _placedItem();
    // Switches on an optional part of the pattern, so that the round trip has something other than
    // a default to keep.
    original->useDoChangeSpeed()->setRawValue(true);
    QJsonArray items;
    QJsonObject waypoint;
    const MissionItem waypointItem(1, 16, 3, 0, 0, 0, qQNaN(), 47.01, 8.5, 50, true, false);
    waypointItem.save(waypoint);
    items.append(waypoint);
    // Appended behind the waypoint, so the pattern is items[1], which the broken copy further down
    // relies on.
    original->save(items);
    QJsonValue home;
    JsonHelper::saveCoordinate(QGeoCoordinate(47.0, 8.49, 400), true, home);
    const QJsonObject mission { { QStringLiteral("version"), 2 }, { QStringLiteral("firmwareType"), autopilotPX4 },
        { QStringLiteral("vehicleType"), mavTypeFixedWing }, { QStringLiteral("plannedHomePosition"), home },
        { QStringLiteral("items"), items } };

    MissionController controller(_context.get(), false);
    controller.start();
    QString errorString;
    QVERIFY2(controller.load(mission, errorString), qPrintable(errorString));
    // The home item comes first, then the waypoint, then the pattern, whose index is therefore 2.
    QCOMPARE(controller.visualItems()->count(), 3);
    auto* const loaded = controller.visualItems()->objectAt<FixedWingLandingComplexItem*>(2);
    QVERIFY(loaded);
    QCOMPARE(loaded->sequenceNumber(), 2);
    QVERIFY(loaded->useDoChangeSpeed()->rawValue().toBool());
    QVERIFY(loaded->finalApproachCoordinate().distanceTo(original->finalApproachCoordinate()) < 0.001);

    QJsonObject saved;
    controller.save(saved);
    const QJsonArray savedItems = saved[QStringLiteral("items")].toArray();
    // One fewer than the visual items: the home item is not written to this list.
    QCOMPARE(savedItems.count(), 2);
    QCOMPARE(savedItems[1].toObject()[QStringLiteral("complexItemType")].toString(), QStringLiteral("fwLandingPattern"));

    // A pattern object the pattern refuses fails the whole read with its text.
    QJsonObject broken = items[1].toObject();
    broken.remove(QStringLiteral("landCoordinate"));
    // QJsonArray and QJsonObject are values. Changing items does not touch mission, so the changed
    // array has to be put into brokenMission explicitly.
    items[1] = broken;
    QJsonObject brokenMission = mission;
    brokenMission[QStringLiteral("items")] = items;
    QVERIFY(!controller.load(brokenMission, errorString));
    QVERIFY2(errorString.contains(QStringLiteral("The following required keys are missing: landCoordinate")),
        qPrintable(errorString));
    // A failed read keeps the mission that was loaded before, with its three items.
    QCOMPARE(controller.visualItems()->count(), 3);
}

void tst_FixedWingLandingComplexItem::rawItemsFolded()
{
    // A waypoint file as a download leaves the mission: home, a waypoint, then the landing's raw items.
    const QByteArray text = "KVX WPL 110\n"
                            "0\t1\t0\t16\t0\t0\t0\t0\t47.0\t8.49\t400\t1\n"
                            "1\t0\t3\t16\t0\t0\t0\t0\t47.01\t8.5\t50\t1\n"
                            "2\t0\t2\t189\t0\t0\t0\t0\t0\t0\t0\t1\n"
                            "3\t0\t3\t31\t1\t-80\t0\t1\t47.0\t8.51\t45\t1\n"
                            "4\t0\t3\t21\t0\t0\t0\t0\t47.0\t8.5\t0\t1\n";
    MissionController controller(_context.get(), false);
    controller.start();
    QString errorString;
    QVERIFY2(loadWaypointText(controller, text, errorString), qPrintable(errorString));
    // Home and the waypoint stay as they are, and rows 2, 3 and 4 become one pattern.
    QCOMPARE(controller.visualItems()->count(), 3);
    auto* const item = controller.visualItems()->objectAt<FixedWingLandingComplexItem*>(2);
    QVERIFY(item);
    // The loiter row holds the radius as -80: the size becomes the radius, and the negative sign
    // means counter-clockwise.
    QCOMPARE(item->loiterRadius()->rawValue().toDouble(), 80.0);
    QVERIFY(!item->loiterClockwise()->rawValue().toBool());
    QCOMPARE(item->sequenceNumber(), 2);
    // The folded pattern covers the numbers 2 to 4, as many as the raw items it replaced.
    QCOMPARE(item->lastSequenceNumber(), 4);

    // Heights above the terrain stay raw items: folded, they would go back in another frame.
    QByteArray terrainText = text;
    // Changes only the frame column, from 3 to 10, in the loiter row and the land row. The search
    // text includes the command number, so the waypoint row keeps its frame.
    terrainText.replace("3\t0\t3\t31", "3\t0\t10\t31").replace("4\t0\t3\t21", "4\t0\t10\t21");
    QVERIFY2(loadWaypointText(controller, terrainText, errorString), qPrintable(errorString));
    // Home, the waypoint and the three landing items, each on its own.
    QCOMPARE(controller.visualItems()->count(), 5);
    // objectAt() gives null when the object is of another type, which shows that the land item at
    // index 4 was left a plain item.
    QVERIFY(!controller.visualItems()->objectAt<FixedWingLandingComplexItem*>(4));
}

QTEST_GUILESS_MAIN(tst_FixedWingLandingComplexItem)
#include "tst_FixedWingLandingComplexItem.moc"
