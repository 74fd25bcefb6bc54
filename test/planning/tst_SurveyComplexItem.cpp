// The grid survey's transects on the ground: spacing, clipping, direction and order checked against
// GeographicLib's plane on the survey's sphere and the WGS-84 geodesic; hover points, entry
// location, alternate transects, the cross pass, photo counts and areas that give nothing.
#include "KMLPlanDocument.h"
#include "MissionFlightStatus.h"
#include "PlanItemTestFixture.h"
#include "SurveyComplexItem.h"
#include "SurveyTestGeometry.h"

#include <QtCore/QSettings>
#include <QtTest/QtTest>

#include <limits>

using namespace PlanItemTest;
using namespace SurveyTest;

namespace {

using Points = QList<QPointF>;
using Transects = QList<QList<TransectStyleComplexItem::CoordInfo_t>>;

// Settings group that init() clears before each test. Survey parameters are remembered between
// surveys, so a value left by one test would otherwise seed the next.
const QString group = QStringLiteral("Survey");

Points rectangle(double east, double north)
{
    // Corners run counter-clockwise from the south-west one, in metres east and north. That puts
    // the origin at the south-west corner, and vertex 2 is the north-east one.
    return { { 0, 0 }, { east, 0 }, { east, north }, { 0, north } };
}

Points rotated(const Points& points, double degrees)
{
    // Turns counter-clockwise about the origin, the opposite sense to a compass angle. At 45
    // degrees the corner (200, 0) goes to about (141.4, 141.4) and (0, 200) to about (-141.4,
    // 141.4).
    const double r = qDegreesToRadians(degrees);
    Points result;
    for (const QPointF& p : points) {
        result.append(QPointF(p.x() * std::cos(r) - p.y() * std::sin(r), p.x() * std::sin(r) + p.y() * std::cos(r)));
    }
    return result;
}

// Entry and exit of each transect in the plane, in flight order.
QList<QLineF> legs(const Transects& transects, const SpherePlane& plane)
{
    QList<QLineF> result;
    for (const auto& transect : transects) {
        // Points of other kinds, such as hover triggers, are passed over. A transect without an
        // entry or exit point would keep the default (0, 0) for it.
        QPointF entry;
        QPointF exit;
        for (const auto& point : transect) {
            if (point.pointKind == TransectStyleComplexItem::TransectPointEntry) {
                entry = plane.toPlane(point.coord);
            } else if (point.pointKind == TransectStyleComplexItem::TransectPointExit) {
                exit = plane.toPlane(point.coord);
            }
        }
        result.append(QLineF(entry, exit));
    }
    return result;
}

// Degrees between the leg's compass direction and the given one, either way along the line.
double directionError(const QLineF& leg, double direction)
{
    // With dx as the first argument the result is an azimuth clockwise from north: a leg due east,
    // dx 100 and dy 0, gives 90.
    const double azimuth = qRadiansToDegrees(std::atan2(leg.dx(), leg.dy()));
    // Folding by 180 makes both flight directions equal. A leg flown at 180 against a direction of
    // 0 gives 0, and one at -179.995 leaves 179.995, which the next line turns into 0.005.
    const double difference = std::fmod(std::abs(azimuth - direction), 180.0);
    return qMin(difference, 180.0 - difference);
}

} // namespace

// Each test builds its survey through _survey() from an area given in metres, then maps the
// generated transects back into the same plane with legs(). Qt Test calls init() before every test
// function and again for every data row, so each row starts with cleared settings and a new
// context.
class tst_SurveyComplexItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void workedRectangle_data();
    void workedRectangle();
    void shapesOnTheGround_data();
    void shapesOnTheGround();
    void concaveAreaNeverCrossesTheNotch();
    void narrowSpacingGivesOneCentreLine();
    void gridAngleFolding_data();
    void gridAngleFolding();
    void hoverPointsStrictlyInside_data();
    void hoverPointsStrictlyInside();
    void entryLocationReversals();
    void alternateTransects();
    void rotateEntryPointCycles();
    void crossPassStartsNearTheFirstPassEnd();
    void cameraShots_data();
    void cameraShots();
    void badAreasGiveNothing_data();
    void badAreasGiveNothing();
    void nonFiniteAngleGivesNothing_data();
    void nonFiniteAngleGivesNothing();
    void dragRebuildsOncePerPass();
    void surveyAreaInThePlanKml();

