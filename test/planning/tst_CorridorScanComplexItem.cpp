// The corridor scan on the ground: transect offsets across the width checked against GeographicLib's
// plane, turnarounds, entry points with their entry and exit marks, the photo count, and the
// "CorridorScan" object (round trip, refused versions that leave the settings alone).
#include "CorridorScanComplexItem.h"
#include "PlanItemTestFixture.h"
#include "SurveyTestGeometry.h"

#include <QtCore/QJsonArray>
#include <QtCore/QSettings>
#include <QtTest/QtTest>

using namespace PlanItemTest;
using namespace SurveyTest;

namespace {

using Points = QList<QPointF>;
// Anchor of the local plane. The tests write their lines in metres around this point, _corridor()
// turns them into coordinates, and the checks project the results back with the same origin.
const QGeoCoordinate origin(47.2, 8.5);

// Gives one line per pair of neighbouring points in flying order: three points make two segments,
// and fewer than two points make none.
QList<QLineF> segments(const Points& line)
{
    QList<QLineF> result;
    for (qsizetype i = 1; i < line.count(); i++) {
        result.append(QLineF(line[i - 1], line[i]));
    }
    return result;
}

// Positive to the left of the segment's direction.
double signedOffset(const QPointF& point, const QLineF& segment)
{
    const QPointF d = segment.p2() - segment.p1();
    const QPointF r = point - segment.p1();
    // Cross product over length, the distance from the endless line through the segment. For a
    // segment from (0, 0) to (0, 100) and the point (-10, 50) it is (0 * 50 - 100 * -10) / 100 =
    // 10. The two ends must differ, or this divides by zero.
    return (d.x() * r.y() - d.y() * r.x()) / segment.length();
}

} // namespace

// The tests build a corridor with _corridor(), change single facts, and read the transects and the
// outline back in the local plane. Where a rebuild is waited for with QTRY macros, the result
// arrives through the event loop and must not be compared at once.
class tst_CorridorScanComplexItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void offsets_data();
    void offsets();
    void bentLineWithTurnarounds();
    void entryPointReversesWithMarks();
    void rotateEntryPointDirties();
    void cameraShots();
    void saveLoadRoundTrip();
    void refusedVersions_data();
    void refusedVersions();
    void tooShortLineGivesNothing();
    void repeatedVerticesGiveFiniteCoordinates_data();
    void repeatedVerticesGiveFiniteCoordinates();
    void widthBounded();
    void spacingCutIsTold();

private:
    // Takes the line in plane metres and returns a corridor without turnarounds. A test that needs
    // turnarounds sets the distance afterwards.
    std::unique_ptr<CorridorScanComplexItem> _corridor(const Points& line, double width, double spacing);

    std::unique_ptr<TestPlanContext> _context;
};

void tst_CorridorScanComplexItem::initTestCase()
{
    PlanItemTest::initProcess(QStringLiteral("TalvenkoCorridorTest"));
}

void tst_CorridorScanComplexItem::init()
{
    // Every warning fails but the terrain of the flight-path segments, which asks tile servers this
    // test has no network for.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!.*Network Not Available)")));
    installTerrainRecorder();
    // Drops what an earlier test left in the settings, so that each corridor starts from the same
    // values.
    QSettings().remove(CorridorScanComplexItem::settingsGroup);
    _context = std::make_unique<TestPlanContext>(autopilotPX4, mavTypeQuadrotor);
}

std::unique_ptr<CorridorScanComplexItem> tst_CorridorScanComplexItem::_corridor(
    const Points& line, double width, double spacing)
{
    auto corridor = std::make_unique<CorridorScanComplexItem>(_context.get(), false, QString());
    // With the manual camera the footprint is typed in directly, which makes the side footprint
    // below a plain transect spacing in metres.
    corridor->cameraCalc()->setCameraBrand(CameraCalc::canonicalManualCameraName());
    // Without turnarounds a transect begins with its entry and ends with its exit; offsets() and
    // entryPointReversesWithMarks() rely on this for first() and last().
    corridor->turnAroundDistance()->setRawValue(0.0);
    corridor->cameraCalc()->adjustedFootprintSide()->setRawValue(spacing);
    corridor->corridorWidth()->setRawValue(width);
    // The line is added last, when width and spacing already have their values for this corridor.
    corridor->corridorPolyline()->appendVertices(SpherePlane(origin).toGeo(line));
    return corridor;
}

