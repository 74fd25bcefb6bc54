// The transect pattern base without terrain: the mission items it expands into for each option
// (altitude mode, condition gates, trigger distance, hover and capture, photos in turnarounds) with
// their count, the altitudes of the relative mode, the settings that switch each other, the
// "TransectStyleComplexItem" object (versions, presets, refused objects that change nothing), the
// loaded mission items and when they give way, and the KML placemark.
#include "KMLDocumentBuilder.h"
#include "MissionFlightStatus.h"
#include "MissionItem.h"
#include "PlanItemTestFixture.h"
#include "PlanViewSettings.h"
#include "SettingsManager.h"
#include "TransectTestItem.h"

#include <QtCore/QJsonArray>
#include <QtCore/QSettings>
#include <QtTest/QtTest>

using namespace PlanItemTest;
using namespace TransectTest;

namespace {

// The settings group that items made by _item() keep their values in. init() empties it before
// each test, so a value left by one test does not seed the next.
const QString group = QStringLiteral("TransectTest");
// Not zero, so that an item which numbered its mission items from 0 or 1 would fail the
// comparisons.
constexpr int firstSequenceNumber = 5;

// A point `east` metres east and `north` metres north of the pattern's origin.
QGeoCoordinate at(double east, double north)
{
    // An azimuth runs clockwise from north, so atan2 takes east first: at(100, 0) gives 90 degrees
    // and at(0, 60) gives 0. The usual (y, x) order would swap the two axes.
    return QGeoCoordinate(47.2, 8.5).atDistanceAndAzimuth(
        std::hypot(east, north), qRadiansToDegrees(std::atan2(east, north)));
}

// Two transects 100 m apart, flown north then south; "layout" names the kinds along each:
// t turnaround, e entry, h hover point, x exit, i interior.
QList<Transect> transects(const QString& layout, int count = 2)
{
    QList<Transect> result;
    for (int t = 0; t < count; t++) {
        Transect transect;
        const int n = int(layout.size());
        for (int i = 0; i < n; i++) {
            // Index i follows the flight order, not the position on the ground, so the letters of
            // the layout read the same for both directions. With "ex" the first transect has its
            // entry at 0 m and exit at 60 m north, the second its entry at 60 m and exit at 0 m.
            const double north = t % 2 == 0 ? i * 60.0 : (n - 1 - i) * 60.0;
            int kind = TransectStyleComplexItem::TransectPointInterior;
            switch (layout.at(i).toLatin1()) {
            case 't':
                kind = TransectStyleComplexItem::TransectPointTurnaround;
                break;
            case 'e':
                kind = TransectStyleComplexItem::TransectPointEntry;
                break;
            case 'h':
                kind = TransectStyleComplexItem::TransectPointHoverTrigger;
                break;
            case 'x':
                kind = TransectStyleComplexItem::TransectPointExit;
                break;
            // The letter i, like any letter not listed above, keeps the interior kind set before
            // the switch.
            default:
                break;
            }
            transect.append(point(at(t * 100.0, north), kind));
        }
        result.append(transect);
    }
    return result;
}

// The items as short tokens: wp (hold 0), wp4 (hold 4 s), gate, trig<distance>, photo.
QString tokens(const QList<MissionItem*>& items)
{
    QStringList result;
    for (const MissionItem* item : items) {
        switch (item->command()) {
        case 16:
            result << (item->param1() == 4 ? QStringLiteral("wp4") : QStringLiteral("wp"));
            break;
        case 4501:
            result << QStringLiteral("gate");
            break;
        case 206:
            // The distance is printed as it stands, so the item that stops the triggering reads
            // trig0.
            result << QStringLiteral("trig%1").arg(item->param1());
            break;
        case 2000:
            result << QStringLiteral("photo");
            break;
        default:
            // An unexpected command shows up as its number, so it breaks the comparison instead of
            // dropping out of the text.
            result << QString::number(item->command());
        }
    }
    return result.join(QLatin1Char(' '));
}

// Draws a rectangle 120 m wide and 260 m long, which is 31200 square metres. Its edges lie 10 m
// outside the origin corner, so short layouts from transects() fit inside it.
void setSquarePolygon(TransectStyleComplexItem& item)
{
    KVXMapPolygon* const polygon = item.surveyAreaPolygon();
    polygon->appendVertices(QList<QGeoCoordinate>({ at(-10, -10), at(110, -10), at(110, 250), at(-10, 250) }));
}

// A snapshot of settings that a load may write, compared before and after a refused object. A new
// setting of the pattern has to be added here to be covered by that check.
QVariantList factValues(TransectStyleComplexItem& item)
{
    QVariantList values;
    for (const Fact* fact : { item.turnAroundDistance(), item.cameraTriggerInTurnAround(), item.hoverAndCapture(),
             item.refly90Degrees(), item.terrainAdjustTolerance(), item.terrainAdjustMaxClimbRate(),
             item.terrainAdjustMaxDescentRate(), item.cameraCalc()->cameraName(),
             item.cameraCalc()->distanceToSurface(), item.cameraCalc()->adjustedFootprintFrontal() }) {
        values << fact->rawValue();
    }
    // The distance mode is read through a plain getter and not a Fact, so it is added after the
    // loop.
    values << item.cameraCalc()->distanceMode();
    return values;
}

// A complete object that loads as it is in version 2; tests derive their variants from it through
// withInner(). The mode is 1 (relative), so it carries none of the terrain adjustment keys, which
// mode 3 requires. The sequence numbers inside are 0, because load() is given the first number and
// renumbers the items.
QJsonObject patternObject(int version = 2)
{
    const QJsonObject camera {
        { "version", 2 },
        { "CameraName", "Manual (no camera specs)" },
        { "AdjustedFootprintSide", 20.0 },
        { "AdjustedFootprintFrontal", 30.0 },
        { "DistanceToSurface", 60.0 },
        { "DistanceMode", 1 },
    };
    QJsonObject item;
    MissionItem(0, 16, 3, 0, 0, 0, qQNaN(), 47.2, 8.5, 60, true, false).save(item);
    // Despite the variable's name this is a trigger distance item (command 206, 30 m) and no
    // condition gate, which would be command 4501. tokens() prints it as trig30.
    QJsonObject gate;
    MissionItem(0, 206, 2, 30, 0, 1, 0, 0, 0, 0, true, false).save(gate);
    QJsonObject last;
    MissionItem(0, 16, 3, 0, 0, 0, qQNaN(), 47.201, 8.5, 60, true, false).save(last);
    const QJsonObject inner {
        { "version", version },
        { "TurnAroundDistance", 15.0 },
        { "CameraTriggerInTurnAround", false },
        { "HoverAndCapture", false },
        { "Refly90Degrees", true },
        { "CameraShots", 12 },
        { "CameraCalc", camera },
        { "VisualTransectPoints", QJsonArray { QJsonArray { 47.2, 8.5 }, QJsonArray { 47.201, 8.5 } } },
        { "Items", QJsonArray { item, gate, last } },
    };
    return QJsonObject { { "TransectStyleComplexItem", inner } };
}

// Returns a changed copy and leaves the argument as it was, so calls can be chained. Passing
// QJsonValue::Undefined removes the key, which is how the tests build objects with a required key
// missing. The result holds the inner object alone: other keys at the outer level are not carried
// over.
QJsonObject withInner(const QJsonObject& complexObject, const QString& key, const QJsonValue& value)
{
    QJsonObject inner = complexObject.value("TransectStyleComplexItem").toObject();
    if (value.isUndefined()) {
        inner.remove(key);
    } else {
        inner.insert(key, value);
    }
    return QJsonObject { { "TransectStyleComplexItem", inner } };
}

} // namespace

