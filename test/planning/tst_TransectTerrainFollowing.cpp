// Terrain following of the transect base over the real terrain queries: tiles of the test's own
// (a plane, a slope, a ridge, a step, a seeded random profile) put into the tile cache at a fine
// grid, the path heights asked once per editing burst, the points inserted along each leg, the
// tolerance, the climb and descent limits (checked against repeated passes on a random profile),
// the mission items and their count with the heights in and still awaited, answers that no longer
// fit, and the terrain frame's altitudes above sea level.
#include "MissionFlightStatus.h"
#include "MissionItem.h"
#include "PlanItemTestFixture.h"
#include "TerrainTestFixture.h"
#include "TerrainTile.h"
#include "TransectTestItem.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSettings>
#include <QtCore/QtEndian>
#include <QtTest/QtTest>

using namespace PlanItemTest;
using namespace TransectTest;

namespace {

// Settings group handed to every item made here and removed in init(), so a value stored through
// one item cannot become the starting value of an item in a later test.
const QString group = QStringLiteral("TransectTerrainTest");
constexpr int gridSize = 200; // cells of about 5.6 m north-south and 3.8 m east-west
constexpr double distance = 50.0; // m above the terrain

using Height = std::function<int(double north, double east)>;

// A tile of the test's own south-west corner: points placed in metres north and east of it.
class Tile
{
public:
    // Samples the height function at the centre of each cell, rows from south to north and columns
    // from west to east within a row, and writes each value as a little-endian 16-bit number
    // behind the serialized header. Heights therefore have to fit a qint16. The function is called
    // only here, so a lambda may capture locals by reference.
    Tile(const Height& height)
    {
        const int x = TerrainTest::firstTileX;
        const int y = TerrainTest::freshTileRow();
        _origin = QGeoCoordinate(y * TerrainTest::tileSize - 90.0, x * TerrainTest::tileSize - 180.0);
        TerrainTile::TileInfo_s info;
        info.swLat = _origin.latitude();
        info.swLon = _origin.longitude();
        info.neLat = info.swLat + TerrainTest::tileSize;
        info.neLon = info.swLon + TerrainTest::tileSize;
        info.gridSizeLat = gridSize;
        info.gridSizeLon = gridSize;
        const double cell = TerrainTest::tileSize / gridSize;
        QByteArray samples;
        // The two start values are the opposite ends of the 16-bit range, so the first sample
        // replaces both.
        int minimum = 32767;
        int maximum = -32768;
        for (int row = 0; row < gridSize; row++) {
            for (int column = 0; column < gridSize; column++) {
                const QGeoCoordinate centre(info.swLat + (row + 0.5) * cell, info.swLon + (column + 0.5) * cell);
                // North and east are distances to the tile's south and west edges, each measured
                // along the cell's own meridian or parallel. heightAt() measures in the same way,
                // so both feed the height function the same metres.
                const double north = QGeoCoordinate(info.swLat, centre.longitude()).distanceTo(centre);
                const double east = QGeoCoordinate(centre.latitude(), info.swLon).distanceTo(centre);
                const int value = height(north, east);
                minimum = qMin(minimum, value);
                maximum = qMax(maximum, value);
                char bytes[2];
                qToLittleEndian<qint16>(qint16(value), bytes);
                samples.append(bytes, 2);
            }
        }
        info.minElevation = qint16(minimum);
        info.maxElevation = qint16(maximum);
        // The middle between lowest and highest sample, not the mean of all samples.
        info.avgElevation = (minimum + maximum) / 2.0;
        seeded = TerrainTest::seedTile(x, y, TerrainTile::serializeHeader(info) + samples);
    }

    // Goes north along the western edge first, then east from there, so points with the same north
    // but different east lie on nearly the same parallel.
    QGeoCoordinate at(double north, double east) const
    {
        return _origin.atDistanceAndAzimuth(north, 0).atDistanceAndAzimuth(east, 90);
    }

    // The height function at a point, in the tile's metres.
    int heightAt(const Height& height, const QGeoCoordinate& coordinate) const
    {
        const double north = QGeoCoordinate(_origin.latitude(), coordinate.longitude()).distanceTo(coordinate);
        const double east = QGeoCoordinate(coordinate.latitude(), _origin.longitude()).distanceTo(coordinate);
        return height(north, east);
    }