void tst_CorridorScanComplexItem::offsets_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("spacing");
    QTest::addColumn<QList<double>>("expected");
    // The first transect lies half a spacing inside the left edge and the next one a full spacing
    // further right: 25 - 12.5 = 12.5, then 12.5 - 25 = -12.5.
    QTest::newRow("width 50, spacing 25") << 50.0 << 25.0 << QList<double> { 12.5, -12.5 };
    // The spacing does not divide the width, and the transects are not centred: 25 - 15 = 10, then
    // 10 - 30 = -20. They stay a full spacing apart.
    QTest::newRow("width 50, spacing 30") << 50.0 << 30.0 << QList<double> { 10, -20 };
    QTest::newRow("width 0") << 0.0 << 25.0 << QList<double> { 0 };
    // A spacing this small is not used to fill the width; one transect on the centre line is
    // expected, as for a width of 0.
    QTest::newRow("spacing 0.3") << 50.0 << 0.3 << QList<double> { 0 };
}

void tst_CorridorScanComplexItem::offsets()
{
    QFETCH(double, width);
    QFETCH(double, spacing);
    QFETCH(QList<double>, expected);
    const Points line { { 0, 0 }, { 80, 150 } };
    auto corridor = _corridor(line, width, spacing);
    const SpherePlane plane(origin);
    const QLineF centre(line[0], line[1]);

    const auto& transects = corridor->transects();
    // Compared before the loop, which uses the transect index to read the expected list and would
    // otherwise run past its end.
    QCOMPARE(transects.count(), expected.count());
    for (qsizetype i = 0; i < transects.count(); i++) {
        for (const auto& point : transects[i]) {
            const double offset = signedOffset(plane.toPlane(point.coord), centre);
            QVERIFY2(std::abs(offset - expected[i]) < 0.01, qPrintable(QString::number(offset)));
        }
        // Lawnmower: the second transect flies back.
        const QPointF entry = plane.toPlane(transects[i].first().coord);
        const QPointF exit = plane.toPlane(transects[i].last().coord);
        // The dot product is positive when a transect runs in the direction of the drawn line.
        // Transects with an even index must do so and those with an odd index must not.
        QCOMPARE(QPointF::dotProduct(exit - entry, centre.p2() - centre.p1()) > 0, i % 2 == 0);
        QCOMPARE(transects[i].first().pointKind, int(TransectStyleComplexItem::TransectPointEntry));
        QCOMPARE(transects[i].last().pointKind, int(TransectStyleComplexItem::TransectPointExit));
    }
    // The outline lies at half the width on either side.
    for (const QGeoCoordinate& vertex : corridor->surveyAreaPolygon()->pathCoordinates()) {
        // The inner absolute value makes the side irrelevant, the outer one measures the error
        // against half the width, for example 25 m for a width of 50 m.
        QVERIFY(std::abs(std::abs(signedOffset(plane.toPlane(vertex), centre)) - width / 2) < 0.01);
    }
}

