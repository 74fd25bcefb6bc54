// The terrain profile of the plan view: the scale it publishes, the four layers it draws from the
// mission's flight-path segments (vertex counts and positions read back from the scene graph of a
// window), nothing drawn (and nothing NaN) while there is no scale, and one repaint per burst of
// recalculations. The application object is real, since it compresses the queued signals; the terrain
// under the segments comes from the terrain tests' responder on 127.0.0.1 and the items' own terrain
// from the recorder, both from the same heights.
#include "FlightPathSegment.h"
#include "KVXApplication.h"
#include "KVXTestApp.h"
#include "MissionControllerTestFixture.h"
#include "MissionSettingsItem.h"
#include "PlanQmlTypes.h"
#include "QmlObjectListModel.h"
#include "SimpleMissionItem.h"
#include "TerrainProfile.h"
#include "TerrainProfileMarkers.h"
#include "TerrainTestFixture.h"
#include "VTOLLandingComplexItem.h"

#include <QtCore/QMutex>
#include <QtGui/QColor>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>
#include <QtQuick/QSGFlatColorMaterial>
#include <QtQuick/QSGGeometryNode>
#include <QtQuick/QSGImageNode>
#include <QtTest/QtTest>

#include <algorithm>
#include <atomic>
#include <cmath>

using namespace PlanItemTest;

namespace {

// What one layer of the last drawing held.
struct DrawnLayer {
    QString color;
    int drawingMode = -1;
    float lineWidth = 0;
    QList<QPointF> vertices;
};

// The profile with its drawings copied out of the render thread.
class ProbedProfile : public TerrainProfile
{
public:
    using TerrainProfile::TerrainProfile;

    QList<DrawnLayer> layers() const
    {
        QMutexLocker locker(&_mutex);
        return _layers;
    }
    int paints() const { return _paints; }

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override
    {
        QSGNode* const root = TerrainProfile::updatePaintNode(oldNode, data);
        QList<DrawnLayer> layers;
        for (int i = 0; i < root->childCount(); i++) {
            auto* const node = static_cast<QSGGeometryNode*>(root->childAtIndex(i));
            const QSGGeometry* const geometry = node->geometry();
            DrawnLayer layer;
            layer.color = static_cast<QSGFlatColorMaterial*>(node->material())->color().name();
            layer.drawingMode = int(geometry->drawingMode());
            layer.lineWidth = geometry->lineWidth();
            const QSGGeometry::Point2D* const points = geometry->vertexDataAsPoint2D();
            for (int v = 0; v < geometry->vertexCount(); v++) {
                layer.vertices.append(QPointF(points[v].x, points[v].y));
            }
            layers.append(layer);
        }
        {
            QMutexLocker locker(&_mutex);
            _layers = layers;
        }
        _paints++;
        return root;
    }

private:
    mutable QMutex _mutex;
    QList<DrawnLayer> _layers;
    std::atomic<int> _paints { 0 };
};

// The item markers with what their last paint held copied out of the render thread: the vertices
// of the line and bar layers and the place of every label.
class ProbedMarkers : public TerrainProfileMarkers
{
public:
    using TerrainProfileMarkers::TerrainProfileMarkers;

    int lineVertices() const { return _lineVertices; }
    int barVertices() const { return _barVertices; }
    QList<QRectF> labelRects() const
    {
        QMutexLocker locker(&_mutex);
        return _labelRects;
    }
    int paints() const { return _paints; }

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override
    {
        QSGNode* const root = TerrainProfileMarkers::updatePaintNode(oldNode, data);
        _barVertices = static_cast<QSGGeometryNode*>(root->childAtIndex(0))->geometry()->vertexCount();
        _lineVertices = static_cast<QSGGeometryNode*>(root->childAtIndex(1))->geometry()->vertexCount();
        QList<QRectF> rects;
        for (QSGNode* label = root->childAtIndex(2)->firstChild(); label; label = label->nextSibling()) {
            auto* const image = static_cast<QSGImageNode*>(label);
            rects.append(image->texture() ? image->rect() : QRectF());
        }
        {
            QMutexLocker locker(&_mutex);
            _labelRects = rects;
        }
        _paints++;
        return root;
    }

private:
    mutable QMutex _mutex;
    QList<QRectF> _labelRects;
    std::atomic<int> _lineVertices { 0 };
    std::atomic<int> _barVertices { 0 };
    std::atomic<int> _paints { 0 };
};

constexpr int profileHeight = 200;
constexpr double profileWidth = 600;

QGeoCoordinate offset(const QGeoCoordinate& from, double north, double east)
{
    return from.atDistanceAndAzimuth(std::abs(north), north >= 0 ? 0 : 180)
        .atDistanceAndAzimuth(std::abs(east), east >= 0 ? 90 : 270);
}

} // namespace