    // A constructor cannot fail a test through QVERIFY, so the result of seeding is kept here and
    // each test checks it before using the tile.
    bool seeded = false;

private:
    QGeoCoordinate _origin;
};

// Builds a straight north-south transect at one distance east of the tile's edge. The norths are
// taken in flying order, so a falling list gives a transect flown southwards. The first point is
// the entry, the last the exit and those between are interior points; a single point would count
// as an entry.
Transect line(const Tile& tile, double east, const QList<double>& norths)
{
    Transect transect;
    for (int i = 0; i < norths.count(); i++) {
        const int kind = i == 0       ? TransectStyleComplexItem::TransectPointEntry
            : i == norths.count() - 1 ? TransectStyleComplexItem::TransectPointExit
                                      : TransectStyleComplexItem::TransectPointInterior;
        transect.append(point(tile.at(norths.at(i), east), kind));
    }
    return transect;
}

int countKind(const QList<Point>& path, int kind)
{
    return int(std::count_if(path.cbegin(), path.cend(), [kind](const Point& p) { return p.pointKind == kind; }));
}

// The limits as repeated passes until nothing changes, the reference the adjustment must match.
void repeatedPasses(QList<Point>& path, double climb, double descent, double speed)
{
    auto passes = [&path, speed](auto adjust) {
        bool changed = true;
        while (changed && path.count() >= 2) {
            changed = false;
            for (int i = 0; i + 1 < path.count(); i++) {
                // The distance ignores altitude, so raising a point does not change the leg's
                // time. With two points on one spot the time is 0 and the rate infinite; the
                // adjustment then makes the altitudes equal, the next rate is NaN, every
                // comparison with it is false and the loop still ends.
                const double seconds = path[i].coord.distanceTo(path[i + 1].coord) / speed;
                const double rate = (path[i + 1].coord.altitude() - path[i].coord.altitude()) / seconds;
                // The adjustment stands before the "or": the other way round, one change would
                // skip the remaining legs of the pass.
                changed = adjust(i, seconds, rate) || changed;
            }
        }
    };
    if (climb > 0) {
        passes([&path, climb](int i, double seconds, double rate) {
            // A rate may exceed the limit by up to 0.1 m/s before anything moves, but a leg that
            // is adjusted is brought to the limit itself. The raised start can make the leg before
            // it too steep, which the next pass picks up.
            if (rate > 0 && rate - climb > 0.1) {
                path[i].coord.setAltitude(path[i + 1].coord.altitude() - seconds * climb);
                return true;
            }
            return false;
        });
    }
    if (descent > 0) {
        passes([&path, descent](int i, double seconds, double rate) {
            if (rate < 0 && rate + descent < -0.1) {
                path[i + 1].coord.setAltitude(path[i].coord.altitude() - seconds * descent);
                return true;
            }
            return false;
        });
    }
}

} // namespace

// Most tests follow one path: lay a Tile, build an item over it with _calculatedItem(), let the
// event loop run until the heights are in, then compare the flight path, altitudes or mission
// items with values worked out from the height function. The context and the recorder are renewed
// by init() before each test and each data row, while the server is shared by all of them.
class tst_TransectTerrainFollowing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void oneQueryPerBurst();
    void insertedPoints_data();
    void insertedPoints();
    void calculatedMissionItems();
    void pendingHeightsGiveNoItems();
    void rateLimits_data();
    void rateLimits();
    void speedChangeRebuildsRateLimitedPath();
    void rateLimitsMatchRepeatedPasses_data();
    void rateLimitsMatchRepeatedPasses();
    void answerThatNoLongerFitsIsDropped_data();
    void answerThatNoLongerFitsIsDropped();
    void terrainFrameRangeAboveSeaLevel();
    void loadedTerrainFrameAltitudes();
    void segmentsOfTheRelativePath();
    void collidingSegmentsMarkTheArea();

private:
    // Returns before the heights have arrived, so the caller waits for ReadyForSave or checks the
    // pending state. The item is given a raw pointer to the context and has to be gone before
    // init() replaces it, which holds as tests keep it in a local.
    std::unique_ptr<TestTransectItem> _calculatedItem(const QList<Transect>& transects, int delayMs = 1);

    std::unique_ptr<TestPlanContext> _context;
    std::unique_ptr<TerrainTest::TerrainServer> _server;
    TerrainRecorder* _recorder = nullptr;
};

void tst_TransectTerrainFollowing::initTestCase()
{
    PlanItemTest::initProcess(QStringLiteral("TalvenkoTransectTerrainTest"));
    QVERIFY(MapsTest::initMapEngine());
    // Nothing is asked of a network: a tile outside the seeded ones comes from 127.0.0.1.
    _server = std::make_unique<TerrainTest::TerrainServer>();
}

void tst_TransectTerrainFollowing::init()
{
    // Any warning with text fails the test, so a test that expects one has to announce it with
    // ignoreMessage. Qt drops this setting at the end of each test function, which is why it is
    // made here and not in initTestCase().
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _recorder = installTerrainRecorder();
    QSettings().remove(group);
    _context = std::make_unique<TestPlanContext>(autopilotPX4, mavTypeQuadrotor);
    // The default for the tests; one that needs another mode changes it before it builds its item.
    _context->globalAltitudeMode = PlanAltitudeMode::CalcAboveTerrain;
}