void tst_CorridorScanComplexItem::bentLineWithTurnarounds()
{
    const Points line { { 0, 0 }, { 0, 100 }, { 100, 150 } };
    auto corridor = _corridor(line, 40, 20);
    corridor->turnAroundDistance()->setRawValue(10.0);
    const SpherePlane plane(origin);
    const QList<QLineF> centre = segments(line);

    QCOMPARE(corridor->transects().count(), 2);
    for (const auto& transect : corridor->transects()) {
        // Three vertices and one turnaround at each end: turnaround, entry, bend, exit,
        // turnaround. The indices used below follow this order.
        QCOMPARE(transect.count(), 5);
        QCOMPARE(transect[0].pointKind, int(TransectStyleComplexItem::TransectPointTurnaround));
        QCOMPARE(transect[2].pointKind, int(TransectStyleComplexItem::TransectPointInterior));
        QCOMPARE(transect[4].pointKind, int(TransectStyleComplexItem::TransectPointTurnaround));
        // The transect points carry no altitude of their own, so code that reads one here has to
        // expect NaN.
        QVERIFY(qIsNaN(transect[0].coord.altitude()));
        // Entry and exit are 10 m off the ends of the line, across from them.
        QVERIFY(std::abs(transect[0].coord.distanceTo(transect[1].coord) - 10) < 0.05);
        QVERIFY(std::abs(transect[4].coord.distanceTo(transect[3].coord) - 10) < 0.05);
    }
    // Ends at 10 m from the first and last segment, on either side.
    const auto& first = corridor->transects().first();
    // A width of 40 with a spacing of 20 puts the first transect at 20 - 10 = +10, the left side.
    // Its entry is measured against the first segment and its exit against the last, because the
    // bend gives them different directions.
    QVERIFY(std::abs(signedOffset(plane.toPlane(first[1].coord), centre.first()) - 10) < 0.01);
    QVERIFY(std::abs(signedOffset(plane.toPlane(first[3].coord), centre.last()) - 10) < 0.01);
}

void tst_CorridorScanComplexItem::entryPointReversesWithMarks()
{
    const Points line { { 0, 0 }, { 0, 100 }, { 50, 150 } };
    // A width of 0 gives a single transect on the line itself, so a reversed flight has to end
    // exactly where the first one started.
    auto corridor = _corridor(line, 0, 25);
    const QGeoCoordinate start = corridor->transects().first().first().coord;
    corridor->rotateEntryPoint();
    corridor->rotateEntryPoint();
    // The entry point counts up by one with each rotation, from 0 to 2 here.
    QCOMPARE(corridor->entryPoint(), 2);
    const auto& transect = corridor->transects().first();
    // The marks must not travel with the points: after the reversal the new first point is the
    // entry and the new last one the exit.
    QCOMPARE(transect.first().pointKind, int(TransectStyleComplexItem::TransectPointEntry));
    QCOMPARE(transect.last().pointKind, int(TransectStyleComplexItem::TransectPointExit));
    QVERIFY(transect.last().coord.distanceTo(start) < 0.001);
}

void tst_CorridorScanComplexItem::rotateEntryPointDirties()
{
    auto corridor = _corridor({ { 0, 0 }, { 0, 100 } }, 50, 25);
    // Three rotations lead to entry point 3, so that the fourth one wraps round to 0.
    for (int i = 0; i < 3; i++) {
        corridor->rotateEntryPoint();
    }
    // Cleared just before the last rotation, so only that one can set it again. Coming back to the
    // initial entry point still counts as a change.
    corridor->setDirty(false);
    corridor->rotateEntryPoint();
    QCOMPARE(corridor->entryPoint(), 0);
    QVERIFY(corridor->dirty());
}

void tst_CorridorScanComplexItem::cameraShots()
{
    auto corridor = _corridor({ { 0, 0 }, { 0, 95 } }, 50, 25);
    corridor->cameraTriggerInTurnAround()->setRawValue(false);
    corridor->cameraCalc()->adjustedFootprintFrontal()->setRawValue(10.0);
    // A width of 50 with a spacing of 25 gives two transects of 95 m. With a photo every 10 m, at
    // 0, 10 and so on up to 90, that is ten on each and twenty together.
    QCOMPARE(corridor->cameraShots(), 20);
}

void tst_CorridorScanComplexItem::saveLoadRoundTrip()
{
    auto corridor = _corridor({ { 0, 0 }, { 0, 100 }, { 60, 160 } }, 60, 20);
    // Moves the entry point away from 0, so that a load which skipped it would be noticed below.
    corridor->rotateEntryPoint();
    QJsonArray items;
    corridor->save(items);
    const QJsonObject object = items.first().toObject();
    QCOMPARE(object["version"].toInt(), 2);
    QCOMPARE(object["complexItemType"].toString(), QStringLiteral("CorridorScan"));

    // Without this the width of 60 could come from the settings and the check would not prove that
    // it was read from the object.
    QSettings().remove(CorridorScanComplexItem::settingsGroup);
    auto loaded = std::make_unique<CorridorScanComplexItem>(_context.get(), false, QString());
    QString errorString;
    QVERIFY2(loaded->load(object, 5, errorString), qPrintable(errorString));
    QCOMPARE(loaded->sequenceNumber(), 5);
    QCOMPARE(loaded->corridorWidth()->rawValue().toDouble(), 60.0);
    QCOMPARE(loaded->entryPoint(), 1);
    QCOMPARE(loaded->corridorPolyline()->coordinateList(), corridor->corridorPolyline()->coordinateList());
    QVERIFY(loaded->missionItemsFromFile());
    // The two items may start at different sequence numbers, so the lengths of their ranges are
    // compared and not the last numbers.
    QCOMPARE(loaded->lastSequenceNumber() - 5, corridor->lastSequenceNumber() - corridor->sequenceNumber());
}