private:
    // The area is in metres relative to origin. A test that maps results back to the plane has to
    // build its SpherePlane on the same origin.
    std::unique_ptr<SurveyComplexItem> _survey(
        const Points& area, double spacing, double angle = 0, const QGeoCoordinate& origin = QGeoCoordinate(47.2, 8.5));

    // Surveys get this as a raw pointer. They are locals of the tests, so they are gone before
    // init() replaces the context.
    std::unique_ptr<TestPlanContext> _context;
};

void tst_SurveyComplexItem::initTestCase()
{
    PlanItemTest::initProcess(QStringLiteral("TalvenkoSurveyTest"));
}

void tst_SurveyComplexItem::init()
{
    // Every warning fails but the terrain of the flight-path segments, which asks tile servers this
    // test has no network for.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!.*Network Not Available)")));
    installTerrainRecorder();
    // Cleared before a survey can be built, so that each one starts from the default settings and
    // not from what an earlier row wrote.
    QSettings().remove(group);
    _context = std::make_unique<TestPlanContext>(autopilotPX4, mavTypeQuadrotor);
}

std::unique_ptr<SurveyComplexItem> tst_SurveyComplexItem::_survey(
    const Points& area, double spacing, double angle, const QGeoCoordinate& origin)
{
    auto survey = std::make_unique<SurveyComplexItem>(_context.get(), false, QString());
    // The manual camera lets the spacing be set directly below, so it needs no sensor or overlap
    // values.
    survey->cameraCalc()->setCameraBrand(CameraCalc::canonicalManualCameraName());
    // Without a turnaround, the first and last points of a transect are its entry and exit on the
    // outline. Tests that use first() and last() or count the points depend on this.
    survey->turnAroundDistance()->setRawValue(0.0);
    survey->cameraCalc()->adjustedFootprintSide()->setRawValue(spacing);
    survey->gridAngle()->setRawValue(angle);
    const SpherePlane plane(origin);
    // The area comes last, when spacing and angle are already set. Its rebuild is deferred to the
    // event loop, so without the next line the caller would find no transects yet.
    survey->surveyAreaPolygon()->appendVertices(plane.toGeo(area));
    QCoreApplication::processEvents(); // the rebuild after an area change
    return survey;
}

void tst_SurveyComplexItem::workedRectangle_data()
{
    QTest::addColumn<double>("latitude");
    // A degree of longitude is about 111 km at the equator but about 38 km at 70 north. A grid
    // that ignored this would fail the same metre values in the later rows.
    QTest::newRow("equator") << 0.0;
    QTest::newRow("47 north") << 47.0;
    QTest::newRow("70 north") << 70.0;
}

void tst_SurveyComplexItem::workedRectangle()
{
    QFETCH(double, latitude);
    const QGeoCoordinate origin(latitude, 8.5);
    const Points area = rectangle(210, 100);
    auto survey = _survey(area, 30, 0, origin);
    const SpherePlane plane(origin);

    const QList<QLineF> transects = legs(survey->transects(), plane);
    QCOMPARE(transects.count(), 7);
    for (qsizetype i = 0; i < transects.count(); i++) {
        const QLineF& leg = transects[i];
        // Lawnmower order: even legs run from the south edge to the north edge, and odd legs come
        // back.
        const bool north = i % 2 == 0;
        QVERIFY2(std::abs(leg.p1().x() - (20 + 30 * i)) < 0.01, qPrintable(QString::number(leg.p1().x())));
        QVERIFY(std::abs(leg.p2().x() - (20 + 30 * i)) < 0.01);
        QVERIFY2(std::abs(leg.p1().y() - (north ? 0 : 100)) < 0.01, qPrintable(QString::number(leg.p1().y())));
        QVERIFY(std::abs(leg.p2().y() - (north ? 100 : 0)) < 0.01);
        QVERIFY(distanceToOutline(leg.p1(), area) < 0.01);
        QVERIFY(distanceToOutline(leg.p2(), area) < 0.01);
    }
    // The spacing on the ellipsoid, east to east between neighbouring transects.
    const Transects& raw = survey->transects();
    for (qsizetype i = 1; i < raw.count(); i++) {
        // The end of one leg and the start of the next lie on the same edge, so the distance
        // between them is the spacing itself. The tolerance is 0.5 percent, or 0.15 m, because the
        // grid is laid out on a sphere and measured here on the ellipsoid.
        const double spacing = geodesicDistance(raw[i - 1].last().coord, raw[i].first().coord);
        QVERIFY2(std::abs(spacing - 30) < 30 * 0.005, qPrintable(QString::number(spacing)));
    }
    // Seven legs of 100 m and the six 30 m moves between them: 700 + 180 = 880.
    QVERIFY2(std::abs(survey->complexDistance() - 880) < 880 * 0.005,
        qPrintable(QString::number(survey->complexDistance())));
    QVERIFY(survey->generationProblem().isEmpty());
}