std::unique_ptr<TestTransectItem> tst_TransectTerrainFollowing::_calculatedItem(
    const QList<Transect>& transects, int delayMs)
{
    auto item = std::make_unique<TestTransectItem>(_context.get(), group);
    // Set ahead of everything else, so that no edit below starts a wait with another delay.
    item->setPathHeightQueryDelay(delayMs);
    item->setSequenceNumber(1);
    item->cameraCalc()->distanceToSurface()->setRawValue(distance);
    // With a tolerance of 0 every change of height along a leg counts; a test that wants fewer
    // points sets its own value afterwards.
    item->terrainAdjustTolerance()->setRawValue(0.0);
    // A triangle of the first entry, the last exit and the first transect's exit. With a single
    // transect the last two are the same point.
    item->surveyAreaPolygon()->appendVertices(QList<QGeoCoordinate>(
        { transects.first().first().coord, transects.last().last().coord, transects.first().last().coord }));
    item->setTransects(transects);
    return item;
}

void tst_TransectTerrainFollowing::oneQueryPerBurst()
{
    const Tile tile([](double, double) { return 300; });
    QVERIFY(tile.seeded);
    // Uses the item's real delay in place of the 1 ms of the other tests, since the delay is what
    // is measured here.
    auto item = _calculatedItem({ line(tile, 200, { 100, 400 }) }, TransectStyleComplexItem::pathHeightQueryDelayMs);
    QTRY_COMPARE_WITH_TIMEOUT(item->readyForSaveState(), VisualMissionItem::ReadyForSave, 3000);

    // Each rebuild announces the state once, each answer twice.
    QSignalSpy stateSpy(item.get(), &VisualMissionItem::readyForSaveStateChanged);
    QElapsedTimer sinceLast;
    for (double metres : { 60.0, 70.0, 80.0 }) {
        // The edits come 200 ms apart, sooner than the delay runs out, so each one has to put the
        // query off again. The clock restarts with each edit and in the end gives the time since
        // the last one.
        item->cameraCalc()->distanceToSurface()->setRawValue(metres);
        sinceLast.start();
        QTest::qWait(200);
    }
    // Still waiting 200 ms after the last edit: had the delay run from the first edit, the answer
    // could already be in.
    QCOMPARE(item->readyForSaveState(), VisualMissionItem::NotReadyForSaveTerrain);
    QTRY_COMPARE_WITH_TIMEOUT(item->readyForSaveState(), VisualMissionItem::ReadyForSave, 3000);
    // The 5 ms allow for a timer that fires slightly early.
    QVERIFY2(sinceLast.elapsed() >= TransectStyleComplexItem::pathHeightQueryDelayMs - 5,
        qPrintable(QString::number(sinceLast.elapsed())));
    // Three rebuilds and a single answer. A query for each edit would bring further answers and a
    // higher count.
    QCOMPARE(stateSpy.count(), 3 + 2);
    // 300 m of terrain and the last distance of 80 m: the answer is applied to the newest edit.
    QCOMPARE(item->flightPathCoordInfo().first().coord.altitude(), 380.0);
}

void tst_TransectTerrainFollowing::insertedPoints_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<double>("tolerance");
    QTest::newRow("slope, tolerance 0") << "slope" << 0.0;
    QTest::newRow("plane, tolerance 0") << "plane" << 0.0;
    QTest::newRow("ridge, tolerance 10") << "ridge" << 10.0;
    QTest::newRow("slope, tolerance 10") << "slope" << 10.0;
}