// Each test, and each data row, runs between init() and cleanup() with a new plan context and an
// empty settings group. Items are locals of the test functions, so they are gone before init()
// replaces the context they were given a raw pointer to.
class tst_TransectStyleComplexItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void generation_data();
    void generation();
    void noTransects();
    void relativeAltitudes();
    void hoverClearsTurnaroundPhotos();
    void calcAboveTerrainClearsReflyAndTurnaround();
    void rebuildOutputs();
    void loadedItemsUntilRebuild();
    void speedChangeKeepsLoadedItems();
    void versionOneSavesAsVersionTwo();
    void unsupportedVersion();
    void presetWithoutPointsOrItems();
    void refusedObjectChangesNothing_data();
    void refusedObjectChangesNothing();
    void saveLoadRoundTrip();
    void surveyAreaKml();

private:
    std::unique_ptr<TestTransectItem> _item();

    std::unique_ptr<TestPlanContext> _context;
};

void tst_TransectStyleComplexItem::initTestCase()
{
    PlanItemTest::initProcess(QStringLiteral("TalvenkoTransectStyleTest"));
}

void tst_TransectStyleComplexItem::init()
{
    // The pattern "." matches any message with text, so any warning logged during a test fails it.
    // Qt drops these rules at the end of each test function, which is why the call sits here and
    // not in initTestCase().
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    installTerrainRecorder();
    // Has to happen before the first _item() of a test, since a new item starts from the values
    // stored in the group.
    QSettings().remove(group);
    _context = std::make_unique<TestPlanContext>(autopilotPX4, mavTypeQuadrotor);
}