void tst_SurveyComplexItem::shapesOnTheGround_data()
{
    QTest::addColumn<Points>("area");
    QTest::addColumn<double>("angle");
    // The rotated square stands on a corner, so the legs end on slanted edges and differ in
    // length.
    QTest::newRow("square rotated 45, angle 0") << rotated(rectangle(200, 200), 45) << 0.0;
    QTest::newRow("square rotated 45, angle 30") << rotated(rectangle(200, 200), 45) << 30.0;
    // The missing quarter lies to the north-east. Lines at 0 or 60 degrees that enter it do not
    // come back into the area, so each one gives a single leg.
    QTest::newRow("L shape, angle 0") << Points { { 0, 0 }, { 200, 0 }, { 200, 100 }, { 100, 100 }, { 100, 200 },
        { 0, 200 } } << 0.0;
    QTest::newRow("L shape, angle 60") << Points { { 0, 0 }, { 200, 0 }, { 200, 100 }, { 100, 100 }, { 100, 200 },
        { 0, 200 } } << 60.0;
}

void tst_SurveyComplexItem::shapesOnTheGround()
{
    QFETCH(Points, area);
    QFETCH(double, angle);
    const QGeoCoordinate origin(47.2, 8.5);
    auto survey = _survey(area, 25, angle, origin);
    const SpherePlane plane(origin);
    // Read back from the camera so that the offsets below are measured in the spacing the survey
    // really holds.
    const double spacing = survey->cameraCalc()->adjustedFootprintSide()->rawValue().toDouble();

    const QList<QLineF> transects = legs(survey->transects(), plane);
    // Also keeps the loop below from passing on an empty list, and first() from being called on
    // one.
    QVERIFY(transects.count() > 3);
    // Offsets of the legs across the grid direction: all on the grid of the spacing.
    const double r = qDegreesToRadians(angle);
    // Unit vector at right angles to the flight direction (sin r, cos r). For angle 0 it is (1,
    // 0), so the offset is simply the easting.
    const QPointF across(std::cos(r), -std::sin(r));
    const double first = QPointF::dotProduct(transects.first().p1(), across);
    for (const QLineF& leg : transects) {
        QVERIFY2(
            distanceToOutline(leg.p1(), area) < 0.01, qPrintable(QString::number(distanceToOutline(leg.p1(), area))));
        QVERIFY(distanceToOutline(leg.p2(), area) < 0.01);
        // Both ends can lie on the outline while the leg between them runs outside, so the
        // midpoint is checked as well.
        QVERIFY(insideOrOn(leg.pointAt(0.5), area));
        QVERIFY2(directionError(leg, angle) < 0.01, qPrintable(QString::number(directionError(leg, angle))));
        // Distance from the first leg counted in spacings. It has to be a whole number to within 1
        // cm, which at 25 m is 0.0004 of a spacing.
        const double offset = (QPointF::dotProduct(leg.p1(), across) - first) / spacing;
        QVERIFY2(std::abs(offset - std::round(offset)) < 0.01 / spacing, qPrintable(QString::number(offset)));
    }
}