void tst_TransectTerrainFollowing::insertedPoints()
{
    QFETCH(QString, profile);
    QFETCH(double, tolerance);
    // The slope rises by 1 m for each 5 m north and each 5 m east, so the leg between the
    // transects changes height too. The ridge peaks at 380 m at 500 m north and falls to 300 m at
    // 200 and 800 m north; at 350 m north it gives 340 m.
    const Height height = profile == QLatin1String("slope")
        ? Height([](double north, double east) { return 300 + int(north / 5) + int(east / 5); })
        : profile == QLatin1String("ridge")
        ? Height([](double north, double) { return 300 + int(80 * qMax(0.0, 1 - qAbs(north - 500) / 300)); })
        : Height([](double, double) { return 300; });
    const Tile tile(height);
    QVERIFY(tile.seeded);
    // Two transects with a leg between them, and one leg of 20 m (two heights, nothing inserted).
    auto item = _calculatedItem({ line(tile, 200, { 100, 480, 500, 800 }), line(tile, 300, { 800, 150 }) });
    item->terrainAdjustTolerance()->setRawValue(tolerance);
    QTRY_COMPARE(item->readyForSaveState(), VisualMissionItem::ReadyForSave);

    const QList<TerrainPathQuery::PathHeightInfo_t>& legs = item->pathHeightInfo();
    // Three legs in the first transect, the one across to the second, and one in the second.
    QCOMPARE(legs.count(), 5);
    QCOMPARE(legs.at(1).heights.count(), 2);
    int possible = 0;
    for (const TerrainPathQuery::PathHeightInfo_t& leg : legs) {
        // The first and last height of a leg belong to the transects' own points, so only those
        // between can become inserted points.
        possible += int(leg.heights.count()) - 2;
    }
    const QList<Point>& path = item->flightPathCoordInfo();
    const int inserted = countKind(path, TransectStyleComplexItem::TransectPointTerrainInserted);
    // The transects' own points always stay.
    QCOMPARE(int(path.count()) - inserted, 6);
    QCOMPARE(countKind(path, TransectStyleComplexItem::TransectPointEntry), 2);
    if (profile == QLatin1String("plane")) {
        QCOMPARE(inserted, 0);
    } else if (tolerance == 0) {
        // Each sample on the slope differs from the one before, so at tolerance 0 none is left
        // out.
        QCOMPARE(inserted, possible);
    } else {
        QVERIFY(inserted > 0 && inserted < possible);
    }
    // Each inserted point is measured against the point kept just before it, not against the
    // sample before it. Small steps that were skipped thus add up until they pass the tolerance.
    for (int i = 1; i < path.count(); i++) {
        if (path.at(i).pointKind == TransectStyleComplexItem::TransectPointTerrainInserted) {
            QVERIFY(qAbs(path.at(i).coord.altitude() - path.at(i - 1).coord.altitude()) > tolerance);
        }
    }
    // Every point flies the distance above the terrain beneath it.
    for (const Point& p : path) {
        // A sample holds the whole-metre height of its cell's centre, while the point may lie up
        // to half a cell away. On the slope that is about 0.9 m, to which the truncation to whole
        // metres adds, hence the 2 m.
        QVERIFY(qAbs(p.coord.altitude() - distance - tile.heightAt(height, p.coord)) <= 2.0);
    }
    QCOMPARE(item->minAMSLAltitude(), std::min_element(path.cbegin(), path.cend(), [](const Point& a, const Point& b) {
        return a.coord.altitude() < b.coord.altitude();
    })->coord.altitude());
}

void tst_TransectTerrainFollowing::calculatedMissionItems()
{
    const Tile tile([](double north, double) { return 300 + int(north / 5); });
    QVERIFY(tile.seeded);
    auto item = _calculatedItem({ line(tile, 200, { 100, 300 }), line(tile, 300, { 300, 100 }) });
    item->cameraCalc()->adjustedFootprintFrontal()->setRawValue(40.0);
    item->cameraTriggerInTurnAround()->setRawValue(false);
    QTRY_COMPARE(item->readyForSaveState(), VisualMissionItem::ReadyForSave);

    QObject parent;
    QList<MissionItem*> items;
    item->appendMissionItems(items, &parent);
    // The item starts at sequence number 1, so n mission items end at number n.
    QCOMPARE(item->lastSequenceNumber(), 1 + int(items.count()) - 1);
    const QList<Point>& path = item->flightPathCoordInfo();
    QList<double> altitudes;
    for (const MissionItem* missionItem : std::as_const(items)) {
        // Command 16 is the MAVLink waypoint and frame 0 the global one, with param7 as altitude
        // above sea level. Other commands are passed over, which leaves one altitude for each
        // point of the path, in order.
        if (missionItem->command() == 16) {
            QCOMPARE(missionItem->frame(), 0);
            altitudes << missionItem->param7();
        }
    }
    QCOMPARE(altitudes.count(), path.count());
    for (int i = 0; i < path.count(); i++) {
        QCOMPARE(altitudes.at(i), path.at(i).coord.altitude());
    }
    QCOMPARE(item->amslEntryAlt(), path.first().coord.altitude());
    QCOMPARE(item->amslExitAlt(), path.last().coord.altitude());
    QVERIFY(item->maxAMSLAltitude() > item->minAMSLAltitude());
}

void tst_TransectTerrainFollowing::pendingHeightsGiveNoItems()
{
    const Tile tile([](double, double) { return 300; });
    QVERIFY(tile.seeded);
    // A delay of a minute keeps the heights from arriving while the test runs.
    auto item = _calculatedItem({ line(tile, 200, { 100, 300 }), line(tile, 300, { 300, 100 }) }, 60000);
    QCOMPARE(item->readyForSaveState(), VisualMissionItem::NotReadyForSaveTerrain);
    QObject parent;
    QList<MissionItem*> items;
    item->appendMissionItems(items, &parent);
    QVERIFY(items.isEmpty());
    // No items yet, but a range that does not end before it starts: the item keeps its one number.
    QCOMPARE(item->sequenceNumber(), 1);
    QCOMPARE(item->lastSequenceNumber(), item->sequenceNumber());
    // NaN stands for an altitude that is not known yet; a number here would pass for a real
    // height.
    QVERIFY(qIsNaN(item->minAMSLAltitude()));
    QVERIFY(qIsNaN(item->amslEntryAlt()));
}