void tst_CorridorScanComplexItem::widthBounded()
{
    // Created before the corridor, so that no message sent while it is built or changed is missed.
    VehicleTestBackend backend;
    auto corridor = _corridor({ { 0, 0 }, { 0, 100 } }, 60, 20);
    QCOMPARE(corridor->transects().count(), 3);
    // One typed width of 10000 km: millions of transects. Refused, the last good width kept.
    corridor->corridorWidth()->setRawValue(1e7);
    // Compared without waiting: the refused width is put back before setRawValue() returns.
    QCOMPARE(corridor->corridorWidth()->rawValue().toDouble(), 60.0);
    QCOMPARE(backend.messages.count(), 1);
    QCOMPARE(backend.messages.first(),
        QStringLiteral("Corridor Scan: a width of 1e+07 m would need more than 65535 mission items. 60 m is kept."));
    QTRY_COMPARE(corridor->transects().count(), 3);
    // A spacing made tiny afterwards is bounded too: the mission never outgrows 16-bit numbers.
    corridor->cameraCalc()->adjustedFootprintSide()->setRawValue(0.5);
    corridor->corridorWidth()->setRawValue(60.0);
    // A width of 60 with a spacing of 0.5 asks for 120 transects. More than the earlier 3 shows
    // that the new spacing has taken effect before the limit is checked.
    QTRY_VERIFY(corridor->transects().count() > 3);
    // Both ends belong to the range, hence the + 1: numbers 5 to 7 are three items. 65535 is the
    // largest unsigned 16-bit number.
    QVERIFY(corridor->lastSequenceNumber() - corridor->sequenceNumber() + 1 <= 65535);
}

// A spacing shrunk under a wide corridor cannot be flown across all of it: the operator is told how
// much of the width is covered, once, and told nothing when the spacing fits again.
void tst_CorridorScanComplexItem::spacingCutIsTold()
{
    VehicleTestBackend backend;
    auto corridor = _corridor({ { 0, 0 }, { 0, 100 } }, 5000, 20);
    // 5000 / 20 = 250 transects, which still fit, so nothing may be told yet.
    QCOMPARE(corridor->transects().count(), 250);
    QVERIFY(backend.messages.isEmpty());
    corridor->cameraCalc()->adjustedFootprintSide()->setRawValue(0.5);
    QTRY_COMPARE(backend.messages.count(), 1);
    QVERIFY2(backend.messages.first().startsWith(QStringLiteral(
                 "Corridor Scan: at a spacing of 0.5 m a width of 5000 m would need more than 65535 mission items.")),
        qPrintable(backend.messages.first()));
    const int flown = int(corridor->transects().count());
    // 5000 / 0.5 would be 10000 transects; fewer than that shows that the layout was really cut.
    QVERIFY(flown < 10000);
    // The number in the message has to be that of the transects actually laid out, so it is taken
    // from the corridor and not written down here.
    QVERIFY2(backend.messages.first().contains(QStringLiteral("Only %1 transects are flown").arg(flown)),
        qPrintable(backend.messages.first()));
    // Rebuilt again (the line moved) with the same cut: no second message.
    corridor->corridorPolyline()->adjustVertex(
        1, corridor->corridorPolyline()->vertexCoordinate(1).atDistanceAndAzimuth(5, 0));
    QTRY_VERIFY(corridor->transects().count() == flown);
    QCOMPARE(backend.messages.count(), 1);
    corridor->cameraCalc()->adjustedFootprintSide()->setRawValue(20.0);
    QTRY_COMPARE(corridor->transects().count(), 250);
    QCOMPARE(backend.messages.count(), 1);
}