class tst_TerrainProfile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void createdFromQml();
    void scaleWithoutTerrain_data();
    void scaleWithoutTerrain();
    void terrainSamplesAndCollision();
    void terrainFrameFollowsTerrain();
    void patternLegsReachProfile();
    void nothingToScale_data();
    void nothingToScale();
    void visibleWidthScales();
    void burstCostsOneRepaint();
    void markersFollowItems();

private:
    void _makeController(int mavType = mavTypeQuadrotor);
    SimpleMissionItem* _waypoint(const QGeoCoordinate& coordinate, double altitude, int altitudeMode);
    // Waits until the drawing reflects the controller's latest state.
    void _settle();
    QList<DrawnLayer> _drawing();
    double _altitudeAt(double y) const;

    std::unique_ptr<TestArguments> _args;
    std::unique_ptr<KVXApplication> _app;
    std::unique_ptr<TerrainTest::TerrainServer> _terrain;
    TerrainRecorder* _recorder = nullptr;
    std::unique_ptr<ControllerContext> _context;
    std::unique_ptr<MissionController> _controller;
    std::unique_ptr<QQuickWindow> _window;
    ProbedProfile* _profile = nullptr; // the window's
    QGeoCoordinate _home;
};

void tst_TerrainProfile::initTestCase()
{
    _args = std::make_unique<TestArguments>();
    _app = std::make_unique<KVXApplication>(_args->argc, _args->argv(), true);
    PlanItemTest::initProcess(QStringLiteral("TalvenkoTerrainProfileTest"));
    QVERIFY(MapsTest::initMapEngine());
    _terrain = std::make_unique<TerrainTest::TerrainServer>();
    registerPlanQmlTypes();
}

void tst_TerrainProfile::cleanupTestCase()
{
    _terrain.reset();
}

void tst_TerrainProfile::init()
{
    // Every warning fails but those of the terrain service failing where a test makes it fail.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(
        "^(?!KVXLocation::QGeoTiledMapReply::CommunicationError |Elevation tile fetching returned error: )")));
    // Each test function on terrain tiles of its own; the tile manager keeps the ones it saw.
    const int row = TerrainTest::freshTileRow();
    _home = TerrainTest::cellCentre(TerrainTest::firstTileX, row, 2, 2);
    _home.setAltitude(0);
    _terrain->heights = {};
    _terrain->failingRows.clear();
    _recorder = installTerrainRecorder();
    _recorder->holding = true;

    _window = std::make_unique<QQuickWindow>();
    _window->resize(int(profileWidth) + 40, profileHeight + 40);
    _profile = new ProbedProfile(_window->contentItem());
    _profile->setHeight(profileHeight);
    _profile->setVisibleWidth(profileWidth);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

void tst_TerrainProfile::cleanup()
{
    _window.reset();
    _profile = nullptr;
    _controller.reset();
    _context.reset();
}

void tst_TerrainProfile::_makeController(int mavType)
{
    _context = std::make_unique<ControllerContext>(autopilotPX4, mavType);
    _controller = std::make_unique<MissionController>(_context.get(), false);
    _context->controller = _controller.get();
    _controller->start();
    _controller->settingsItem()->setCoordinate(_home);
}

