// Flight-path segments over the real terrain queries, the terrain service played by the tests'
// responder with heights of the test's choosing: the collision rule per segment type, the debounce of
// moves, altitude changes without new questions, legs of no length, and answers that arrive after
// the leg moved or the segment went.
#include "FlightPathSegment.h"
#include "TerrainTestFixture.h"

#include <QtTest/QtTest>

using namespace TerrainTest;

namespace {

// Matches a sphere of about 6371 km radius, the one QGeoCoordinate measures on, so offsets given
// in metres here agree with the distances the segments report.
constexpr double metresPerDegreeLatitude = 111195.0;
// Every leg runs north along this one column, so the row alone decides which height lies under a
// point.
constexpr int column = 5;

// Tiles count north from the south pole and rows count north from the tile's southern edge, both
// in degrees.
double rowEdgeLatitude(int y, int row)
{
    return y * tileSize - 90.0 + row * cellSize;
}

// The half cell puts the point in the middle of the column, so rounding cannot push it into a
// neighbouring one.
double columnLongitude(int x)
{
    return x * tileSize - 180.0 + (column + 0.5) * cellSize;
}

// A point `metres` north of the southern edge of a row of the test tile.
QGeoCoordinate north(int y, int row, double metres)
{
    // Negative metres reach into the row below: north(y, 1, -5) lies 5 m inside row 0.
    return QGeoCoordinate(rowEdgeLatitude(y, row) + metres / metresPerDegreeLatitude, columnLongitude(firstTileX));
}

enum class Profile {
    HighStart, // row 0 at 105 m, the rest 100 m
    HighEnd, // row 3 at 110 m, the rest 100 m
    Flat100,
    Flat101,
};

int profileHeight(Profile profile, int row)
{
    switch (profile) {
    case Profile::HighStart:
        return row == 0 ? 105 : 100;
    case Profile::HighEnd:
        return row == 3 ? 110 : 100;
    case Profile::Flat100:
        return 100;
    case Profile::Flat101:
        return 101;
    }
    // Reached only by a value outside the enum, since each profile returns from the switch.
    return 0;
}

// Heights already cleared when the segment announces them: one per question sent.
int questionsSent(const QList<QVariantList>& announced)
{
    return int(std::count_if(
        announced.cbegin(), announced.cend(), [](const QVariantList& heights) { return heights.isEmpty(); }));
}

} // namespace

// QTest columns travel through QVariant, which needs these types registered. The macro specialises
// a template, so it stands at global scope and not inside the unnamed namespace.
Q_DECLARE_METATYPE(Profile)
Q_DECLARE_METATYPE(FlightPathSegment::SegmentType)

class tst_FlightPathSegment : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void collisionBySegmentType_data();
    void collisionBySegmentType();
    void noQueryFlagNeverCollides();
    void invalidCoordinateAsksNothing();
    void legOfNoLengthNeverCollides();
    void burstOfMovesAsksOnce();
    void altitudeChangeRetestsWithoutQuestion();
    void answerForOldLegIsDropped();
    void answerAfterDeletionIsHarmless();

private:
    // A fresh tile row whose heights follow the profile.
    int _tileRow(Profile profile);
    // Segments get _parent as their parent, so a test does not delete them itself; queryTerrain
    // false makes a segment that never asks for heights.
    FlightPathSegment* _segment(FlightPathSegment::SegmentType type, const QGeoCoordinate& from, double fromAlt,
        const QGeoCoordinate& to, double toAlt, bool queryTerrain = true);
    // Records every announcement of the heights.
    void _record(FlightPathSegment* segment, QList<QVariantList>& announced);

    std::unique_ptr<TerrainServer> _server;
    // Keyed by tile row and never cleared, because each test takes a fresh row and earlier entries
    // are not looked up again.
    QMap<int, Profile> _profiles;
    QObject _parent;
};

void tst_FlightPathSegment::initTestCase()
{
    initProcess(QStringLiteral("TalvenkoFlightPathSegmentTest"));
}

