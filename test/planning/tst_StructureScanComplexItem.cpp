// The structure scan: layer altitudes, the orbit outside the outline for either winding (checked in
// GeographicLib's plane), the mission items and their count, photos, the camera's gimbal pitch, the
// saved start vertex and the refused versions.
#include "FlightPathSegment.h"
#include "MissionFlightStatus.h"
#include "MissionItem.h"
#include "PlanItemTestFixture.h"
#include "QmlObjectListModel.h"
#include "StructureScanComplexItem.h"
#include "SurveyTestGeometry.h"

#include <QtCore/QJsonArray>
#include <QtCore/QSettings>
#include <QtTest/QtTest>

using namespace PlanItemTest;
using namespace SurveyTest;

namespace {

using Points = QList<QPointF>;
const QGeoCoordinate origin(47.2, 8.5);

Points rectangle(double east, double north)
{
    return { { 0, 0 }, { east, 0 }, { east, north }, { 0, north } };
}

} // namespace

class tst_StructureScanComplexItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void layerAltitudes_data();
    void layerAltitudes();
    void orbitOutsideForEitherWinding_data();
    void orbitOutsideForEitherWinding();
    void missionItems();
    void photos();
    void cameraForcesGimbalPitch();
    void gimbalPitchSentOnlyForManualCamera_data();
    void gimbalPitchSentOnlyForManualCamera();
    void noPhotoIntervalBeforeFlightStatus();
    void startVertexSavedAndDirty();
    void refusedVersion();
    void fileLayersAreAWholeCount_data();
    void fileLayersAreAWholeCount();
    void crossingOrbitRefused();
    void layerCountBounded();
    void flightPathSegments();

private:
    std::unique_ptr<StructureScanComplexItem> _scan(const Points& outline, double distance = 5);

    std::unique_ptr<TestPlanContext> _context;
};

void tst_StructureScanComplexItem::initTestCase()
{
    PlanItemTest::initProcess(QStringLiteral("TalvenkoStructureScanTest"));
}

void tst_StructureScanComplexItem::init()
{
    // Every warning fails but the terrain of the flight-path segments, which asks tile servers this
    // test has no network for.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!.*Network Not Available)")));
    installTerrainRecorder();
    QSettings().remove(StructureScanComplexItem::settingsGroup);
    _context = std::make_unique<TestPlanContext>(autopilotPX4, mavTypeQuadrotor);
}

std::unique_ptr<StructureScanComplexItem> tst_StructureScanComplexItem::_scan(const Points& outline, double distance)
{
    auto scan = std::make_unique<StructureScanComplexItem>(_context.get(), false, QString());
    scan->cameraCalc()->setCameraBrand(CameraCalc::canonicalManualCameraName());
    scan->cameraCalc()->distanceToSurface()->setRawValue(distance);
    scan->structurePolygon()->appendVertices(SpherePlane(origin).toGeo(outline));
    return scan;
}

void tst_StructureScanComplexItem::layerAltitudes_data()
{
    QTest::addColumn<bool>("fromTop");
    QTest::addColumn<QList<double>>("altitudes");
    QTest::newRow("from the top") << true << QList<double> { 90, 70, 50 };
    QTest::newRow("from the bottom") << false << QList<double> { 60, 80, 100 };
}

void tst_StructureScanComplexItem::layerAltitudes()
{
    QFETCH(bool, fromTop);
    QFETCH(QList<double>, altitudes);
    auto scan = _scan(rectangle(30, 20));
    scan->startFromTop()->setRawValue(fromTop);
    scan->structureHeight()->setRawValue(100.0);
    scan->scanBottomAlt()->setRawValue(50.0);
    scan->cameraCalc()->adjustedFootprintFrontal()->setRawValue(20.0);
    QCOMPARE(scan->layers()->rawValue().toInt(), 3);
    for (int k = 0; k < 3; k++) {
        QCOMPARE(scan->layerAltitude(k), altitudes[k]);
    }
    QCOMPARE(scan->topFlightAlt(), fromTop ? 90.0 : 100.0);
    QCOMPARE(scan->bottomFlightAlt(), fromTop ? 50.0 : 60.0);
}

void tst_StructureScanComplexItem::orbitOutsideForEitherWinding_data()
{
    QTest::addColumn<Points>("outline");
    const Points counterClockwise = rectangle(30, 20);
    Points clockwise = counterClockwise;
    std::reverse(clockwise.begin(), clockwise.end());
    QTest::newRow("counter-clockwise") << counterClockwise;
    QTest::newRow("clockwise") << clockwise;
    QTest::newRow("L shape") << Points { { 0, 0 }, { 60, 0 }, { 60, 30 }, { 30, 30 }, { 30, 60 }, { 0, 60 } };
}