SimpleMissionItem* tst_TerrainProfile::_waypoint(const QGeoCoordinate& coordinate, double altitude, int altitudeMode)
{
    auto* const item = qobject_cast<SimpleMissionItem*>(_controller->insertSimpleMissionItem(coordinate, -1));
    item->setAltitudeMode(altitudeMode);
    item->altitude()->setRawValue(altitude);
    return item;
}

void tst_TerrainProfile::_settle()
{
    // The controller's recalculations and the profile's own update are queued; a frame follows.
    for (int i = 0; i < 4; i++) {
        QCoreApplication::processEvents();
    }
    const int paints = _profile->paints();
    _profile->update();
    QTRY_VERIFY(_profile->paints() > paints);
}

QList<DrawnLayer> tst_TerrainProfile::_drawing()
{
    const QList<DrawnLayer> layers = _profile->layers();
    for (const DrawnLayer& layer : layers) {
        for (const QPointF& vertex : layer.vertices) {
            if (!std::isfinite(vertex.x()) || !std::isfinite(vertex.y())) {
                qWarning() << "vertex not finite in the" << layer.color << "layer";
            }
        }
    }
    return layers;
}

double tst_TerrainProfile::_altitudeAt(double y) const
{
    return _profile->minAMSLAlt()
        + (profileHeight - y) / profileHeight * (_profile->maxAMSLAlt() - _profile->minAMSLAlt());
}

void tst_TerrainProfile::createdFromQml()
{
    // Painted before any controller is bound: nothing drawn, no warning.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import QtQuick.Window
        import Korvane.Controls 1.0
        Window {
            width: 300; height: 120; visible: true
            TerrainProfile { objectName: "profile"; width: 200; height: 100; visibleWidth: 200 }
        })",
        QUrl(QStringLiteral("qrc:/test/TerrainProfileWindow.qml")));
    std::unique_ptr<QObject> window(component.create());
    QVERIFY2(window, qPrintable(component.errorString()));
    auto* const profile = window->findChild<TerrainProfile*>(QStringLiteral("profile"));
    QVERIFY(profile);
    QVERIFY(profile->flags() & QQuickItem::ItemHasContents);
    QVERIFY(QTest::qWaitForWindowExposed(qobject_cast<QQuickWindow*>(window.get())));
    QTRY_VERIFY(std::isnan(profile->minAMSLAlt()));
    QCOMPARE(profile->pixelsPerMeter(), 0.0);
}

void tst_TerrainProfile::scaleWithoutTerrain_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");

    QTest::newRow("above sea level: a tenth of the range each way") << 120.0 << 220.0 << 110.0 << 230.0;
    QTest::newRow("below sea level: the bottom stays") << -5.0 << 95.0 << -5.0 << 105.0;
}