void tst_TransectTerrainFollowing::rateLimits_data()
{
    QTest::addColumn<int>("step"); // m, at 500 m north; negative steps down
    QTest::addColumn<double>("leg"); // m, from 490 m north
    QTest::addColumn<double>("climb");
    QTest::addColumn<double>("descent");
    QTest::addColumn<double>("firstRaise");
    QTest::addColumn<double>("lastRaise");
    // The expected raises follow from 5 m/s. 25 m take 5 s, so 10 of the 20 m can be climbed and
    // the start rises by 10 m. 24.04 m take 4.808 s, a rate of 2.08 m/s that stays within the
    // slack of 0.1. 23.5 m take 4.7 s, a rate of 2.13 m/s, so the start rises by 10 - 9.4 = 0.6 m.
    QTest::newRow("climb 2, 20 m over 25 m") << 20 << 25.0 << 2.0 << 0.0 << 10.0 << 0.0;
    QTest::newRow("climb 2, 10 m over 24.04 m") << 10 << 24.04 << 2.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("climb 2, 10 m over 23.5 m") << 10 << 23.5 << 2.0 << 0.0 << 0.6 << 0.0;
    QTest::newRow("descent 2, 20 m down over 25 m") << -20 << 25.0 << 0.0 << 2.0 << 0.0 << 10.0;
    // Only the limit of the leg's own direction applies, so a steep climb stays as it is while the
    // climb limit is 0.
    QTest::newRow("descent only, climbing") << 20 << 25.0 << 0.0 << 2.0 << 0.0 << 0.0;
    QTest::newRow("both 0") << 20 << 25.0 << 0.0 << 0.0 << 0.0 << 0.0;
}

void tst_TransectTerrainFollowing::rateLimits()
{
    QFETCH(int, step);
    QFETCH(double, leg);
    QFETCH(double, climb);
    QFETCH(double, descent);
    QFETCH(double, firstRaise);
    QFETCH(double, lastRaise);
    const Tile tile([step](double north, double) { return north < 500 ? 300 : 300 + step; });
    QVERIFY(tile.seeded);
    // The leg starts 10 m before the step and ends at least 13 m past it, both more than a cell
    // away, so neither end reads a height from the wrong side.
    auto item = _calculatedItem({ line(tile, 200, { 490, 490 + leg }) });
    item->terrainAdjustMaxClimbRate()->setRawValue(climb);
    item->terrainAdjustMaxDescentRate()->setRawValue(descent);
    QTRY_COMPARE(item->readyForSaveState(), VisualMissionItem::ReadyForSave);
    const QList<Point>& path = item->flightPathCoordInfo();
    // With nothing inserted, the two raises can be read straight off the ends of the path.
    QCOMPARE(path.count(), 2);
    QVERIFY(qAbs(path.first().coord.altitude() - (300 + distance + firstRaise)) < 0.01);
    QVERIFY(qAbs(path.last().coord.altitude() - (300 + step + distance + lastRaise)) < 0.01);
}

void tst_TransectTerrainFollowing::speedChangeRebuildsRateLimitedPath()
{
    const Tile tile([](double north, double) { return north < 500 ? 300 : 320; });
    QVERIFY(tile.seeded);
    auto item = _calculatedItem({ line(tile, 200, { 490, 515 }) });
    item->terrainAdjustMaxClimbRate()->setRawValue(2.0);
    QTRY_COMPARE(item->readyForSaveState(), VisualMissionItem::ReadyForSave);
    // The end flies at 370 m. At 5 m/s the 25 m take 5 s, which allows 10 m of climb and puts the
    // start at 360 m.
    QVERIFY(qAbs(item->flightPathCoordInfo().first().coord.altitude() - 360.0) < 0.01);

    // At 10 m/s the 25 m take 2.5 s: 5 m of climb allowed, so the start rises by 15 m.
    MissionFlightStatus status;
    status.vehicleSpeed = 10.0;
    item->setMissionFlightStatus(status);
    QTRY_COMPARE(item->readyForSaveState(), VisualMissionItem::ReadyForSave);
    // A rebuild may leave the path empty for a while, and first() needs a point.
    QTRY_VERIFY(!item->flightPathCoordInfo().isEmpty());
    QVERIFY(qAbs(item->flightPathCoordInfo().first().coord.altitude() - 365.0) < 0.01);
}

