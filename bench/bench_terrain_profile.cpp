// The plan view's terrain profile over a mission of 5,000 legs, each with its terrain samples: the
// profile's own redraw (the scale in the polish step, then the four layers' vertices), and the whole
// round after one drag of an item (the mission controller's segment rebuild and statistics pass, then
// the redraw). Every leg draws its terrain and its flight path (the counters give each layer's
// vertices). The redraw's target is a share of one 16 ms frame. The legs' terrain comes from the
// terrain tests' responder on 127.0.0.1; the items' own terrain never answers. The application object
// is the program's, which compresses the queued recalculations.
#include "FlightPathSegment.h"
#include "KVXApplication.h"
#include "MissionControllerTestFixture.h"
#include "MissionSettingsItem.h"
#include "TerrainProfile.h"
#include "TerrainTestFixture.h"
#include "VisualMissionItem.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtQuick/QSGGeometryNode>

#include <benchmark/benchmark.h>

#include <memory>

using namespace PlanItemTest;

namespace {

constexpr int legCount = 5000;

// The profile's two steps called directly, as the window's polish and sync would call them.
class BenchProfile : public TerrainProfile
{
public:
    void redraw()
    {
        updatePolish();
        _root = updatePaintNode(_root, nullptr);
    }
    int vertexCount() const
    {
        int count = 0;
        for (int i = 0; _root && i < _root->childCount(); i++) {
            count += layerVertexCount(i);
        }
        return count;
    }
    // Of one layer: 0 terrain, 1 unknown terrain, 2 flight path, 3 collisions.
    int layerVertexCount(int layer) const
    {
        return _root && layer < _root->childCount()
            ? static_cast<QSGGeometryNode*>(_root->childAtIndex(layer))->geometry()->vertexCount()
            : 0;
    }
    ~BenchProfile() override { delete _root; }

private:
    QSGNode* _root = nullptr;
};

struct Plan {
    Plan()
        : context(autopilotPX4, mavTypeQuadrotor)
        , controller(&context, false)
    {
        context.controller = &controller;
        controller.start();
        profile.setHeight(200);
        profile.setVisibleWidth(1500);
        profile.setMissionController(&controller);
    }

    bool load()
    {
        const QGeoCoordinate home = TerrainTest::cellCentre(TerrainTest::firstTileX, TerrainTest::firstTileY + 3);
        QByteArray text = eastboundWaypointFile(QGeoCoordinate(home.latitude(), home.longitude(), 0), legCount + 1, 10);
        QBuffer buffer(&text);
        buffer.open(QIODevice::ReadOnly);
        QString errorString;
        if (!controller._loadTextFile(&buffer, errorString)) {
            return false;
        }
        // The file's home is a position without a height, which the home's own terrain would
        // give (it never answers here): without it no leg has an altitude above sea level and the
        // flight path draws nothing. The ground under the home, as the terrain server has it.
        controller.settingsItem()->plannedHomePositionAltitude()->setRawValue(
            TerrainTest::heightAt(TerrainTest::firstTileX, TerrainTest::firstTileY + 3, 0, 0));
        settle();
        // Every leg's terrain from the responder, within a minute.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            if (withTerrain() == controller.simpleFlightPathSegments()->count()) {
                settle();
                return true;
            }
        }
        return false;
    }

    int withTerrain()
    {
        int count = 0;
        QmlObjectListModel* const segments = controller.simpleFlightPathSegments();
        for (int i = 0; i < segments->count(); i++) {
            count += segments->objectAt<FlightPathSegment*>(i)->amslTerrainHeights().isEmpty() ? 0 : 1;
        }
        return count;
    }

    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    ControllerContext context;
    MissionController controller;
    BenchProfile profile;
};

std::unique_ptr<Plan> g_plan;

Plan* plan(benchmark::State& state)
{
    if (!g_plan) {
        g_plan = std::make_unique<Plan>();
        if (!g_plan->load()) {
            g_plan.reset();
        }
    }
    if (!g_plan) {
        state.SkipWithError("the mission or its terrain did not load");
        return nullptr;
    }
    // Every layer the figures are meant to include: terrain and a flight path line per leg.
    g_plan->profile.redraw();
    const int legs = g_plan->controller.simpleFlightPathSegments()->count();
    if (legs < legCount || g_plan->profile.layerVertexCount(0) < 2 * legs
        || g_plan->profile.layerVertexCount(2) != 2 * legs) {
        state.SkipWithError("the profile does not draw the terrain and flight path of every leg");
        return nullptr;
    }
    return g_plan.get();
}

void BM_ProfileRedraw5000(benchmark::State& state)
{
    Plan* const p = plan(state);
    if (!p) {
        return;
    }
    for (auto _ : state) {
        p->profile.redraw();
    }
    state.counters["segments"] = double(p->controller.simpleFlightPathSegments()->count());
    state.counters["vertices"] = double(p->profile.vertexCount());
    state.counters["terrain"] = double(p->profile.layerVertexCount(0));
    state.counters["unknown"] = double(p->profile.layerVertexCount(1));
    state.counters["path"] = double(p->profile.layerVertexCount(2));
    state.counters["collide"] = double(p->profile.layerVertexCount(3));
}
BENCHMARK(BM_ProfileRedraw5000)->Unit(benchmark::kMillisecond);

void BM_DragAndRedraw5000(benchmark::State& state)
{
    Plan* const p = plan(state);
    if (!p) {
        return;
    }
    auto* const dragged = p->controller.visualItems()->objectAt<VisualMissionItem*>(legCount / 2);
    for (auto _ : state) {
        dragged->setCoordinate(dragged->coordinate().atDistanceAndAzimuth(1, 0));
        emit p->controller._recalcFlightPathSegmentsSignal();
        p->settle();
        p->profile.redraw();
    }
    state.counters["vertices"] = double(p->profile.vertexCount());
    state.counters["path"] = double(p->profile.layerVertexCount(2));
}
BENCHMARK(BM_DragAndRedraw5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    int appArgc = 1;
    char appName[] = "bench_terrain_profile";
    char* appArgv[] = { appName, nullptr };
    qputenv("QT_QPA_PLATFORM", "offscreen");
    KVXApplication app(appArgc, appArgv, true);
    PlanItemTest::initProcess(QStringLiteral("TalvenkoTerrainProfileBench"));
    if (!MapsTest::initMapEngine()) {
        return 1;
    }
    auto terrain = std::make_unique<TerrainTest::TerrainServer>();
    installTerrainRecorder()->holding = true;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_plan.reset();
    return 0;
}