void tst_TerrainProfile::scaleWithoutTerrain()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, min);
    QFETCH(double, max);

    // The terrain service fails for the whole tile row: no segment has samples.
    _terrain->failingRows = { int(std::lround((_home.latitude() + 90.0) / TerrainTest::tileSize)) };
    _makeController();
    _waypoint(offset(_home, 0, 100), low, PlanAltitudeMode::Relative);
    _waypoint(offset(_home, 0, 300), high, PlanAltitudeMode::Relative);
    _waypoint(offset(_home, 0, 400), low, PlanAltitudeMode::Relative);
    _profile->setMissionController(_controller.get());
    _settle();
    QCOMPARE(_controller->simpleFlightPathSegments()->count(), 2);
    QTRY_COMPARE(_terrain->carpetRequests() > 0, true);
    _settle();

    QCOMPARE(_profile->minAMSLAlt(), min);
    QCOMPARE(_profile->maxAMSLAlt(), max);
    QCOMPARE(_profile->pixelsPerMeter(), profileWidth / _controller->missionDistance());
    QCOMPARE(_profile->width(), profileWidth);

    const QList<DrawnLayer> layers = _drawing();
    QCOMPARE(layers.count(), 4);
    const QStringList colors { QColor("green").name(), QColor("yellow").name(), QColor("orange").name(),
        QColor("red").name() };
    for (int i = 0; i < 4; i++) {
        QCOMPARE(layers[i].color, colors[i]);
        QCOMPARE(layers[i].lineWidth, 2.0f);
        QCOMPARE(layers[i].drawingMode, int(i == 0 ? QSGGeometry::DrawLineStrip : QSGGeometry::DrawLines));
    }
    QVERIFY(layers[TerrainProfile::TerrainLayer].vertices.isEmpty());
    QVERIFY(layers[TerrainProfile::CollisionLayer].vertices.isEmpty());
    // A yellow line along the bottom under each leg, end to end across the whole width.
    const QList<QPointF> unknown = layers[TerrainProfile::UnknownTerrainLayer].vertices;
    QCOMPARE(unknown.count(), 4);
    for (const QPointF& vertex : unknown) {
        QCOMPARE(vertex.y(), double(profileHeight));
    }
    QCOMPARE(unknown[0].x(), 0.0);
    QCOMPARE(unknown[1].x(), unknown[2].x());
    QVERIFY(std::abs(unknown[3].x() - profileWidth) < 0.01);
    // The flight path: the legs' ends at their altitudes.
    const QList<QPointF> path = layers[TerrainProfile::FlightPathLayer].vertices;
    QCOMPARE(path.count(), 4);
    const QList<double> altitudes { low, high, high, low };
    for (int i = 0; i < 4; i++) {
        QVERIFY2(std::abs(_altitudeAt(path[i].y()) - altitudes[i]) < 0.01, qPrintable(QString::number(i)));
    }
}

void tst_TerrainProfile::terrainSamplesAndCollision()
{
    // A ridge of 150 m across the middle of the second leg; everything else at 20 m.
    _terrain->heights = [](int, int, int row, int column) { return row == 2 && column == 6 ? 150 : 20; };
    _makeController();
    _waypoint(offset(_home, 0, 10), 100, PlanAltitudeMode::Relative);
    _waypoint(offset(_home, 0, 200), 100, PlanAltitudeMode::Relative);
    _waypoint(offset(_home, 0, 500), 100, PlanAltitudeMode::Relative);
    _profile->setMissionController(_controller.get());
    _settle();
    QmlObjectListModel* const segments = _controller->simpleFlightPathSegments();
    QCOMPARE(segments->count(), 2);
    auto* const first = segments->objectAt<FlightPathSegment*>(0);
    auto* const second = segments->objectAt<FlightPathSegment*>(1);
    QTRY_VERIFY(!first->amslTerrainHeights().isEmpty() && !second->amslTerrainHeights().isEmpty());
    QTRY_VERIFY(second->terrainCollision());
    QVERIFY(!first->terrainCollision());
    _settle();

    const int samples = int(first->amslTerrainHeights().count() + second->amslTerrainHeights().count());
    const QList<DrawnLayer> layers = _drawing();
    QCOMPARE(layers[TerrainProfile::TerrainLayer].vertices.count(), samples);
    QCOMPARE(layers[TerrainProfile::UnknownTerrainLayer].vertices.count(), 0);
    QCOMPARE(layers[TerrainProfile::FlightPathLayer].vertices.count(), 4);
    // The colliding leg, and only it, in red over its own span.
    const QList<QPointF> red = layers[TerrainProfile::CollisionLayer].vertices;
    QCOMPARE(red.count(), 2);
    const double ppm = _profile->pixelsPerMeter();
    QVERIFY(std::abs(red[0].x() - first->totalDistance() * ppm) < 0.01);
    QVERIFY(std::abs(red[1].x() - (first->totalDistance() + second->totalDistance()) * ppm) < 0.01);
    // The terrain strip: heights from the segments, the ridge its top, the range around it.
    QCOMPARE(_profile->maxAMSLAlt(), 150 + (150 - 20) * 0.1);
    double top = profileHeight;
    for (const QPointF& vertex : layers[TerrainProfile::TerrainLayer].vertices) {
        top = std::min(top, vertex.y());
    }
    QVERIFY(std::abs(_altitudeAt(top) - 150) < 0.01);

    // The last waypoint moved further out: its leg is asked for anew and drawn with the heights it
    // now holds, not the ones drawn before.
    auto* const last = _controller->visualItems()->objectAt<VisualMissionItem*>(3);
    const QVariantList before = second->amslTerrainHeights();
    last->setCoordinate(offset(_home, 0, 800));
    QTRY_VERIFY(second->amslTerrainHeights().count() > before.count());
    _settle();
    const int movedSamples = int(first->amslTerrainHeights().count() + second->amslTerrainHeights().count());
    QCOMPARE(_drawing()[TerrainProfile::TerrainLayer].vertices.count(), movedSamples);
}