void tst_TransectStyleComplexItem::cleanup()
{
    // This setting belongs to the application-wide singleton and not to the item or the context,
    // so a gate row of generation() would otherwise change the items generated by later tests.
    // cleanup() also runs after a failed test.
    SettingsManager::instance()->planViewSettings()->useConditionGate()->setRawValue(false);
}

std::unique_ptr<TestTransectItem> tst_TransectStyleComplexItem::_item()
{
    // Every item gets the same group, so a second item made in one test starts from what the first
    // one stored. refusedObjectChangesNothing() relies on that.
    return std::make_unique<TestTransectItem>(_context.get(), group);
}

// A row sets the options, the kinds of points along each of the two transects, and the expected
// frame and items. The frame follows from the mode: 1 gives 3, 2 gives 0 and 4 gives 10. Rows
// whose layout has a "t" also set a turnaround distance of 10 m, the others 0, so that setting and
// points agree.
void tst_TransectStyleComplexItem::generation_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("gate");
    QTest::addColumn<double>("trigger");
    QTest::addColumn<bool>("hover");
    QTest::addColumn<bool>("turnaroundPhotos");
    QTest::addColumn<double>("turnaround");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QString>("expected");

    // Without photos in the turnarounds one transect is closed in itself: the trigger starts after
    // the entry waypoint and a distance of 0 after the exit waypoint stops it.
    const QString entryExit = QStringLiteral("wp trig40 wp trig0");
    QTest::newRow("relative, trigger 40")
        << 1 << false << 40.0 << false << false << 0.0 << "ex" << 3 << entryExit + " " + entryExit;
    QTest::newRow("absolute") << 2 << false << 40.0 << false << false << 0.0 << "ex" << 0
                              << entryExit + " " + entryExit;
    QTest::newRow("terrain frame") << 4 << false << 40.0 << false << false << 0.0 << "ex" << 10
                                   << entryExit + " " + entryExit;
    QTest::newRow("condition gate") << 1 << true << 40.0 << false << false << 0.0 << "ex" << 3
                                    << "gate trig40 gate trig0 gate trig40 gate trig0";
    QTest::newRow("hover and capture") << 1 << false << 40.0 << true << false << 0.0 << "ehx" << 3
                                       << "wp4 photo wp4 photo wp4 photo wp4 photo wp4 photo wp4 photo";
    // Hover and capture wins over condition gates: the vehicle has to hold at each point for its
    // photo, so the points stay waypoints with a hold of 4 s.
    QTest::newRow("hover and capture, gates on")
        << 1 << true << 40.0 << true << false << 0.0 << "ex" << 3 << "wp4 photo wp4 photo wp4 photo wp4 photo";
    // With a trigger distance of 0 no trigger item appears, although photos in turnarounds are on.
    // The hover point in the middle still gets its hold and photo with the hover setting off,
    // because its kind decides that and not the setting.
    QTest::newRow("trigger 0") << 1 << false << 0.0 << false << true << 10.0 << "tehxt" << 3
                               << "wp wp wp4 photo wp wp wp wp wp4 photo wp wp";
    // Triggering starts at the very first turnaround point and is started again at each entry. No
    // exit stops it; the single trig0 follows the last point of the pattern, so photos go on
    // between the transects.
    QTest::newRow("turnaround photos, turnarounds") << 1 << false << 40.0 << false << true << 10.0 << "text" << 3
                                                    << "wp trig40 wp trig40 wp wp wp wp trig40 wp wp trig0";
    // With no turnaround points the first entry opens the triggering and the exit of the last
    // transect closes it; the exit of the first transect is a plain waypoint.
    QTest::newRow("turnaround photos, no turnarounds")
        << 1 << false << 40.0 << false << true << 0.0 << "ex" << 3 << "wp trig40 wp wp trig40 wp trig0";
    // The same points as in the row without gates. A gate stands only where a trigger item follows
    // it; the points that carry no camera command remain waypoints.
    QTest::newRow("turnaround photos, gates") << 1 << true << 40.0 << false << true << 10.0 << "text" << 3
                                              << "gate trig40 gate trig40 wp wp wp gate trig40 wp gate trig0";
    // The outer turnaround points are plain waypoints here, and the trigger runs only between
    // entry and exit of each transect.
    QTest::newRow("no turnaround photos, turnarounds") << 1 << false << 40.0 << false << false << 10.0 << "text" << 3
                                                       << "wp wp trig40 wp trig0 wp wp wp trig40 wp trig0 wp";
    QTest::newRow("interior points") << 1 << false << 40.0 << false << false << 0.0 << "eix" << 3
                                     << "wp trig40 wp wp trig0 wp trig40 wp wp trig0";
}

