// Mission controller on a 5,000-waypoint mission: loading it from a waypoint file (the list swap,
// numbering and initialisation, then its first segment rebuild and statistics pass), and the
// recalculation after one drag of an item (a segment rebuild that keeps every unchanged segment,
// and a statistics pass); the drag's target is one 16 ms frame. Terrain stays local: the items'
// queries never answer and the network is down. The application object is the program's, which
// compresses the queued recalculations.
#include "KVXApplication.h"
#include "KVXDeviceInfo.h"
#include "MissionControllerTestFixture.h"
#include "VisualMissionItem.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

using namespace PlanItemTest;

namespace {

constexpr int waypointCount = 5000;
const QGeoCoordinate home(47.3977, 8.5456, 0);

QByteArray waypointFile(int count)
{
    return eastboundWaypointFile(home, count, 10);
}

struct Plan {
    Plan()
        : context(autopilotPX4, mavTypeQuadrotor)
        , controller(&context, false)
    {
        context.controller = &controller;
        controller.start();
    }

    bool load(const QByteArray& text)
    {
        QBuffer buffer;
        buffer.setData(text);
        buffer.open(QIODevice::ReadOnly);
        QString errorString;
        return controller._loadTextFile(&buffer, errorString);
    }

    // The queued recalculations: the segment rebuild, then the statistics pass it asks for.
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    ControllerContext context;
    MissionController controller;
};

void BM_Load5000(benchmark::State& state)
{
    const QByteArray text = waypointFile(waypointCount);
    for (auto _ : state) {
        state.PauseTiming();
        auto plan = std::make_unique<Plan>();
        state.ResumeTiming();
        if (!plan->load(text)) {
            state.SkipWithError("the mission did not load");
            break;
        }
        plan->settle();
        state.PauseTiming();
        plan.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Load5000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DragRebuild5000(benchmark::State& state)
{
    Plan plan;
    if (!plan.load(waypointFile(waypointCount))) {
        state.SkipWithError("the mission did not load");
        return;
    }
    plan.settle();
    auto* const dragged = plan.controller.visualItems()->objectAt<VisualMissionItem*>(waypointCount / 2);
    const int rebuildsBefore = plan.controller.segmentRebuildCount();
    const int passesBefore = plan.controller.flightStatusPassCount();
    for (auto _ : state) {
        dragged->setCoordinate(dragged->coordinate().atDistanceAndAzimuth(1, 0));
        emit plan.controller._recalcFlightPathSegmentsSignal();
        plan.settle();
    }
    state.counters["rebuilds"] = double(plan.controller.segmentRebuildCount() - rebuildsBefore);
    state.counters["passes"] = double(plan.controller.flightStatusPassCount() - passesBefore);
}
BENCHMARK(BM_DragRebuild5000)->Unit(benchmark::kMillisecond);

// A drag as the map makes it: the item moves, its legs follow on their own, and the one queued
// statistics pass follows.
void BM_DragMove5000(benchmark::State& state)
{
    Plan plan;
    if (!plan.load(waypointFile(waypointCount))) {
        state.SkipWithError("the mission did not load");
        return;
    }
    plan.settle();
    auto* const dragged = plan.controller.visualItems()->objectAt<VisualMissionItem*>(waypointCount / 2);
    const int rebuildsBefore = plan.controller.segmentRebuildCount();
    const int passesBefore = plan.controller.flightStatusPassCount();
    for (auto _ : state) {
        dragged->setCoordinate(dragged->coordinate().atDistanceAndAzimuth(1, 0));
        plan.settle();
    }
    state.counters["rebuilds"] = double(plan.controller.segmentRebuildCount() - rebuildsBefore);
    state.counters["passes"] = double(plan.controller.flightStatusPassCount() - passesBefore);
}
BENCHMARK(BM_DragMove5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    int appArgc = 1;
    char appName[] = "bench_mission_controller";
    char* appArgv[] = { appName, nullptr };
    KVXApplication app(appArgc, appArgv, true);
    PlanItemTest::initProcess(QStringLiteral("TalvenkoMissionControllerBench"));
    KVXDeviceInfo::setInternetAvailableProvider([] { return false; });
    installTerrainRecorder()->holding = true;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