void tst_TerrainProfile::terrainFrameFollowsTerrain()
{
    // Around one corner of four terrain cells: 10 to the south-west, 14 to the north-west, 12 to the
    // north-east. A leg from the south-west cell to the north-east one, 57 m long, is sampled three
    // times: at its start, over the north-west cell and at its end.
    const QGeoCoordinate corner = TerrainTest::cellCentre(
        TerrainTest::firstTileX, int(std::lround((_home.latitude() + 90.0) / TerrainTest::tileSize)), 5, 5);
    const QGeoCoordinate cornerPoint(
        corner.latitude() - TerrainTest::cellSize / 2, corner.longitude() - TerrainTest::cellSize / 2);
    const auto height = [cornerPoint](const QGeoCoordinate& at) {
        const bool north = at.latitude() > cornerPoint.latitude();
        const bool east = at.longitude() > cornerPoint.longitude();
        return north ? (east ? 12 : 14) : 10;
    };
    _terrain->heights
        = [height](int x, int y, int row, int column) { return height(TerrainTest::cellCentre(x, y, row, column)); };
    _recorder->heights = height;
    _recorder->holding = false;
    _home = offset(cornerPoint, -40, -40);
    _home.setAltitude(0);
    _makeController();
    SimpleMissionItem* const from = _waypoint(offset(cornerPoint, -10, -30), 50, PlanAltitudeMode::TerrainFrame);
    SimpleMissionItem* const to = _waypoint(offset(cornerPoint, 30, 10), 50, PlanAltitudeMode::TerrainFrame);
    _profile->setMissionController(_controller.get());
    QTRY_COMPARE(from->amslEntryAlt(), 60.0);
    QTRY_COMPARE(to->amslEntryAlt(), 62.0);
    _settle();
    QCOMPARE(_controller->simpleFlightPathSegments()->count(), 1);
    auto* const segment = _controller->simpleFlightPathSegments()->objectAt<FlightPathSegment*>(0);
    QCOMPARE(segment->segmentType(), FlightPathSegment::SegmentTypeTerrainFrame);
    QTRY_COMPARE(segment->amslTerrainHeights(), QVariantList({ 10.0, 14.0, 12.0 }));
    QTRY_COMPARE(segment->coord1AMSLAlt(), 60.0);
    _settle();

    const QList<DrawnLayer> layers = _drawing();
    const QList<QPointF> path = layers[TerrainProfile::FlightPathLayer].vertices;
    // Two lines, 60 to 64 and 64 to 62, the second starting where the first ends.
    QCOMPARE(path.count(), 4);
    const QList<double> altitudes { 60, 64, 64, 62 };
    for (int i = 0; i < 4; i++) {
        QVERIFY2(std::abs(_altitudeAt(path[i].y()) - altitudes[i]) < 0.01,
            qPrintable(QStringLiteral("%1: %2").arg(i).arg(_altitudeAt(path[i].y()))));
    }
    QCOMPARE(path[1], path[2]);
    QCOMPARE(layers[TerrainProfile::TerrainLayer].vertices.count(), 3);
    QVERIFY(layers[TerrainProfile::CollisionLayer].vertices.isEmpty());
    QVERIFY(layers[TerrainProfile::UnknownTerrainLayer].vertices.isEmpty());
}