void tst_TransectStyleComplexItem::generation()
{
    QFETCH(int, mode);
    QFETCH(bool, gate);
    QFETCH(double, trigger);
    QFETCH(bool, hover);
    QFETCH(bool, turnaroundPhotos);
    QFETCH(double, turnaround);
    QFETCH(QString, layout);
    QFETCH(int, frame);
    QFETCH(QString, expected);

    SettingsManager::instance()->planViewSettings()->useConditionGate()->setRawValue(gate);
    // The item is made after the gate setting is in place. No row asks for both hover and
    // turnaround photos, as turning hover on clears the photos.
    auto item = _item();
    item->setSequenceNumber(firstSequenceNumber);
    item->cameraCalc()->setDistanceMode(mode);
    item->cameraCalc()->adjustedFootprintFrontal()->setRawValue(trigger);
    item->hoverAndCapture()->setRawValue(hover);
    item->cameraTriggerInTurnAround()->setRawValue(turnaroundPhotos);
    item->turnAroundDistance()->setRawValue(turnaround);
    item->setTransects(transects(layout));

    QObject parent;
    QList<MissionItem*> items;
    item->appendMissionItems(items, &parent);
    QCOMPARE(tokens(items), expected);
    // The number is computed without looking at the list, so it has to agree with what is really
    // appended. The first row has 8 items: 5 + 8 - 1 = 12.
    QCOMPARE(item->lastSequenceNumber(), firstSequenceNumber + int(items.count()) - 1);
    for (int i = 0; i < items.count(); i++) {
        const MissionItem& missionItem = *items.at(i);
        QCOMPARE(missionItem.sequenceNumber(), firstSequenceNumber + i);
        // The items belong to the passed parent, so the local object frees them when the test
        // ends.
        QCOMPARE(missionItem.parent(), &parent);
        QVERIFY(missionItem.autoContinue());
        if (missionItem.command() == 16 || missionItem.command() == 4501) {
            QCOMPARE(missionItem.frame(), frame);
            // The test does not set the distance to the surface, so 50 is the value the item
            // starts with. It stays 50 in each of the modes used by the rows; only the frame
            // differs.
            QCOMPARE(missionItem.param7(), 50.0);
            // Comparing the two conditions checks both ways: a waypoint has to have NaN as param4,
            // and a condition gate must not.
            QVERIFY(qIsNaN(missionItem.param4()) == (missionItem.command() == 16));
            if (missionItem.command() == 4501) {
                QCOMPARE(missionItem.param2(), 1.0);
            }
        } else if (missionItem.command() == 206) {
            // A camera command has no position, so it uses MAVLink's mission frame 2 whatever the
            // distance mode is. The check covers the stopping items with distance 0 as well as the
            // starting ones.
            QCOMPARE(missionItem.frame(), 2);
            QCOMPARE(missionItem.param3(), 1.0);
        } else if (missionItem.command() == 2000) {
            QCOMPARE(missionItem.param3(), 1.0);
            QVERIFY(qIsNaN(missionItem.param5()));
        }
    }
}

void tst_TransectStyleComplexItem::noTransects()
{
    auto item = _item();
    item->setSequenceNumber(firstSequenceNumber);
    item->setTransects({});
    // An empty pattern still takes up its own sequence number: the result is 5 and not 5 + 0 - 1 =
    // 4, even though no mission item is appended below.
    QCOMPARE(item->lastSequenceNumber(), firstSequenceNumber);
    QVERIFY(item->visualTransectPoints().isEmpty());
    QVERIFY(!item->coordinate().isValid());
    QVERIFY(!item->exitCoordinate().isValid());
    QCOMPARE(item->complexDistance(), 0.0);
    QList<MissionItem*> items;
    QObject parent;
    item->appendMissionItems(items, &parent);
    QVERIFY(items.isEmpty());
}