void tst_FlightPathSegment::init()
{
    // The pattern matches any warning that has text, so a stray Qt or application warning fails
    // the test. The setting holds for one test function only, hence its place in init().
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    // The old server goes before the new one is built; with the assignment alone both would exist
    // for a moment.
    _server.reset();
    _server = std::make_unique<TerrainServer>();
    // The profile is looked up when a question arrives, so a row registered after init() still
    // counts. Rows without a profile fall back to the fixture's own heights.
    _server->heights = [this](int x, int y, int row, int column) {
        return _profiles.contains(y) ? profileHeight(_profiles.value(y), row) : heightAt(x, y, row, column);
    };
}

int tst_FlightPathSegment::_tileRow(Profile profile)
{
    // A row not used before keeps heights already in memory from answering, which would upset the
    // request counts.
    const int y = freshTileRow();
    _profiles.insert(y, profile);
    return y;
}

FlightPathSegment* tst_FlightPathSegment::_segment(FlightPathSegment::SegmentType type, const QGeoCoordinate& from,
    double fromAlt, const QGeoCoordinate& to, double toAlt, bool queryTerrain)
{
    return new FlightPathSegment(type, from, fromAlt, to, toAlt, queryTerrain, &_parent);
}

void tst_FlightPathSegment::_record(FlightPathSegment* segment, QList<QVariantList>& announced)
{
    // The heights are read while the signal is being delivered, so each entry shows the state at
    // that moment: empty for a clearing, filled for an answer.
    connect(segment, &FlightPathSegment::amslTerrainHeightsChanged, this,
        [segment, &announced] { announced.append(segment->amslTerrainHeights()); });
}

void tst_FlightPathSegment::collisionBySegmentType_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<FlightPathSegment::SegmentType>("type");
    // Metres north of the edge of rows 0 and 3.
    QTest::addColumn<double>("startNorthOfRow1");
    // Both offsets go to north(): the start is measured from the edge of row 1, the end from the
    // edge of row 3.
    QTest::addColumn<double>("endNorthOfRow3");
    QTest::addColumn<double>("fromAlt");
    QTest::addColumn<double>("toAlt");
    QTest::addColumn<bool>("collides");

    // The leg starts 5 m before the end of a cell 5 m above its first altitude.
    QTest::newRow("takeoff ignores its first 10 m")
        << Profile::HighStart << FlightPathSegment::SegmentTypeTakeoff << -5.0 << 55.0 << 100.0 << 150.0 << false;
    // Same leg and ground as the row before, so only the type differs: at the start 105 m of
    // terrain stands over a line at 100 m.
    QTest::newRow("generic leg checks its start")
        << Profile::HighStart << FlightPathSegment::SegmentTypeGeneric << -5.0 << 55.0 << 100.0 << 150.0 << true;
    // The leg ends 5 m into a cell 10 m above its last altitude.
    QTest::newRow("landing ignores its last 10 m")
        << Profile::HighEnd << FlightPathSegment::SegmentTypeLand << -50.0 << 5.0 << 100.0 << 100.0 << false;
    // The type alone turns the landing case round: at the end 110 m of terrain meets a line at 100
    // m.
    QTest::newRow("generic leg checks its end")
        << Profile::HighEnd << FlightPathSegment::SegmentTypeGeneric << -50.0 << 5.0 << 100.0 << 100.0 << true;
    // Equal heights, 100 m on 100 m, do not collide; the terrain must be strictly higher than the
    // line.
    QTest::newRow("terrain on the line is clear")
        << Profile::Flat100 << FlightPathSegment::SegmentTypeGeneric << -50.0 << 5.0 << 100.0 << 100.0 << false;
    QTest::newRow("terrain a metre above the line")
        << Profile::Flat101 << FlightPathSegment::SegmentTypeGeneric << -50.0 << 5.0 << 100.0 << 100.0 << true;
    // The same ground and altitudes collide for the generic leg above, so the false here comes
    // from the type.
    QTest::newRow("terrain-frame legs never collide")
        << Profile::Flat101 << FlightPathSegment::SegmentTypeTerrainFrame << -50.0 << 5.0 << 100.0 << 100.0 << false;
}