void tst_StructureScanComplexItem::orbitOutsideForEitherWinding()
{
    QFETCH(Points, outline);
    auto scan = _scan(outline, 8);
    const SpherePlane plane(origin);
    const QList<QGeoCoordinate> orbit = scan->flightPolygon()->pathCoordinates();
    QCOMPARE(orbit.count(), outline.count());
    for (qsizetype i = 0; i < orbit.count(); i++) {
        const QLineF edge(plane.toPlane(orbit[i]), plane.toPlane(orbit[(i + 1) % orbit.count()]));
        const QPointF middle = edge.pointAt(0.5);
        QVERIFY2(std::abs(distanceToOutline(middle, outline) - 8) < 0.01,
            qPrintable(QString::number(distanceToOutline(middle, outline))));
        QVERIFY(!insideOrOn(middle, outline));
    }
    QVERIFY(scan->flightPolygonProblem().isEmpty());
}

void tst_StructureScanComplexItem::missionItems()
{
    auto scan = _scan(rectangle(30, 20));
    scan->setSequenceNumber(4);
    scan->structureHeight()->setRawValue(90.0);
    scan->scanBottomAlt()->setRawValue(50.0);
    scan->cameraCalc()->adjustedFootprintFrontal()->setRawValue(20.0);
    QCOMPARE(scan->layers()->rawValue().toInt(), 2);
    QObject parent;
    QList<MissionItem*> items;
    scan->appendMissionItems(items, &parent);
    QCOMPARE(items.count(), 18);
    QCOMPARE(scan->lastSequenceNumber(), 4 + 17);
    QCOMPARE(items.last()->sequenceNumber(), scan->lastSequenceNumber());
    QCOMPARE(items[1]->command(), 196);
    QCOMPARE(items[3]->command(), 206);
    QCOMPARE(items[items.count() - 2]->command(), 197);
    QCOMPARE(items.first()->param7(), scan->entranceAlt()->rawValue().toDouble());
}

void tst_StructureScanComplexItem::photos()
{
    // The orbit 5 m outside a 30 m by 20 m outline: 40 m by 30 m, 140 m around.
    auto scan = _scan(rectangle(30, 20), 5);
    scan->structureHeight()->setRawValue(90.0);
    scan->scanBottomAlt()->setRawValue(50.0);
    scan->cameraCalc()->adjustedFootprintFrontal()->setRawValue(20.0);
    scan->cameraCalc()->adjustedFootprintSide()->setRawValue(15.0);
    QCOMPARE(scan->cameraShots(), 18);
}

void tst_StructureScanComplexItem::cameraForcesGimbalPitch()
{
    auto scan = _scan(rectangle(30, 20));
    scan->gimbalPitch()->setRawValue(-45.0);
    scan->cameraCalc()->setCameraBrand(CameraCalc::canonicalCustomCameraName());
    QVERIFY(!scan->cameraCalc()->isManualCamera());
    QCOMPARE(scan->gimbalPitch()->rawValue().toDouble(), 0.0);
}

void tst_StructureScanComplexItem::gimbalPitchSentOnlyForManualCamera_data()
{
    QTest::addColumn<QString>("order"); // how the pitch and the camera came
    QTest::addColumn<double>("sent"); // param5 of DO_SET_ROI_WPNEXT_OFFSET

    QTest::newRow("manual camera") << "manual" << -30.0;
    QTest::newRow("pitch typed, then a known camera") << "pitch then camera" << 0.0;
    QTest::newRow("known camera, then a pitch typed") << "camera then pitch" << 0.0;
}

// Only the manual camera's pitch is the operator's: with a known camera the scan always points the
// gimbal level at the structure, whatever the field held or was given.
void tst_StructureScanComplexItem::gimbalPitchSentOnlyForManualCamera()
{
    QFETCH(QString, order);
    QFETCH(double, sent);

    auto scan = _scan(rectangle(30, 20));
    if (order == QLatin1String("manual")) {
        scan->gimbalPitch()->setRawValue(-30.0);
    } else if (order == QLatin1String("pitch then camera")) {
        scan->gimbalPitch()->setRawValue(-30.0);
        scan->cameraCalc()->setCameraBrand(CameraCalc::canonicalCustomCameraName());
    } else {
        scan->cameraCalc()->setCameraBrand(CameraCalc::canonicalCustomCameraName());
        scan->gimbalPitch()->setRawValue(-30.0);
    }
    QObject parent;
    QList<MissionItem*> items;
    scan->appendMissionItems(items, &parent);
    QCOMPARE(items.count() > 1 ? items[1]->command() : -1, 196); // MAV_CMD_DO_SET_ROI_WPNEXT_OFFSET
    QCOMPARE(items[1]->param5(), sent);
    QCOMPARE(scan->specifiedGimbalPitch(), sent);
}