void tst_TransectStyleComplexItem::relativeAltitudes()
{
    _context->setPlannedHomePosition(QGeoCoordinate(47.2, 8.5, 420.0));
    auto item = _item();
    item->setTransects(transects(QStringLiteral("ex")));
    // The relative altitude is added to the planned home: 420 + 50 = 470. Both transects are flown
    // at one height, so minimum, maximum, entry and exit are equal.
    QCOMPARE(item->minAMSLAltitude(), 470.0);
    QCOMPARE(item->maxAMSLAltitude(), 470.0);
    QCOMPARE(item->amslEntryAlt(), 470.0);
    QCOMPARE(item->amslExitAlt(), 470.0);

    // The spies are created after the first home position and the transects are set, so they
    // record only what the move of the home causes.
    QSignalSpy entrySpy(item.get(), &VisualMissionItem::amslEntryAltChanged);
    QSignalSpy minSpy(item.get(), &ComplexMissionItem::minAMSLAltitudeChanged);
    _context->setPlannedHomePosition(QGeoCoordinate(47.2, 8.5, 400.0));
    QVERIFY(!entrySpy.isEmpty());
    QVERIFY(!minSpy.isEmpty());
    QCOMPARE(item->minAMSLAltitude(), 450.0);
    QCOMPARE(item->amslExitAlt(), 450.0);

    // The range follows the camera distance as well: home 400 + 80 = 480.
    item->cameraCalc()->distanceToSurface()->setRawValue(80.0);
    QCOMPARE(item->maxAMSLAltitude(), 480.0);
}

void tst_TransectStyleComplexItem::hoverClearsTurnaroundPhotos()
{
    auto item = _item();
    // The photos are turned on first, because the test is about hover clearing a value that was
    // set.
    item->cameraTriggerInTurnAround()->setRawValue(true);
    item->hoverAndCapture()->setRawValue(true);
    QCOMPARE(item->cameraTriggerInTurnAround()->rawValue().toBool(), false);
    QVERIFY(item->hoverAndCaptureAllowed());
}

void tst_TransectStyleComplexItem::calcAboveTerrainClearsReflyAndTurnaround()
{
    auto item = _item();
    item->refly90Degrees()->setRawValue(true);
    item->turnAroundDistance()->setRawValue(25.0);
    // The terrain frame is the counter-check: it also follows the ground but leaves the refly
    // setting on. Only the calculated mode clears it, together with the turnaround distance.
    item->cameraCalc()->setDistanceMode(PlanAltitudeMode::TerrainFrame);
    QCOMPARE(item->refly90Degrees()->rawValue().toBool(), true);
    item->cameraCalc()->setDistanceMode(PlanAltitudeMode::CalcAboveTerrain);
    QCOMPARE(item->refly90Degrees()->rawValue().toBool(), false);
    QCOMPARE(item->turnAroundDistance()->rawValue().toDouble(), 0.0);
}

void tst_TransectStyleComplexItem::rebuildOutputs()
{
    auto item = _item();
    // Connected before the transects are set, so that the counts show one signal each for a single
    // rebuild.
    QSignalSpy pointsSpy(item.get(), &TransectStyleComplexItem::visualTransectPointsChanged);
    QSignalSpy shotsSpy(item.get(), &TransectStyleComplexItem::cameraShotsChanged);
    QVERIFY(item->isIncomplete());
    const QList<Transect> given = transects(QStringLiteral("tex"));
    item->setTransects(given);
    QVERIFY(!item->isIncomplete());
    QCOMPARE(pointsSpy.count(), 1);
    QCOMPARE(shotsSpy.count(), 1);
    QCOMPARE(item->cameraShots(), 2);
    QCOMPARE(item->visualTransectPoints().count(), 6);
    QCOMPARE(item->coordinate(), given.first().first().coord);
    QCOMPARE(item->exitCoordinate(), given.last().last().coord);
    // 120 m up, 100 m across, 120 m down.
    QVERIFY(qAbs(item->complexDistance() - 340.0) < 0.5);
    // The first transect runs from (0, 0) to (0, 120) and the second from (100, 120) back to (100,
    // 0). The point farthest from the start is therefore (100, 120), about 156.2 m away.
    QVERIFY(qAbs(item->greatestDistanceTo(given.first().first().coord) - std::hypot(100.0, 120.0)) < 0.5);
    // The area polygon's edits rebuild too.
    const int calls = item->phase1Calls();
    setSquarePolygon(*item);
    // Compared with "greater" and not an exact count, since adding several vertices may rebuild
    // more than once.
    QVERIFY(item->phase1Calls() > calls);
    // The polygon covers 120 m x 260 m = 31200 square metres; the lower limit leaves room for the
    // rounding of the geographic projection.
    QVERIFY(item->coveredArea() > 30000);
    QCOMPARE(item->readyForSaveState(), VisualMissionItem::ReadyForSave);
    // The pattern is complete at this point, so the wizard mode alone is what holds back saving.
    item->setWizardMode(true);
    QCOMPARE(item->readyForSaveState(), VisualMissionItem::NotReadyForSaveData);
}