void tst_CorridorScanComplexItem::refusedVersions_data()
{
    QTest::addColumn<int>("version");
    // The versions on either side of 2, the one that save() writes.
    QTest::newRow("1") << 1;
    QTest::newRow("3") << 3;
}

void tst_CorridorScanComplexItem::refusedVersions()
{
    QFETCH(int, version);
    auto corridor = _corridor({ { 0, 0 }, { 0, 100 } }, 60, 20);
    QJsonArray items;
    corridor->save(items);
    QJsonObject object = items.first().toObject();
    object["version"] = version;
    // Differs from the width of 30 in the corridor that loads it, so that a width applied before
    // the version is refused would show up.
    object["CorridorWidth"] = 10;

    auto other = _corridor({ { 0, 0 }, { 0, 50 } }, 30, 20);
    QString errorString;
    QVERIFY(!other->load(object, 5, errorString));
    QCOMPARE(errorString, QStringLiteral("CorridorScan complex item version %1 not supported").arg(version));
    QCOMPARE(other->corridorWidth()->rawValue().toDouble(), 30.0);
    QCOMPARE(other->corridorPolyline()->count(), 2);
}

void tst_CorridorScanComplexItem::tooShortLineGivesNothing()
{
    auto corridor = _corridor({ { 0, 0 } }, 50, 25);
    // A single vertex has no direction to lay transects across. The item then has no outline and
    // no coordinate either, and it raises no warning.
    QVERIFY(corridor->transects().isEmpty());
    QCOMPARE(corridor->surveyAreaPolygon()->count(), 0);
    QVERIFY(!corridor->specifiesCoordinate());
}

void tst_CorridorScanComplexItem::repeatedVerticesGiveFiniteCoordinates_data()
{
    QTest::addColumn<Points>("line");
    QTest::addColumn<int>("transectCount");
    // A repeated vertex makes a segment of length zero, which has no direction; dividing by its
    // length would give NaN coordinates. The number of transects must be the same as without the
    // repetition.
    QTest::newRow("double click at the start") << Points { { 0, 0 }, { 0, 0 }, { 80, 150 } } << 2;
    QTest::newRow("double click at the bend") << Points { { 0, 0 }, { 80, 150 }, { 80, 150 }, { 200, 150 } } << 2;
    QTest::newRow("double click at the end") << Points { { 0, 0 }, { 80, 150 }, { 80, 150 } } << 2;
    // No segment with a length is left here, so the line counts as too short and gives nothing.
    QTest::newRow("all on one spot") << Points { { 10, 10 }, { 10, 10 } } << 0;
}

void tst_CorridorScanComplexItem::repeatedVerticesGiveFiniteCoordinates()
{
    QFETCH(Points, line);
    QFETCH(int, transectCount);
    auto corridor = _corridor(line, 50, 25);
    // A turnaround extends the line beyond its ends, so it needs a direction there too, even where
    // the end vertex is repeated.
    corridor->turnAroundDistance()->setRawValue(10.0);
    // Leaves the altitude out on purpose: it may be NaN in transect points.
    const auto finite = [](const QGeoCoordinate& point) {
        return std::isfinite(point.latitude()) && std::isfinite(point.longitude());
    };
    QCOMPARE(corridor->transects().count(), transectCount);
    for (const auto& transect : corridor->transects()) {
        for (const auto& point : transect) {
            QVERIFY2(finite(point.coord), qPrintable(point.coord.toString()));
        }
    }
    const QList<QGeoCoordinate> outline = corridor->surveyAreaPolygon()->pathCoordinates();
    for (const QGeoCoordinate& point : outline) {
        QVERIFY2(finite(point), qPrintable(point.toString()));
    }
    // Outline and transects go together: either both exist or neither does.
    QCOMPARE(outline.isEmpty(), transectCount == 0);
}

QTEST_GUILESS_MAIN(tst_CorridorScanComplexItem)
#include "tst_CorridorScanComplexItem.moc"