void tst_TerrainProfile::patternLegsReachProfile()
{
    // Ground at 100 m everywhere: the landing's approach at 30 m over a launch point at 0 runs into it.
    _terrain->heights = [](int, int, int, int) { return 100; };
    _makeController(mavTypeVtolQuadrotor);
    _waypoint(offset(_home, 0, 50), 150, PlanAltitudeMode::Relative);
    auto* const landing = qobject_cast<VTOLLandingComplexItem*>(
        _controller->insertComplexMissionItem(VTOLLandingComplexItem::name, offset(_home, 0, 900), -1));
    QVERIFY(landing);
    landing->setLandingCoordinate(offset(_home, 0, 900));
    _profile->setMissionController(_controller.get());

    const auto segmentsOf = [this, landing] {
        QList<FlightPathSegment*> segments;
        for (QmlObjectListModel* list : { _controller->simpleFlightPathSegments(), landing->flightPathSegments() }) {
            for (int i = 0; i < list->count(); i++) {
                segments << list->objectAt<FlightPathSegment*>(i);
            }
        }
        return segments;
    };
    const auto allHeightsKnown = [&segmentsOf] {
        const QList<FlightPathSegment*> segments = segmentsOf();
        return std::all_of(segments.cbegin(), segments.cend(),
            [](const FlightPathSegment* segment) { return !segment->amslTerrainHeights().isEmpty(); });
    };
    QTRY_VERIFY(landing->flightPathSegments()->count() > 0);
    QTRY_VERIFY(allHeightsKnown());
    _settle();

    // What a pattern's legs announce on the plan when their heights or collisions change reaches the
    // profile through the controller.
    QSignalSpy recalc(_controller.get(), &MissionController::recalcTerrainProfile);
    emit _context->recalcTerrainProfile();
    QCOMPARE(recalc.count(), 1);

    // Only the pattern's own legs change: they are built anew and take the terrain again.
    landing->useLoiterToAlt()->setRawValue(false);
    QTRY_VERIFY(allHeightsKnown());
    QTRY_VERIFY(landing->terrainCollision());

    // Drawn without any further nudge: every sample of the new legs, and the colliding ones in red.
    const auto drawnAsNow = [this, &segmentsOf] {
        int samples = 0;
        int colliding = 0;
        for (const FlightPathSegment* segment : segmentsOf()) {
            samples += int(segment->amslTerrainHeights().count());
            colliding += segment->terrainCollision() ? 1 : 0;
        }
        const QList<DrawnLayer> layers = _profile->layers();
        return layers.count() == 4 && layers[TerrainProfile::TerrainLayer].vertices.count() == samples
            && layers[TerrainProfile::CollisionLayer].vertices.count() == 2 * colliding
            && layers[TerrainProfile::UnknownTerrainLayer].vertices.isEmpty();
    };
    QTRY_VERIFY(drawnAsNow());
    QVERIFY(!_drawing()[TerrainProfile::CollisionLayer].vertices.isEmpty());
}

void tst_TerrainProfile::nothingToScale_data()
{
    QTest::addColumn<QList<double>>("east"); // metres from home
    QTest::addColumn<QList<double>>("altitudes");

    // A climb on the spot: no mission length to divide the width by.
    QTest::newRow("mission distance 0") << QList<double> { 100, 100 } << QList<double> { 50, 60 };
    // Every altitude the same and no terrain: no range to divide the height by.
    QTest::newRow("minimum equals maximum") << QList<double> { 100, 200, 300 } << QList<double> { 50, 50, 50 };
}