void tst_TransectStyleComplexItem::loadedItemsUntilRebuild()
{
    auto item = _item();
    QString errorString;
    QVERIFY2(item->load(patternObject(), 9, errorString), qPrintable(errorString));
    // Loading must not rebuild the transects, because that would throw away the items read from
    // the object.
    QCOMPARE(item->phase1Calls(), 0);
    QVERIFY(item->missionItemsFromFile());
    // Three items starting at 9: 9 + 3 - 1 = 11.
    QCOMPARE(item->lastSequenceNumber(), 11);
    // Taken from the CameraShots key, as no transects were built from which a number could be
    // counted.
    QCOMPARE(item->cameraShots(), 12);
    QCOMPARE(item->coordinate(), QGeoCoordinate(47.2, 8.5));
    QCOMPARE(item->exitCoordinate(), QGeoCoordinate(47.201, 8.5));
    QVERIFY(!item->isIncomplete());

    QObject parent;
    QList<MissionItem*> items;
    item->appendMissionItems(items, &parent);
    QCOMPARE(tokens(items), QStringLiteral("wp trig30 wp"));
    QCOMPARE(items.at(0)->sequenceNumber(), 9);
    QCOMPARE(items.at(2)->sequenceNumber(), 11);
    QCOMPARE(items.at(2)->param5(), 47.201);

    // The first change that rebuilds the transects generates the items.
    item->turnAroundDistance()->setRawValue(0.0);
    QVERIFY(!item->missionItemsFromFile());
    // This item was never given transects, so the rebuild leaves an empty pattern, and the last
    // number falls from 11 back to the item's own 9.
    QCOMPARE(item->lastSequenceNumber(), 9);
}

void tst_TransectStyleComplexItem::speedChangeKeepsLoadedItems()
{
    auto item = _item();
    QString errorString;
    QVERIFY2(item->load(patternObject(), 1, errorString), qPrintable(errorString));
    QSignalSpy timeSpy(item.get(), &TransectStyleComplexItem::timeBetweenShotsChanged);
    MissionFlightStatus status;
    status.vehicleSpeed = 8.0;
    item->setMissionFlightStatus(status);
    // The relative mode uses no speed: the plan's items stay.
    QVERIFY(item->missionItemsFromFile());
    QCOMPARE(item->vehicleSpeed(), 8.0);
    QCOMPARE(timeSpy.count(), 1);
    // The same speed a second time is no change and must not signal again.
    item->setMissionFlightStatus(status);
    QCOMPARE(timeSpy.count(), 1);
}