void tst_SurveyComplexItem::concaveAreaNeverCrossesTheNotch()
{
    // A U open to the north: east-west lines in its upper half cross the notch between the arms.
    const Points area { { 0, 0 }, { 300, 0 }, { 300, 210 }, { 200, 210 }, { 200, 100 }, { 100, 100 }, { 100, 210 },
        { 0, 210 } };
    const QGeoCoordinate origin(47.2, 8.5);
    // An angle of 90 flies east-west, straight at the gap between the arms.
    auto survey = _survey(area, 30, 90, origin);
    const SpherePlane plane(origin);

    const QList<QLineF> transects = legs(survey->transects(), plane);
    int armLegs = 0;
    for (const QLineF& leg : transects) {
        // A leg bridging the notch from 0 to 300 m east would have its midpoint at 150, inside the
        // gap that runs from 100 to 200. Its quarter points, 75 and 225, would still be in the
        // arms.
        for (double t : { 0.25, 0.5, 0.75 }) {
            QVERIFY2(insideOrOn(leg.pointAt(t), area),
                qPrintable(QStringLiteral("leg %1,%2 -> %3,%4 leaves the area")
                               .arg(leg.p1().x())
                               .arg(leg.p1().y())
                               .arg(leg.p2().x())
                               .arg(leg.p2().y())));
        }
        // The base of the U ends at 100 m north, so a leg that starts above it belongs to an arm.
        armLegs += leg.p1().y() > 100 ? 1 : 0;
    }
    // Lines at 110, 140, 170 and 200 north each give two legs, one per arm.
    QCOMPARE(armLegs, 8);
    // The text does not mean that generation failed: here it is set although the transects exist.
    // Code that shows it should not take it as a sign of an empty grid.
    QVERIFY(!survey->generationProblem().isEmpty());
    // The two legs of one line follow each other: the vehicle does not go back over the notch.
    for (qsizetype i = 1; i < transects.count(); i++) {
        // Two legs at the same northing above 100 are the two parts of one line. The hop between
        // the inner edges of the arms, from 100 to 200 east, is 100 m. Starting the second leg at
        // its outer end would make it 200 m.
        if (std::abs(transects[i].p1().y() - transects[i - 1].p2().y()) < 0.01 && transects[i].p1().y() > 100) {
            QVERIFY(std::abs(transects[i].p1().x() - transects[i - 1].p2().x()) <= 100.01);
        }
    }
}

void tst_SurveyComplexItem::narrowSpacingGivesOneCentreLine()
{
    const QGeoCoordinate origin(47.2, 8.5);
    // At 0.4 m the 210 m width would take over 500 lines. The survey gives a single line through
    // the middle instead, at 210 / 2 = 105 m east.
    auto survey = _survey(rectangle(210, 100), 0.4, 0, origin);
    const QList<QLineF> transects = legs(survey->transects(), SpherePlane(origin));
    QCOMPARE(transects.count(), 1);
    QVERIFY(std::abs(transects.first().p1().x() - 105) < 0.01);
    QVERIFY(std::abs(transects.first().p2().x() - 105) < 0.01);
}

void tst_SurveyComplexItem::gridAngleFolding_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("flownAs");
    // Adding or taking away 180 keeps the line but brings the angle into -90 to 90: 100 - 180 =
    // -80, 270 - 180 = 90 and -100 + 180 = 80.
    QTest::newRow("100 as -80") << 100.0 << -80.0;
    QTest::newRow("270 as 90") << 270.0 << 90.0;
    QTest::newRow("-100 as 80") << -100.0 << 80.0;
}

void tst_SurveyComplexItem::gridAngleFolding()
{
    QFETCH(double, angle);
    QFETCH(double, flownAs);
    // Turned by 20 degrees, the area is not lined up with the grid, so a different start corner or
    // order would move the points compared below.
    const Points area = rotated(rectangle(150, 120), 20);
    auto survey = _survey(area, 20, angle);
    auto reference = _survey(area, 20, flownAs);
    const Transects& a = survey->transects();
    const Transects& b = reference->transects();
    QCOMPARE(a.count(), b.count());
    for (qsizetype i = 0; i < a.count(); i++) {
        QCOMPARE(a[i].count(), b[i].count());
        for (qsizetype j = 0; j < a[i].count(); j++) {
            // Compared index by index, so the folded angle has to give the same points in the same
            // flight order, not just the same lines.
            QVERIFY(a[i][j].coord.distanceTo(b[i][j].coord) < 0.001);
        }
    }
}