void tst_TerrainProfile::nothingToScale()
{
    QFETCH(QList<double>, east);
    QFETCH(QList<double>, altitudes);

    _terrain->failingRows = { int(std::lround((_home.latitude() + 90.0) / TerrainTest::tileSize)) };
    _makeController();
    for (int i = 0; i < east.count(); i++) {
        _waypoint(offset(_home, 0, east[i]), altitudes[i], PlanAltitudeMode::Relative);
    }
    _profile->setMissionController(_controller.get());
    QTRY_COMPARE(_terrain->carpetRequests() > 0, true);
    _settle();
    _settle();
    QVERIFY(_controller->missionDistance() == 0 || _controller->minAMSLAltitude() == _controller->maxAMSLAltitude());
    QVERIFY(std::isfinite(_profile->pixelsPerMeter()));
    const QList<DrawnLayer> layers = _drawing();
    QCOMPARE(layers.count(), 4);
    for (const DrawnLayer& layer : layers) {
        QVERIFY2(layer.vertices.isEmpty(), qPrintable(layer.color));
    }
}

void tst_TerrainProfile::visibleWidthScales()
{
    _terrain->failingRows = { int(std::lround((_home.latitude() + 90.0) / TerrainTest::tileSize)) };
    _makeController();
    _waypoint(offset(_home, 0, 100), 50, PlanAltitudeMode::Relative);
    _waypoint(offset(_home, 0, 300), 80, PlanAltitudeMode::Relative);
    _profile->setMissionController(_controller.get());
    _settle();
    const double ppm = _profile->pixelsPerMeter();
    QVERIFY(ppm > 0);
    QSignalSpy widthChanged(_profile, &QQuickItem::widthChanged);
    _profile->setVisibleWidth(profileWidth / 2);
    _settle();
    QCOMPARE(_profile->pixelsPerMeter(), ppm / 2);
    QCOMPARE(_profile->width(), profileWidth / 2);
    QCOMPARE(widthChanged.count(), 1);
    const QList<QPointF> path = _drawing()[TerrainProfile::FlightPathLayer].vertices;
    QCOMPARE(path.count(), 2);
    QVERIFY(std::abs(path[1].x() - profileWidth / 2) < 0.01);
}

void tst_TerrainProfile::burstCostsOneRepaint()
{
    _makeController();
    _waypoint(offset(_home, 0, 100), 50, PlanAltitudeMode::Relative);
    _profile->setMissionController(_controller.get());
    _settle();
    const int paints = _profile->paints();
    for (int i = 0; i < 50; i++) {
        emit _controller->recalcTerrainProfile();
    }
    QTRY_VERIFY(_profile->paints() > paints);
    QCoreApplication::processEvents();
    QCOMPARE(_profile->paints(), paints + 1);
}