void tst_TransectStyleComplexItem::versionOneSavesAsVersionTwo()
{
    // Turns the object into the older form: the mode is given by FollowTerrain and the camera
    // object has neither a version nor a DistanceMode. The three terrain adjustment values are
    // added because FollowTerrain leads to the calculated mode, which needs them.
    QJsonObject complexObject = withInner(patternObject(1), "FollowTerrain", true);
    QJsonObject camera = complexObject.value("TransectStyleComplexItem").toObject().value("CameraCalc").toObject();
    camera.remove("version");
    camera.remove("DistanceMode");
    camera.insert("CameraSpecType", 0);
    complexObject = withInner(complexObject, "CameraCalc", camera);
    complexObject = withInner(complexObject, "CameraShots", QJsonValue::Undefined);
    complexObject = withInner(complexObject, "TerrainAdjustTolerance", 5.0);
    complexObject = withInner(complexObject, "TerrainAdjustMaxClimbRate", 1.0);
    complexObject = withInner(complexObject, "TerrainAdjustMaxDescentRate", 2.0);

    auto item = _item();
    QString errorString;
    QVERIFY2(item->load(complexObject, 1, errorString), qPrintable(errorString));
    QCOMPARE(item->cameraCalc()->distanceMode(), int(PlanAltitudeMode::CalcAboveTerrain));
    // Version 1 may lack CameraShots; the load then succeeds with 0 shots.
    QCOMPARE(item->cameraShots(), 0);
    QCOMPARE(item->terrainAdjustMaxDescentRate()->rawValue().toDouble(), 2.0);
    // The range of a loaded calculated path is that of its items.
    QCOMPARE(item->minAMSLAltitude(), 60.0);
    QCOMPARE(item->maxAMSLAltitude(), 60.0);

    const QJsonObject saved = item->saveObject().value("TransectStyleComplexItem").toObject();
    QCOMPARE(saved.value("version").toInt(), 2);
    QVERIFY(!saved.contains("FollowTerrain"));
    QCOMPARE(saved.value("TerrainAdjustTolerance").toDouble(), 5.0);
    // The loaded object has no such key, so this value is supplied by the item when it saves in
    // the calculated mode.
    QCOMPARE(saved.value("TerrainFlightSpeed").toDouble(), 5.0);
    QCOMPARE(saved.value("CameraCalc").toObject().value("DistanceMode").toInt(), 3);
    QCOMPARE(saved.value("Items").toArray().count(), 3);
}

void tst_TransectStyleComplexItem::unsupportedVersion()
{
    auto item = _item();
    QString errorString;
    QVERIFY(!item->load(patternObject(3), 1, errorString));
    QCOMPARE(errorString, QStringLiteral("TransectStyleComplexItem version 3 not supported"));
}

void tst_TransectStyleComplexItem::presetWithoutPointsOrItems()
{
    auto item = _item();
    QString errorString;
    QVERIFY2(item->load(patternObject(), 1, errorString), qPrintable(errorString));
    QJsonObject preset = withInner(patternObject(), "VisualTransectPoints", QJsonValue::Undefined);
    preset = withInner(preset, "Items", QJsonValue::Undefined);
    preset = withInner(preset, "TurnAroundDistance", 22.0);
    // The preset changes the turnaround distance from 15 to 22, yet the coordinate and the loaded
    // items stay. Made by hand after a load, such a change would rebuild the transects and drop
    // the items, as loadedItemsUntilRebuild() shows.
    QVERIFY2(item->loadObject(preset, true, errorString), qPrintable(errorString));
    QCOMPARE(item->turnAroundDistance()->rawValue().toDouble(), 22.0);
    QCOMPARE(item->coordinate(), QGeoCoordinate(47.2, 8.5));
    QVERIFY(item->missionItemsFromFile());

    // Without the preset flag both keys are required.
    QVERIFY(!item->loadObject(preset, false, errorString));
    QCOMPARE(errorString, QStringLiteral("The following required keys are missing: VisualTransectPoints, Items"));
}

// Each row spoils a valid object in one place, apart from the empty one, and gives the exact
// message. The faults lie at different depths, from the outer key to the camera and the points, so
// a load that applied values before checking all of them would be noticed.
void tst_TransectStyleComplexItem::refusedObjectChangesNothing_data()
{
    QTest::addColumn<QJsonObject>("complexObject");
    QTest::addColumn<QString>("error");

    QJsonObject badCamera = patternObject();
    QJsonObject camera = badCamera.value("TransectStyleComplexItem").toObject().value("CameraCalc").toObject();
    // Any camera other than the manual one needs its optics, and patternObject() has no keys for
    // them.
    camera.insert("CameraName", "Custom Camera");
    QJsonObject badItem;
    badItem.insert("type", "SimpleItem");
    QJsonObject calcWithoutTolerance = patternObject();
    QJsonObject calcCamera
        = calcWithoutTolerance.value("TransectStyleComplexItem").toObject().value("CameraCalc").toObject();
    // Mode 3 alone makes the three terrain adjustment keys required; the same object without them
    // is valid in mode 1.
    calcCamera.insert("DistanceMode", 3);

    QTest::newRow("no inner object") << QJsonObject()
                                     << QStringLiteral(
                                            "The following required keys are missing: TransectStyleComplexItem");
    QTest::newRow("missing turnaround") << withInner(patternObject(), "TurnAroundDistance",
        QJsonValue::Undefined) << QStringLiteral("The following required keys are missing: TurnAroundDistance");
    // A JSON number is not taken as a bool, so 1 is refused rather than read as true.
    QTest::newRow("hover not bool") << withInner(patternObject(), "HoverAndCapture",
        1) << QStringLiteral("Incorrect value type - key:type:expected HoverAndCapture:Double:Bool");
    QTest::newRow("custom camera without optics")
        << withInner(badCamera, "CameraCalc", camera)
        << QStringLiteral("The following required keys are missing: ValueSetIsDistance, ImageDensity, FrontalOverlap, "
                          "SideOverlap");
    QTest::newRow("calculated without tolerance")
        << withInner(calcWithoutTolerance, "CameraCalc", calcCamera)
        << QStringLiteral("The following required keys are missing: TerrainAdjustTolerance, TerrainAdjustMaxClimbRate, "
                          "TerrainAdjustMaxDescentRate");
    QTest::newRow("points not coordinates") << withInner(patternObject(), "VisualTransectPoints", QJsonArray { 4 })
                                            << QStringLiteral("value for coordinate is not array");
}