// Until a flight status gives the speed, there is no photo interval to show (not one reckoned from a
// speed of nothing).
void tst_StructureScanComplexItem::noPhotoIntervalBeforeFlightStatus()
{
    auto scan = _scan(rectangle(30, 20));
    scan->cameraCalc()->adjustedFootprintSide()->setRawValue(15.0);
    QCOMPARE(scan->timeBetweenShots(), 0.0);
    QSignalSpy changed(scan.get(), &StructureScanComplexItem::timeBetweenShotsChanged);
    MissionFlightStatus status;
    status.vehicleSpeed = 5.0;
    scan->setMissionFlightStatus(status);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(scan->timeBetweenShots(), 3.0);
}

void tst_StructureScanComplexItem::startVertexSavedAndDirty()
{
    auto scan = _scan(rectangle(30, 20));
    scan->setDirty(false);
    scan->rotateEntryPoint();
    scan->rotateEntryPoint();
    QVERIFY(scan->dirty());
    QCOMPARE(scan->startVertex(), 2);
    QJsonArray items;
    scan->save(items);
    auto loaded = std::make_unique<StructureScanComplexItem>(_context.get(), false, QString());
    QString errorString;
    QVERIFY2(loaded->load(items.first().toObject(), 3, errorString), qPrintable(errorString));
    QCOMPARE(loaded->startVertex(), 2);
    QVERIFY(loaded->coordinate().distanceTo(scan->coordinate()) < 0.001);
}

void tst_StructureScanComplexItem::refusedVersion()
{
    auto scan = _scan(rectangle(30, 20));
    QJsonArray items;
    scan->save(items);
    QJsonObject object = items.first().toObject();
    object["version"] = 2;
    object["StructureHeight"] = 12;
    auto other = _scan(rectangle(30, 20));
    other->structureHeight()->setRawValue(80.0);
    QString errorString;
    QVERIFY(!other->load(object, 3, errorString));
    QCOMPARE(errorString, QStringLiteral("StructureScan version 2 not supported"));
    QCOMPARE(other->structureHeight()->rawValue().toDouble(), 80.0);
}

void tst_StructureScanComplexItem::fileLayersAreAWholeCount_data()
{
    QTest::addColumn<double>("layers");
    QTest::newRow("fraction") << 2.5;
    QTest::newRow("none") << 0.0;
    QTest::newRow("negative") << -3.0;
    QTest::newRow("beyond an int") << 1e300;
}

// The file's error, before the item changes: not 0 layers read into the item, and no word about
// mission items the operator never asked for.
void tst_StructureScanComplexItem::fileLayersAreAWholeCount()
{
    QFETCH(double, layers);
    VehicleTestBackend backend;
    auto scan = _scan(rectangle(30, 20));
    QJsonArray items;
    scan->save(items);
    QJsonObject object = items.first().toObject();
    object["Layers"] = layers;
    object["StructureHeight"] = 12;
    auto other = _scan(rectangle(30, 20));
    other->structureHeight()->setRawValue(80.0);
    const int layersBefore = other->layers()->rawValue().toInt();
    QString errorString;
    QVERIFY(!other->load(object, 3, errorString));
    QCOMPARE(errorString, QStringLiteral("Invalid Layers: %1").arg(QString::number(layers)));
    QCOMPARE(other->structureHeight()->rawValue().toDouble(), 80.0);
    QCOMPARE(other->layers()->rawValue().toInt(), layersBefore);
    QVERIFY2(backend.messages.isEmpty(), qPrintable(backend.messages.join('\n')));
}