// The item markers on the profile's scale: one line and label per item flown through (home has
// none), a pattern's bar and exit line with its name on the second row, labels kept inside the
// plot, the current item's label marked; after a drag every marker stands where the items' new
// distances put it, and a click on a label names its item.
void tst_TerrainProfile::markersFollowItems()
{
    _terrain->failingRows = { int(std::lround((_home.latitude() + 90.0) / TerrainTest::tileSize)) };
    _makeController(mavTypeVtolQuadrotor);
    _waypoint(offset(_home, 0, 20), 50, PlanAltitudeMode::Relative);
    SimpleMissionItem* const dragged = _waypoint(offset(_home, 0, 300), 80, PlanAltitudeMode::Relative);
    _waypoint(offset(_home, 0, 600), 60, PlanAltitudeMode::Relative);
    auto* const landing = qobject_cast<VTOLLandingComplexItem*>(
        _controller->insertComplexMissionItem(VTOLLandingComplexItem::name, offset(_home, 0, 1200), -1));
    QVERIFY(landing);
    landing->setLandingCoordinate(offset(_home, 0, 1200));

    auto* const markers = new ProbedMarkers(_window->contentItem());
    markers->setSize(QSizeF(profileWidth, profileHeight));
    markers->setLabelHeight(16);
    markers->setLabelPadding(6);
    connect(_profile, &TerrainProfile::pixelsPerMeterChanged, markers,
        [this, markers] { markers->setPixelsPerMeter(_profile->pixelsPerMeter()); });
    markers->setMissionController(_controller.get());
    _profile->setMissionController(_controller.get());
    _settle();
    _settle();
    QVERIFY(_profile->pixelsPerMeter() > 0);
    QCOMPARE(markers->pixelsPerMeter(), _profile->pixelsPerMeter());

    const auto expectMarkersAtItems = [this, markers, landing] {
        const double ppm = _profile->pixelsPerMeter();
        const QVariantList laidOut = markers->markers();
        QmlObjectListModel* const items = _controller->visualItems();
        QCOMPARE(laidOut.count(), items->count() - 1);
        for (int i = 1; i < items->count(); i++) {
            auto* const item = items->objectAt<VisualMissionItem*>(i);
            const QVariantMap marker = laidOut.at(i - 1).toMap();
            QCOMPARE(marker.value(QStringLiteral("sequenceNumber")).toInt(), item->sequenceNumber());
            QVERIFY2(std::abs(marker.value(QStringLiteral("x")).toDouble() - item->distanceFromStart() * ppm) < 1e-9,
                qPrintable(QString::number(i)));
            const QRectF labelRect = marker.value(QStringLiteral("labelRect")).toRectF();
            QVERIFY(labelRect.left() >= 0 && labelRect.right() <= profileWidth + 1e-9);
            QCOMPARE(labelRect.height(), 16.0);
            if (item == landing) {
                QCOMPARE(marker.value(QStringLiteral("label")).toString(), landing->patternName());
                QCOMPARE(marker.value(QStringLiteral("barWidth")).toDouble(), landing->complexDistance() * ppm);
                QCOMPARE(labelRect.top(), 16.0);
            } else {
                QCOMPARE(marker.value(QStringLiteral("label")).toString(), QString::number(item->sequenceNumber()));
                QCOMPARE(marker.value(QStringLiteral("barWidth")).toDouble(), 0.0);
                QCOMPARE(labelRect.top(), 0.0);
            }
            QCOMPARE(marker.value(QStringLiteral("current")).toBool(), item->isCurrentItem());
        }
    };
    expectMarkersAtItems();
    // The first label sits against the left edge rather than half outside it.
    QCOMPARE(markers->markers().first().toMap().value(QStringLiteral("labelRect")).toRectF().left(), 0.0);

    // Drawn: a line per item and two for the pattern, its bar, a label each where laid out.
    const auto drawnAsLaidOut = [markers] {
        QList<QRectF> expected;
        for (const QVariant& marker : markers->markers()) {
            expected << marker.toMap().value(QStringLiteral("labelRect")).toRectF();
        }
        return markers->lineVertices() == 6 * (markers->markerCount() + 1) && markers->barVertices() == 6
            && markers->labelRects() == expected;
    };
    QTRY_VERIFY(drawnAsLaidOut());

    // A drag: the mission grows, the scale shrinks, every marker moves.
    const double before = _controller->missionDistance();
    dragged->setCoordinate(offset(_home, 250, 300));
    _settle();
    _settle();
    QVERIFY(_controller->missionDistance() > before + 100);
    expectMarkersAtItems();
    QTRY_VERIFY(drawnAsLaidOut());

    // The current item's label is marked; a click on a label names its item, off the labels none.
    _controller->setCurrentPlanViewSeqNum(dragged->sequenceNumber(), false);
    _settle();
    expectMarkersAtItems();
    const QVariantList laidOut = markers->markers();
    for (const QVariant& entry : laidOut) {
        const QVariantMap marker = entry.toMap();
        const QRectF labelRect = marker.value(QStringLiteral("labelRect")).toRectF();
        // Labels may overlap; the one drawn on top answers.
        int topmost = -1;
        for (const QVariant& other : laidOut) {
            if (other.toMap().value(QStringLiteral("labelRect")).toRectF().contains(labelRect.center())) {
                topmost = other.toMap().value(QStringLiteral("sequenceNumber")).toInt();
            }
        }
        QCOMPARE(markers->sequenceNumberAt(labelRect.center().x(), labelRect.center().y()), topmost);
    }
    QCOMPARE(markers->sequenceNumberAt(profileWidth / 2, profileHeight - 1), -1);
}

QTEST_APPLESS_MAIN(tst_TerrainProfile)
#include "tst_TerrainProfile.moc"