void tst_SurveyComplexItem::hoverPointsStrictlyInside_data()
{
    QTest::addColumn<double>("trigger");
    QTest::addColumn<QList<double>>("hoverAt");
    // The 100 m leg would have its fourth trigger at 100, but the exit point is already there, so
    // hover points stop at 75.
    QTest::newRow("trigger 25") << 25.0 << QList<double> { 25, 50, 75 };
    QTest::newRow("trigger 30") << 30.0 << QList<double> { 30, 60, 90 };
    // The first trigger distance falls on the exit point, which leaves nothing strictly between
    // entry and exit.
    QTest::newRow("trigger 100") << 100.0 << QList<double> {};
}

void tst_SurveyComplexItem::hoverPointsStrictlyInside()
{
    QFETCH(double, trigger);
    QFETCH(QList<double>, hoverAt);
    // The area is narrower than the spacing and so gives a single transect, 100 m long.
    auto survey = _survey(rectangle(20, 100), 30);
    survey->cameraCalc()->adjustedFootprintFrontal()->setRawValue(trigger);
    survey->hoverAndCapture()->setRawValue(true);
    QVERIFY(survey->hoverAndCaptureEnabled());

    QCOMPARE(survey->transects().count(), 1);
    const auto& transect = survey->transects().first();
    // The hover points plus the entry and the exit.
    QCOMPARE(transect.count(), hoverAt.count() + 2);
    QCOMPARE(transect.first().pointKind, int(TransectStyleComplexItem::TransectPointEntry));
    QCOMPARE(transect.last().pointKind, int(TransectStyleComplexItem::TransectPointExit));
    for (qsizetype k = 0; k < hoverAt.count(); k++) {
        QCOMPARE(transect[k + 1].pointKind, int(TransectStyleComplexItem::TransectPointHoverTrigger));
        // Distances are measured from the entry point, so an error that builds up from one trigger
        // to the next would show.
        QVERIFY(std::abs(transect.first().coord.distanceTo(transect[k + 1].coord) - hoverAt[k]) < 0.01);
    }
    // Every point waits 4 s.
    QCOMPARE(survey->additionalTimeDelay(), 4.0 * double(transect.count()));
}

void tst_SurveyComplexItem::entryLocationReversals()
{
    auto survey = _survey(rectangle(90, 100), 30);
    // A copy, not a reference, because the rotations below rebuild the survey's own list.
    const Transects start = survey->transects();
    QCOMPARE(start.count(), 3);
    for (int i = 0; i < 3; i++) {
        survey->rotateEntryPoint();
    }
    QCOMPARE(survey->entryLocation(), 3);
    // Generated A, B, C; entry 3 flies C', B, A' where entry 0 flies A, B', C.
    const Transects& turned = survey->transects();
    for (int i = 0; i < 3; i++) {
        // The path is flown backwards as a whole: turned[0] starts where start[2] ended, and
        // turned[2] ends where start[0] began.
        QVERIFY(turned[i].first().coord.distanceTo(start[2 - i].last().coord) < 0.001);
        QVERIFY(turned[i].last().coord.distanceTo(start[2 - i].first().coord) < 0.001);
    }
}

void tst_SurveyComplexItem::alternateTransects()
{
    const QGeoCoordinate origin(47.2, 8.5);
    auto survey = _survey(rectangle(180, 100), 30, 0, origin);
    // A parameter change rebuilds the transects at once, so no event processing is needed here.
    // Only an area change waits for the event loop.
    survey->flyAlternateTransects()->setRawValue(true);
    const QList<QLineF> transects = legs(survey->transects(), SpherePlane(origin));
    QCOMPARE(transects.count(), 6);
    // Even lines on the way out and odd lines on the way back make the moves 60 m wide, apart from
    // the one from 140 to 170 at the far side.
    const QList<double> order { 20, 80, 140, 170, 110, 50 }; // 0, 2, 4, 5, 3, 1
    for (qsizetype i = 0; i < 6; i++) {
        QVERIFY(std::abs(transects[i].p1().x() - order[i]) < 0.01);
        // Lawnmower after the reordering: every second one flown south.
        QCOMPARE(transects[i].p2().y() > transects[i].p1().y(), i % 2 == 0);
    }
}