void tst_FlightPathSegment::collisionBySegmentType()
{
    QFETCH(Profile, profile);
    QFETCH(FlightPathSegment::SegmentType, type);
    QFETCH(double, startNorthOfRow1);
    QFETCH(double, endNorthOfRow3);
    QFETCH(double, fromAlt);
    QFETCH(double, toAlt);
    QFETCH(bool, collides);

    const int y = _tileRow(profile);
    FlightPathSegment* const segment
        = _segment(type, north(y, 1, startNorthOfRow1), fromAlt, north(y, 3, endNorthOfRow3), toAlt);
    // Heights arrive asynchronously, and the collision result means nothing until they are in.
    QTRY_VERIFY(!segment->amslTerrainHeights().isEmpty());
    QCOMPARE(segment->terrainCollision(), collides);
    QVERIFY(segment->distanceBetween() > 0 && segment->distanceBetween() <= 30);
    // The first height belongs to the start of the leg, so for HighStart, starting 5 m south of
    // row 1, it is 105.
    QCOMPARE(segment->amslTerrainHeights().first().toDouble(), double(profileHeight(profile, 0)));
}

void tst_FlightPathSegment::noQueryFlagNeverCollides()
{
    const int y = _tileRow(Profile::Flat101);
    FlightPathSegment* const segment
        = _segment(FlightPathSegment::SegmentTypeGeneric, north(y, 1, 0), 50, north(y, 3, 0), 50, false);
    // A move would make an asking segment put a new question; this one must stay silent.
    segment->setCoordinate2(north(y, 4, 0));
    // A segment that asks, over the same tile: once it has its heights the tile is in memory.
    FlightPathSegment* const asking
        = _segment(FlightPathSegment::SegmentTypeGeneric, north(y, 1, 0), 50, north(y, 3, 0), 50);
    // Waiting for 101 m of ground to hit a line at 50 m also gives the silent segment time to show
    // a wrong answer.
    QTRY_VERIFY(asking->terrainCollision());
    QVERIFY(segment->amslTerrainHeights().isEmpty());
    QVERIFY(!segment->terrainCollision());
    // The single request belongs to the asking segment.
    QCOMPARE(_server->carpetRequests(), 1);
}

void tst_FlightPathSegment::invalidCoordinateAsksNothing()
{
    FlightPathSegment* const segment = _segment(
        FlightPathSegment::SegmentTypeGeneric, QGeoCoordinate(), 50, north(_tileRow(Profile::Flat100), 1, 0), 50);
    // A default-constructed coordinate is invalid, and the length then reads 0 and not NaN.
    QCOMPARE(segment->totalDistance(), 0.0);
    QVERIFY(segment->amslTerrainHeights().isEmpty());
    QCOMPARE(_server->carpetRequests(), 0);
}

void tst_FlightPathSegment::legOfNoLengthNeverCollides()
{
    const int y = _tileRow(Profile::Flat101);
    // Both altitudes lie under the 101 m ground, so only the missing length explains the false.
    // The second leg rises 30 m over no distance, where a slope per metre would divide by zero.
    for (double toAlt : { 50.0, 80.0 }) {
        FlightPathSegment* const segment
            = _segment(FlightPathSegment::SegmentTypeGeneric, north(y, 1, 20), 50, north(y, 1, 20), toAlt);
        QTRY_VERIFY(!segment->amslTerrainHeights().isEmpty());
        QCOMPARE(segment->totalDistance(), 0.0);
        QVERIFY(!segment->terrainCollision());
    }
}

void tst_FlightPathSegment::burstOfMovesAsksOnce()
{
    const int y = _tileRow(Profile::Flat100);
    QList<QVariantList> announced;
    FlightPathSegment* const segment
        = _segment(FlightPathSegment::SegmentTypeGeneric, north(y, 1, 0), 150, north(y, 5, 0), 150);
    QTRY_VERIFY(!segment->amslTerrainHeights().isEmpty());
    // Recording starts after the first answer, so the list holds only what the burst causes.
    _record(segment, announced);
    QSignalSpy distanceSpy(segment, &FlightPathSegment::totalDistanceChanged);
    QElapsedTimer clock;
    clock.start();
    // The loop never returns to the event loop, so no timer can fire between the moves; the
    // distance must therefore follow each move at once, without waiting for terrain.
    for (int metres : { 10, 20, 30 }) {
        segment->setCoordinate1(north(y, 1, metres));
        QCOMPARE(segment->totalDistance(), segment->coordinate1().distanceTo(segment->coordinate2()));
    }
    QCOMPARE(distanceSpy.count(), 3);
    // One cleared list and one filled list are expected for three moves.
    QTRY_COMPARE(announced.count(), 2);
    QVERIFY(clock.elapsed() >= FlightPathSegment::terrainQueryDelayMs);
    QCOMPARE(questionsSent(announced), 1);
    QVERIFY(!announced.last().isEmpty());
}