void tst_TransectTerrainFollowing::rateLimitsMatchRepeatedPasses_data()
{
    QTest::addColumn<QList<int>>("cells"); // terrain height of each 5.56 m row, north from the tile's edge
    QTest::addColumn<QList<double>>("norths"); // the transect's points
    QTest::addColumn<double>("climb");
    QTest::addColumn<double>("descent");

    // The fixed seed gives the same profile in each run; the heights lie between 300 and 419 m.
    QRandomGenerator random(4242);
    QList<int> randomCells;
    for (int i = 0; i < gridSize; i++) {
        randomCells << 300 + int(random.bounded(120));
    }
    QTest::newRow("random profile") << randomCells << QList<double> { 50, 250, 450, 650, 850, 1050 } << 2.0 << 3.0;
    // A gentle climb over a long leg, then a wall: raising the foot of the wall makes the long leg
    // too steep in turn, which a single pass over the legs in order would leave so.
    QList<int> wallCells;
    for (int i = 0; i < gridSize; i++) {
        wallCells << (i < 36 ? 300 : 340);
    }
    // The wall stands at 36 rows of 5.56 m, about 200 m north. The last 25 m take 5 s at 5 m/s and
    // allow 1 m of climb, so the foot at 180 m rises from 350 to 389 m. The 130 m before it take
    // 26 s and allow 5.2 m, so the start has to rise as well, to 383.8 m.
    QTest::newRow("long leg then a short steep one") << wallCells << QList<double> { 50, 180, 205 } << 0.2 << 0.0;
}

void tst_TransectTerrainFollowing::rateLimitsMatchRepeatedPasses()
{
    QFETCH(QList<int>, cells);
    QFETCH(QList<double>, norths);
    QFETCH(double, climb);
    QFETCH(double, descent);

    // The bounds keep the index inside the list for a distance at the very edge of the tile.
    const Tile tile([&cells](double north, double) { return cells.at(qBound(0, int(north / 5.56), gridSize - 1)); });
    QVERIFY(tile.seeded);
    auto item = _calculatedItem({ line(tile, 200, norths) });
    item->terrainAdjustMaxClimbRate()->setRawValue(climb);
    item->terrainAdjustMaxDescentRate()->setRawValue(descent);
    QTRY_COMPARE(item->readyForSaveState(), VisualMissionItem::ReadyForSave);

    // The path before the limits, from the heights the item was given.
    const QList<TerrainPathQuery::PathHeightInfo_t>& legs = item->pathHeightInfo();
    // With one transect, leg j runs from its point j to point j + 1, and no leg between transects
    // shifts the index.
    const Transect& transect = item->transects().first();
    QList<Point> reference;
    for (int j = 0; j + 1 < transect.count(); j++) {
        const QList<double>& heights = legs.at(j).heights;
        const QGeoCoordinate from = transect.at(j).coord;
        const QGeoCoordinate to = transect.at(j + 1).coord;
        // The end of each leg is the start of the next, so a start is added for the first leg
        // only.
        if (j == 0) {
            reference.append(point(QGeoCoordinate(from.latitude(), from.longitude(), heights.first() + distance),
                transect.at(j).pointKind));
        }
        // The heights are evenly spaced with both ends included: of five heights over 200 m,
        // number 1 lies at 50 m.
        for (int m = 1; m + 1 < heights.count(); m++) {
            QGeoCoordinate inserted
                = from.atDistanceAndAzimuth(from.distanceTo(to) * m / (heights.count() - 1), from.azimuthTo(to));
            inserted.setAltitude(heights.at(m) + distance);
            reference.append(point(inserted, TransectStyleComplexItem::TransectPointTerrainInserted));
        }
        reference.append(point(
            QGeoCoordinate(to.latitude(), to.longitude(), heights.last() + distance), transect.at(j + 1).pointKind));
    }
    repeatedPasses(reference, climb, descent, item->vehicleSpeed());
    // The limits work on all samples, and only then are the inserted points left out whose
    // altitude equals that of the last kept one. Left out earlier, they would be missing from the
    // limited path: level samples before a wall get different altitudes once the climb is spread
    // over them.
    QList<Point> kept { reference.first() };
    for (int i = 1; i < reference.count(); i++) {
        if (reference.at(i).pointKind != TransectStyleComplexItem::TransectPointTerrainInserted
            || reference.at(i).coord.altitude() != kept.last().coord.altitude()) {
            kept.append(reference.at(i));
        }
    }

    const QList<Point>& path = item->flightPathCoordInfo();
    QCOMPARE(path.count(), kept.count());
    for (int i = 0; i < path.count(); i++) {
        QVERIFY2(
            qAbs(path.at(i).coord.altitude() - kept.at(i).coord.altitude()) < 1e-6, qPrintable(QString::number(i)));
    }
    QVERIFY(path.count() >= norths.count());
    // Every leg within the limits, as far as the slack allows.
    for (int i = 0; i + 1 < path.count(); i++) {
        const double seconds = path.at(i).coord.distanceTo(path.at(i + 1).coord) / item->vehicleSpeed();
        const double rate = (path.at(i + 1).coord.altitude() - path.at(i).coord.altitude()) / seconds;
        // Both rows set a climb limit, so this holds without a condition, unlike the descent
        // limit, which is 0 in the second row. The 1e-9 covers rounding on top of the slack.
        QVERIFY2(rate - climb <= 0.1 + 1e-9, qPrintable(QString::number(i)));
        if (descent > 0) {
            QVERIFY2(rate + descent >= -0.1 - 1e-9, qPrintable(QString::number(i)));
        }
    }
}