void tst_SurveyComplexItem::rotateEntryPointCycles()
{
    auto survey = _survey(rectangle(90, 100), 30);
    // Building the survey changes it, so the flag is cleared here. Otherwise the dirty check below
    // would prove nothing about the rotation.
    survey->setDirty(false);
    const Transects start = survey->transects();
    for (int i = 0; i < 4; i++) {
        survey->rotateEntryPoint();
    }
    // The area has four entry corners, so the fourth step wraps from 3 to 0 and the first grid
    // returns.
    QCOMPARE(survey->entryLocation(), 0);
    QVERIFY(survey->dirty());
    const Transects& again = survey->transects();
    QCOMPARE(again.count(), start.count());
    for (qsizetype i = 0; i < start.count(); i++) {
        QVERIFY(again[i].first().coord.distanceTo(start[i].first().coord) < 0.001);
    }
}

void tst_SurveyComplexItem::crossPassStartsNearTheFirstPassEnd()
{
    const QGeoCoordinate origin(47.2, 8.5);
    auto survey = _survey(rectangle(90, 90), 30, 0, origin);
    survey->refly90Degrees()->setRawValue(true);
    const Transects& transects = survey->transects();
    // Three lines of each pass fit in 90 m. Indices 0 to 2 are the first pass and 3 to 5 the cross
    // pass.
    QCOMPARE(transects.count(), 6);
    const QGeoCoordinate firstPassEnd = transects[2].last().coord;
    const QGeoCoordinate crossStart = transects[3].first().coord;
    // The cross pass starts at the corner nearest the end of the first pass, not across the area.
    QVERIFY2(
        firstPassEnd.distanceTo(crossStart) < 30, qPrintable(QString::number(firstPassEnd.distanceTo(crossStart))));
    const QLineF cross = legs(transects, SpherePlane(origin))[3];
    QVERIFY(directionError(cross, 90) < 0.01);
}

void tst_SurveyComplexItem::cameraShots_data()
{
    QTest::addColumn<bool>("inTurnaround");
    QTest::addColumn<double>("trigger");
    QTest::addColumn<int>("shots");
    // 7 legs of 100 m (on Qt's sphere a little shorter) and 880 m in all.
    QTest::newRow("per leg") << false << 10.0 << 70;
    // Outside the turnarounds each 100 m leg counts 10 shots, which makes 70. Triggering all the
    // way covers 880 m at 10 m, which makes 88.
    QTest::newRow("whole path") << true << 10.0 << 88;
    // A trigger distance of 0 means no shots, not a division by zero.
    QTest::newRow("no trigger") << false << 0.0 << 0;
}

void tst_SurveyComplexItem::cameraShots()
{
    QFETCH(bool, inTurnaround);
    QFETCH(double, trigger);
    QFETCH(int, shots);
    auto survey = _survey(rectangle(210, 100), 30);
    survey->cameraTriggerInTurnAround()->setRawValue(inTurnaround);
    survey->cameraCalc()->adjustedFootprintFrontal()->setRawValue(trigger);
    QCOMPARE(survey->cameraShots(), shots);
    MissionFlightStatus status;
    // Time between shots is distance over speed, which has no finite value for a vehicle that
    // stands still. The expected answer is 0.
    status.vehicleSpeed = 0;
    survey->setMissionFlightStatus(status);
    QCOMPARE(survey->timeBetweenShots(), 0.0);
}