void tst_FlightPathSegment::altitudeChangeRetestsWithoutQuestion()
{
    const int y = _tileRow(Profile::Flat100);
    QList<QVariantList> announced;
    FlightPathSegment* const segment
        = _segment(FlightPathSegment::SegmentTypeGeneric, north(y, 1, 0), 110, north(y, 4, 0), 110);
    QTRY_VERIFY(!segment->amslTerrainHeights().isEmpty());
    QVERIFY(!segment->terrainCollision());
    _record(segment, announced);
    QSignalSpy collisionSpy(segment, &FlightPathSegment::terrainCollisionChanged);
    // The line now falls from 110 to 90 m and dips under the 100 m ground past its middle. The
    // checks follow without an event loop, so the retest must happen inside the setter.
    segment->setCoord2AMSLAlt(90);
    QCOMPARE(collisionSpy.count(), 1);
    QVERIFY(segment->terrainCollision());
    // With its end at 101 m the lowest point of the line is again above the ground.
    segment->setCoord2AMSLAlt(101);
    QVERIFY(!segment->terrainCollision());
    QCOMPARE(collisionSpy.count(), 2);
    QVERIFY(announced.isEmpty());
}

void tst_FlightPathSegment::answerForOldLegIsDropped()
{
    const int y = _tileRow(Profile::HighStart);
    _server->server.setHolding(true);
    QList<QVariantList> announced;
    // Held answers keep the first question open. At 102 m this leg would collide with the 105 m of
    // row 0, but not with the 100 m beyond it.
    FlightPathSegment* const segment
        = _segment(FlightPathSegment::SegmentTypeGeneric, north(y, 0, 20), 102, north(y, 3, 0), 102);
    _record(segment, announced);
    QTRY_COMPARE(_server->carpetRequests(), 1);
    // The old leg starts over the high cell; the new one does not.
    segment->setCoordinate1(north(y, 1, 20));
    // Released right after the move, before events run, so the old answer comes in when the leg is
    // already a different one.
    _server->server.releaseHeld();
    QTRY_COMPARE(announced.count(), 2);
    QCOMPARE(questionsSent(announced), 1);
    QVERIFY(announced.first().isEmpty());
    // Row 1 gives 100; a first height of 105 would mean the old leg's answer had been used.
    QCOMPARE(announced.last().first().toDouble(), 100.0);
    QVERIFY(!segment->terrainCollision());
}

void tst_FlightPathSegment::answerAfterDeletionIsHarmless()
{
    const int y = _tileRow(Profile::Flat100);
    _server->server.setHolding(true);
    QPointer<FlightPathSegment> segment
        = _segment(FlightPathSegment::SegmentTypeGeneric, north(y, 1, 0), 150, north(y, 3, 0), 150);
    // The question must be out before the deletion, or no answer would be on its way to a segment
    // that is gone.
    QTRY_COMPARE(_server->carpetRequests(), 1);
    delete segment.data();
    QList<QVariantList> announced;
    // A later segment on the same tile gets its answer once the tile is in.
    FlightPathSegment* const next
        = _segment(FlightPathSegment::SegmentTypeGeneric, north(y, 2, 0), 150, north(y, 3, 0), 150);
    _record(next, announced);
    _server->server.releaseHeld();
    // This answer proves that the held tile was delivered and handled after the deletion, which is
    // the moment under test.
    QTRY_COMPARE(announced.count(), 1);
    QVERIFY(segment.isNull());
}

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_FlightPathSegment)
#include "tst_FlightPathSegment.moc"