void tst_TransectStyleComplexItem::refusedObjectChangesNothing()
{
    QFETCH(QJsonObject, complexObject);
    QFETCH(QString, error);

    auto item = _item();
    // Mode and distance differ from those in the objects (relative and 15 m), so a value taken
    // over before the refusal would show up in the comparison.
    item->cameraCalc()->setDistanceMode(PlanAltitudeMode::Absolute);
    item->turnAroundDistance()->setRawValue(7.0);
    item->setTransects(transects(QStringLiteral("ex")));
    const QVariantList before = factValues(*item);
    const QVariantList points = item->visualTransectPoints();
    QString errorString;
    QVERIFY(!item->loadObject(complexObject, false, errorString));
    QCOMPARE(errorString, error);
    QCOMPARE(factValues(*item), before);
    QCOMPARE(item->visualTransectPoints(), points);
    QVERIFY(!item->missionItemsFromFile());
    // The next pattern of the kind starts from what the operator had.
    auto next = _item();
    QCOMPARE(next->turnAroundDistance()->rawValue().toDouble(), 7.0);
}

void tst_TransectStyleComplexItem::saveLoadRoundTrip()
{
    auto item = _item();
    // The copy is loaded with the same first number, so that the two lists can match in their
    // sequence numbers too.
    item->setSequenceNumber(3);
    item->cameraCalc()->adjustedFootprintFrontal()->setRawValue(40.0);
    item->cameraTriggerInTurnAround()->setRawValue(false);
    item->setTransects(transects(QStringLiteral("ex")));
    const QJsonObject saved = item->saveObject();
    const QJsonObject inner = saved.value("TransectStyleComplexItem").toObject();
    // The terrain adjustment values are written for the calculated mode only, and this item is
    // relative.
    QVERIFY(!inner.contains("TerrainAdjustTolerance"));
    QCOMPARE(inner.value("VisualTransectPoints").toArray().count(), 4);
    // Two transects of two points give four entries, each only latitude and longitude without an
    // altitude.
    QCOMPARE(inner.value("VisualTransectPoints").toArray().first().toArray().count(), 2);

    QObject parent;
    QList<MissionItem*> generated;
    item->appendMissionItems(generated, &parent);

    auto loaded = _item();
    QString errorString;
    QVERIFY2(loaded->load(saved, 3, errorString), qPrintable(errorString));
    QList<MissionItem*> reloaded;
    loaded->appendMissionItems(reloaded, &parent);
    QCOMPARE(describe(reloaded), describe(generated));
    QCOMPARE(loaded->lastSequenceNumber(), item->lastSequenceNumber());
}

void tst_TransectStyleComplexItem::surveyAreaKml()
{
    auto item = _item();
    // The placemark is made from the area polygon, so no transects have to be set.
    setSquarePolygon(*item);
    KMLDocumentBuilder document(QStringLiteral("plan"));
    item->addSurveyAreaKML(document);
    const QString kml = document.toString();
    QVERIFY(kml.contains(QStringLiteral("<name>Survey Area</name>")));
    QVERIFY(kml.contains(QStringLiteral("<styleUrl>#SurveyPolygonStyle</styleUrl>")));
    QVERIFY(kml.contains(QStringLiteral("<Polygon>")));
}

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_TransectStyleComplexItem)
#include "tst_TransectStyleComplexItem.moc"