void tst_StructureScanComplexItem::crossingOrbitRefused()
{
    // A notch 4 m wide: its walls moved 8 m outward cross each other.
    auto scan
        = _scan({ { 0, 0 }, { 50, 0 }, { 50, 40 }, { 27, 40 }, { 27, 10 }, { 23, 10 }, { 23, 40 }, { 0, 40 } }, 8);
    QVERIFY(!scan->flightPolygonProblem().isEmpty());
    QCOMPARE(scan->flightPolygon()->count(), 0);
    // Nothing to fly: not ready, no mission items, a numbering that does not end before it starts.
    scan->setWizardMode(false);
    QCOMPARE(int(scan->readyForSaveState()), int(VisualMissionItem::NotReadyForSaveData));
    scan->setSequenceNumber(5);
    QVERIFY(scan->lastSequenceNumber() >= scan->sequenceNumber());
    QList<MissionItem*> items;
    scan->appendMissionItems(items, scan.get());
    QVERIFY(items.isEmpty());

    // A scan distance the outline allows: ready, and items again.
    QSignalSpy ready(scan.get(), &VisualMissionItem::readyForSaveStateChanged);
    scan->cameraCalc()->distanceToSurface()->setRawValue(1.0);
    QVERIFY(scan->flightPolygon()->count() >= 3);
    QVERIFY(!ready.isEmpty());
    QCOMPARE(int(scan->readyForSaveState()), int(VisualMissionItem::ReadyForSave));
    scan->appendMissionItems(items, scan.get());
    QCOMPARE(int(items.count()), scan->lastSequenceNumber() - scan->sequenceNumber() + 1);
}

void tst_StructureScanComplexItem::layerCountBounded()
{
    VehicleTestBackend backend;
    auto scan = _scan(rectangle(30, 20));
    scan->layers()->setRawValue(3);
    QCOMPARE(scan->layers()->rawValue().toInt(), 3);
    // Millions of items from one typed number: refused, the last good count kept, the operator told.
    scan->layers()->setRawValue(5000000);
    QCOMPARE(scan->layers()->rawValue().toInt(), 3);
    QCOMPARE(backend.messages.count(), 1);
    QVERIFY2(backend.messages.first().contains(QStringLiteral("65535")), qPrintable(backend.messages.first()));
    // As many as fit are taken.
    const int vertices = scan->flightPolygon()->count();
    const int most = (65535 - 4) / (vertices + 3);
    scan->layers()->setRawValue(most);
    QCOMPARE(scan->layers()->rawValue().toInt(), most);
    QVERIFY(scan->lastSequenceNumber() - scan->sequenceNumber() + 1 <= 65535);
    // A photo height that would ask for more layers than fit is bounded the same way.
    backend.messages.clear();
    scan->layers()->setRawValue(2);
    scan->structureHeight()->setRawValue(100000.0);
    scan->cameraCalc()->adjustedFootprintFrontal()->setRawValue(0.001);
    QVERIFY(scan->layers()->rawValue().toInt() <= most);
    QVERIFY(!backend.messages.isEmpty());
}

// Up from the entrance at the start vertex, around each layer with a climb between layers, and back
// down: with a four-sided orbit and two layers, 1 + 4 + 1 + 4 + 1 segments, built once per burst.
void tst_StructureScanComplexItem::flightPathSegments()
{
    auto scan = _scan(rectangle(30, 20));
    scan->structureHeight()->setRawValue(90.0);
    scan->scanBottomAlt()->setRawValue(50.0);
    scan->cameraCalc()->adjustedFootprintFrontal()->setRawValue(20.0);
    QCOMPARE(scan->layers()->rawValue().toInt(), 2);
    QmlObjectListModel* const segments = scan->flightPathSegments();
    QTRY_COMPARE(segments->count(), 11);
    auto segment = [&](int index) { return segments->objectAt<FlightPathSegment*>(index); };
    const double entrance = scan->entranceAlt()->rawValue().toDouble();
    QCOMPARE(segment(0)->coordinate1(), segment(0)->coordinate2());
    QCOMPARE(segment(0)->coord1AMSLAlt(), entrance);
    QCOMPARE(segment(0)->coord2AMSLAlt(), scan->layerAltitude(0));
    QCOMPARE(segment(5)->coord1AMSLAlt(), scan->layerAltitude(0));
    QCOMPARE(segment(5)->coord2AMSLAlt(), scan->layerAltitude(1));
    QCOMPARE(segment(10)->coord2AMSLAlt(), entrance);
    for (int edge = 1; edge <= 4; edge++) {
        QCOMPARE(segment(edge)->coord1AMSLAlt(), scan->layerAltitude(0));
        QCOMPARE(segment(edge)->coord2AMSLAlt(), scan->layerAltitude(0));
    }
    // A lower outline: fewer layers, the segments follow.
    scan->structureHeight()->setRawValue(70.0);
    QTRY_COMPARE(segments->count(), 6);
}

QTEST_GUILESS_MAIN(tst_StructureScanComplexItem)
#include "tst_StructureScanComplexItem.moc"