void tst_TransectTerrainFollowing::answerThatNoLongerFitsIsDropped_data()
{
    QTest::addColumn<int>("legs");
    QTest::addColumn<int>("heightsPerLeg");
    QTest::newRow("one leg fewer") << 2 << 5;
    QTest::newRow("one leg more") << 4 << 5;
    // The number of legs is right here, but a leg needs a height at each of its two ends.
    QTest::newRow("a leg of one height") << 3 << 1;
}

void tst_TransectTerrainFollowing::answerThatNoLongerFitsIsDropped()
{
    QFETCH(int, legs);
    QFETCH(int, heightsPerLeg);
    const Tile tile([](double, double) { return 300; });
    QVERIFY(tile.seeded);
    // Three legs: two transects of two points and the leg between them.
    auto item = _calculatedItem({ line(tile, 200, { 100, 300 }), line(tile, 300, { 300, 100 }) }, 60000);
    QList<TerrainPathQuery::PathHeightInfo_t> answer;
    for (int i = 0; i < legs; i++) {
        TerrainPathQuery::PathHeightInfo_t leg;
        leg.heights = QList<double>(heightsPerLeg, 300.0);
        answer.append(leg);
    }
    // Needed because init() turns warnings into failures. It also makes the test fail if the
    // warning does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("path heights do not match the transects")));
    // Hands the made-up answer to the item's own slot, by name and at once. The minute of delay
    // keeps a real answer from getting in between.
    QVERIFY(QMetaObject::invokeMethod(item.get(), "_polyPathTerrainData", Qt::DirectConnection, Q_ARG(bool, true),
        Q_ARG(QList<TerrainPathQuery::PathHeightInfo_t>, answer)));
    QVERIFY(item->flightPathCoordInfo().isEmpty());
    QCOMPARE(item->readyForSaveState(), VisualMissionItem::NotReadyForSaveTerrain);
}

void tst_TransectTerrainFollowing::terrainFrameRangeAboveSeaLevel()
{
    const Tile tile([](double north, double) { return north < 500 ? 300 : 340; });
    QVERIFY(tile.seeded);
    // Set before the item is built, so the item starts out in this mode.
    _context->globalAltitudeMode = PlanAltitudeMode::TerrainFrame;
    auto item = _calculatedItem({ line(tile, 200, { 100, 400 }), line(tile, 300, { 900, 600 }) });
    // The path flies at once; the terrain gives its altitudes above sea level.
    QCOMPARE(item->readyForSaveState(), VisualMissionItem::ReadyForSave);
    // The transects' four points and nothing else: in this frame no points are inserted for the
    // terrain.
    QCOMPARE(item->flightPathCoordInfo().count(), 4);
    // The first transect lies wholly before the step and the second wholly behind it, which gives
    // 300 + 50 and 340 + 50 m.
    QTRY_COMPARE(item->minAMSLAltitude(), 350.0);
    QCOMPARE(item->maxAMSLAltitude(), 390.0);
    QCOMPARE(item->amslEntryAlt(), 350.0);
    QCOMPARE(item->amslExitAlt(), 390.0);
    QObject parent;
    QList<MissionItem*> items;
    item->appendMissionItems(items, &parent);
    // Frame 10 is MAVLink's altitude above terrain, so the item carries the plain 50 m and not the
    // altitude above sea level.
    QCOMPARE(items.first()->frame(), 10);
    QCOMPARE(items.first()->param7(), distance);
    QCOMPARE(item->lastSequenceNumber(), int(items.count()));
}