void tst_SurveyComplexItem::badAreasGiveNothing_data()
{
    QTest::addColumn<Points>("area");
    QTest::addColumn<QString>("reason");
    QTest::newRow("two vertices") << Points { { 0, 0 }, { 100, 0 } } << QStringLiteral("at least 3 vertices");
    // Enough vertices, but all on the diagonal, so they enclose nothing.
    QTest::newRow("on one line") << Points { { 0, 0 }, { 50, 50 }, { 100, 100 } } << QStringLiteral("no area");
    // The first edge runs from (0, 0) to (100, 100) and the third from (100, 0) to (0, 100). They
    // meet at (50, 50).
    QTest::newRow("bow tie") << Points { { 0, 0 }, { 100, 100 }, { 100, 0 }, { 0, 100 } }
                             << QStringLiteral("cross each other");
}

void tst_SurveyComplexItem::badAreasGiveNothing()
{
    QFETCH(Points, area);
    QFETCH(QString, reason);
    auto survey = _survey(area, 30);
    QVERIFY(survey->transects().isEmpty());
    QVERIFY2(survey->generationProblem().contains(reason), qPrintable(survey->generationProblem()));
}

void tst_SurveyComplexItem::nonFiniteAngleGivesNothing_data()
{
    // The camera calculator keeps a non-finite spacing out itself; the angle reaches the survey.
    QTest::addColumn<double>("angle");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("angle NaN") << qQNaN();
    QTest::newRow("angle infinite") << inf;
    QTest::newRow("angle minus infinite") << -inf;
}

// An angle written past the editor's checks (by code, or a file) gives no transects and says why,
// rather than a grid walk in no direction.
void tst_SurveyComplexItem::nonFiniteAngleGivesNothing()
{
    QFETCH(double, angle);
    auto survey = _survey(rectangle(300, 200), 30);
    // Shows that the area itself gives a grid, so the empty list below can only come from the
    // angle.
    QVERIFY(!survey->transects().isEmpty());
    survey->gridAngle()->setRawValue(angle);
    QTRY_VERIFY(survey->transects().isEmpty());
    QCOMPARE(survey->generationProblem(), QStringLiteral("The transect spacing or grid angle is not a number."));
    // A finite angle again gives the grid back.
    survey->gridAngle()->setRawValue(0.0);
    QTRY_VERIFY(!survey->transects().isEmpty());
    QVERIFY(survey->generationProblem().isEmpty());
}

void tst_SurveyComplexItem::dragRebuildsOncePerPass()
{
    const QGeoCoordinate origin(47.2, 8.5);
    auto survey = _survey(rectangle(210, 100), 30, 0, origin);
    const SpherePlane plane(origin);
    QSignalSpy rebuilds(survey.get(), &TransectStyleComplexItem::visualTransectPointsChanged);
    // The loop does not return to the event loop, so the hundred moves leave their rebuild
    // pending.
    for (int move = 1; move <= 100; move++) {
        survey->surveyAreaPolygon()->adjustVertex(2, plane.toGeo(QPointF(210 + move * 0.9, 100)));
    }
    // Nothing is rebuilt during the drag. The next check runs the event loop, and the pending
    // changes come out as one rebuild.
    QCOMPARE(rebuilds.count(), 0);
    QTRY_COMPARE(rebuilds.count(), 1);
    QVERIFY(survey->dirty());
    // The grid follows the last position: the east edge now at 300 m at the top.
    QCOMPARE(survey->transects().count(), 10);
}

// A plan's KML export draws the survey's area as its own placemark.
void tst_SurveyComplexItem::surveyAreaInThePlanKml()
{
    auto survey = _survey(rectangle(210, 100), 30);
    KMLPlanDocument document;
    survey->addKMLVisuals(document);
    const QString kml = document.toString(1);
    QVERIFY2(kml.contains(QStringLiteral("<name>Survey Area</name>")), qPrintable(kml));
    // In KML a style reference starting with # points to a shared style in the same document, so
    // the name has to match the id defined there.
    QVERIFY(kml.contains(QStringLiteral("#SurveyPolygonStyle")));
    QVERIFY(kml.contains(QStringLiteral("<Polygon>")));
}

// Runs on a QCoreApplication without a GUI. The tests still need its event loop for the deferred
// rebuilds.
QTEST_GUILESS_MAIN(tst_SurveyComplexItem)
#include "tst_SurveyComplexItem.moc"