void tst_TransectTerrainFollowing::loadedTerrainFrameAltitudes()
{
    const Tile tile([](double, double) { return 300; });
    QVERIFY(tile.seeded);
    const QGeoCoordinate start = tile.at(100, 200);
    const QGeoCoordinate end = tile.at(900, 200);
    // The recorder's heights differ from the tile's 300 m on purpose: 400 m within a metre of the
    // start and 420 m elsewhere. With 45 m on top, 445 and 465 m show that each waypoint got its
    // own height.
    _recorder->heights
        = [start](const QGeoCoordinate& coordinate) { return coordinate.distanceTo(start) < 1 ? 400.0 : 420.0; };
    QJsonObject first;
    MissionItem(0, 16, 10, 0, 0, 0, qQNaN(), start.latitude(), start.longitude(), 45, true, false).save(first);
    QJsonObject trigger;
    // Command 206 sets the camera trigger distance, here 25 m like the frontal footprint below. It
    // has no position, so only the two waypoints are left to ask heights for.
    MissionItem(0, 206, 2, 25, 0, 1, 0, 0, 0, 0, true, false).save(trigger);
    QJsonObject last;
    MissionItem(0, 16, 10, 0, 0, 0, qQNaN(), end.latitude(), end.longitude(), 45, true, false).save(last);
    const QJsonObject camera {
        { "version", 2 },
        { "CameraName", "Manual (no camera specs)" },
        { "AdjustedFootprintSide", 20.0 },
        { "AdjustedFootprintFrontal", 25.0 },
        { "DistanceToSurface", 45.0 },
        { "DistanceMode", 4 },
    };
    const QJsonObject inner {
        { "version", 2 },
        { "TurnAroundDistance", 0.0 },
        { "CameraTriggerInTurnAround", false },
        { "HoverAndCapture", false },
        { "Refly90Degrees", false },
        { "CameraShots", 4 },
        { "CameraCalc", camera },
        { "VisualTransectPoints",
            QJsonArray {
                QJsonArray { start.latitude(), start.longitude() }, QJsonArray { end.latitude(), end.longitude() } } },
        { "Items", QJsonArray { first, trigger, last } },
    };
    auto item = std::make_unique<TestTransectItem>(_context.get(), group);
    QString errorString;
    QVERIFY2(
        item->load(QJsonObject { { "TransectStyleComplexItem", inner } }, 1, errorString), qPrintable(errorString));
    // One question for the heights under the two waypoints; entry and exit then stand on them.
    QTRY_COMPARE(item->amslEntryAlt(), 445.0);
    QCOMPARE(_recorder->coordinateCount(), 2);
    QCOMPARE(item->amslExitAlt(), 465.0);
    QCOMPARE(item->minAMSLAltitude(), 445.0);
    QCOMPARE(item->maxAMSLAltitude(), 465.0);
    QCOMPARE(item->flightPathCoordInfo().count(), 2);
}

void tst_TransectTerrainFollowing::segmentsOfTheRelativePath()
{
    const Tile tile([](double, double) { return 300; });
    QVERIFY(tile.seeded);
    _context->globalAltitudeMode = PlanAltitudeMode::Relative;
    // The home altitude of 280 m is the base of the relative heights: 280 + 50 gives the 330 m
    // checked below, 30 m clear of the terrain.
    _context->setPlannedHomePosition(QGeoCoordinate(tile.at(0, 0).latitude(), tile.at(0, 0).longitude(), 280.0));
    auto item = _calculatedItem({ line(tile, 200, { 100, 400 }), line(tile, 300, { 400, 100 }) });
    // Drawn from the event loop, once for the burst.
    QTRY_COMPARE(item->flightPathSegments()->count(), 3);
    auto* const segment = item->flightPathSegments()->objectAt<FlightPathSegment*>(0);
    QCOMPARE(segment->coord1AMSLAlt(), 330.0);
    QCOMPARE(segment->segmentType(), FlightPathSegment::SegmentTypeGeneric);
    QTRY_VERIFY(!segment->amslTerrainHeights().isEmpty());
    QVERIFY(!item->terrainCollision());
}

void tst_TransectTerrainFollowing::collidingSegmentsMarkTheArea()
{
    const Tile tile([](double north, double) { return north < 500 ? 300 : 400; });
    QVERIFY(tile.seeded);
    _context->globalAltitudeMode = PlanAltitudeMode::Absolute;
    auto item = _calculatedItem({ line(tile, 200, { 100, 400 }), line(tile, 300, { 700, 600 }) });
    // Absolute altitudes do not follow the terrain, so 350 m clears the 300 m south of the step
    // but not the 400 m north of it.
    item->cameraCalc()->distanceToSurface()->setRawValue(350.0);
    // The second transect runs at 350 m over terrain of 400 m.
    QTRY_VERIFY(item->terrainCollision());
    QVERIFY(item->surveyAreaPolygon()->showAltColor());
    // Rebuilt above the terrain, the marks go.
    item->cameraCalc()->distanceToSurface()->setRawValue(450.0);
    QTRY_VERIFY(!item->surveyAreaPolygon()->showAltColor());
    QTRY_COMPARE(item->flightPathSegments()->count(), 3);
    // Gives terrain answers for the new segments time to come in, so that a late collision would
    // still be seen by the check below.
    QTest::qWait(50);
    QVERIFY(!item->terrainCollision());
}

// Runs on a QCoreApplication without a GUI, which still provides the event loop that the delays
// and answers rely on.
QTEST_GUILESS_MAIN(tst_TransectTerrainFollowing)
#include "tst_TransectTerrainFollowing.moc"
