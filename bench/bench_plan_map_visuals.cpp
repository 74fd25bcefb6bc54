// The plan view's map visuals with a 5,000-waypoint mission (5,000 flight-path segments) in the
// real main window: after one waypoint is dragged, the time until the window has drawn the moved
// plan (the controller's queued segment rebuild and statistics pass, the map items' repaint and
// the frame that shows them), and the redraw of everything after a pan. Needs a display:
//   xvfb-run -s "-screen 0 1920x1080x24" build/release/bench/bench_plan_map_visuals

#include "PlanViewTestSupport.h"
#include "VehicleTerrainAltitude.h"
#include "VisualMissionItem.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <vector>

namespace {

constexpr int waypointCount = 5000;
const QGeoCoordinate home(47.3977, 8.5456, 0);

FlyViewTest::App& app()
{
    static FlyViewTest::App theApp;
    return theApp;
}

// Waypoints back and forth over a square of about 700 m, all of it on the screen.
QByteArray serpentineFile()
{
    QByteArray text("KVX WPL 110\n");
    const int perRow = 71;
    const QGeoCoordinate corner = home.atDistanceAndAzimuth(350, 225);
    for (int i = 0; i <= waypointCount; i++) {
        const int row = i / perRow;
        const int column = row % 2 == 0 ? i % perRow : perRow - 1 - i % perRow;
        const QGeoCoordinate coordinate
            = i == 0 ? home : corner.atDistanceAndAzimuth(row * 10.0, 0).atDistanceAndAzimuth(column * 10.0, 90);
        text += QStringLiteral("%1\t0\t%2\t16\t0\t0\t0\t0\t%3\t%4\t50\t1\n")
                    .arg(i)
                    .arg(i == 0 ? 0 : 3)
                    .arg(coordinate.latitude(), 0, 'f', 7)
                    .arg(coordinate.longitude(), 0, 'f', 7)
                    .toLatin1();
    }
    return text;
}

double waitForFrame(QQuickWindow* window, const QElapsedTimer& clock)
{
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    window->update();
    swapped.wait(5000);
    return double(clock.nsecsElapsed()) / 1e6;
}

// The end of the first frame swapped after a time, waiting for it while the window has something
// to draw; failing that, the last frame swapped before it.
double waitForFrameAfter(QQuickWindow* window, const std::vector<double>& swaps, double after)
{
    if (swaps.empty() || swaps.back() < after) {
        QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
        swapped.wait(200);
    }
    for (const double swap : swaps) {
        if (swap >= after) {
            return swap;
        }
    }
    return swaps.empty() ? after : swaps.back();
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
}

void report(benchmark::State& state, std::vector<double>& times)
{
    std::sort(times.begin(), times.end());
    state.counters["median ms"] = times[times.size() / 2];
    state.counters["p90 ms"] = times[std::min(times.size() - 1, times.size() * 9 / 10)];
}

PlanMasterController* loadedPlan(benchmark::State& state)
{
    static bool loaded = false;
    PlanMasterController* const master = PlanViewTest::planMaster(app().window);
    if (!loaded) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("serpentine.waypoints"));
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(serpentineFile());
        out.close();
        if (!master->loadFromFile(file)) {
            state.SkipWithError("the plan did not load");
            return nullptr;
        }
        QQuickItem* const map = FlyViewTest::findItem(app().window, QStringLiteral("planViewMap"));
        map->setProperty("center", QVariant::fromValue(home));
        map->setProperty("zoomLevel", 16.0);
        // Tiles still coming in repaint the whole map: a drag is measured over a map at rest.
        if (!QTest::qWaitFor([map] { return map->property("tilesLoaded").toBool(); }, 30000)) {
            state.SkipWithError("the map's tiles did not load");
            return nullptr;
        }
        QTest::qWait(500);
        loaded = true;
    }
    return master;
}

void BM_DragRedraw5000(benchmark::State& state)
{
    PlanMasterController* const master = loadedPlan(state);
    if (!master) {
        return;
    }
    MissionController* const mission = master->missionController();
    QQuickItem* const line = FlyViewTest::findItem(app().window, QStringLiteral("planMissionLine"));
    if (!line || line->property("segmentCount").toInt() < waypointCount - 1) {
        state.SkipWithError("the mission line does not hold the segments");
        return;
    }
    auto* const dragged = mission->visualItems()->objectAt<VisualMissionItem*>(waypointCount / 2);
    const QGeoCoordinate start = dragged->coordinate();
    std::vector<double> times;
    std::vector<double> moveTimes;
    std::vector<double> eventTimes;
    std::vector<double> frameCounts;
    int step = 0;
    QElapsedTimer clock;
    // When each frame was handed over, on the iteration's clock.
    std::vector<double> swaps;
    const QMetaObject::Connection swapWatch = QObject::connect(app().window, &QQuickWindow::frameSwapped,
        [&swaps, &clock] { swaps.push_back(double(clock.nsecsElapsed()) / 1e6); });
    for (auto _ : state) {
        swaps.clear();
        clock.start();
        dragged->setCoordinate(start.atDistanceAndAzimuth(2.0 * (++step % 5), 45));
        // What the move does at once: the item's own legs, its marker and the bindings on them.
        moveTimes.push_back(double(clock.nsecsElapsed()) / 1e6);
        // The queued rebuild and statistics pass (and the bindings they move); a frame that fell
        // due meanwhile is drawn in here.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const double passesDone = double(clock.nsecsElapsed()) / 1e6;
        eventTimes.push_back(passesDone);
        // The frame that shows the moved plan: the one drawn after the passes, or, when the
        // window had nothing left to draw by then, the last one drawn while they ran. No frame is
        // asked for here: that would measure a second frame the drag does not cost.
        const double ms = waitForFrameAfter(app().window, swaps, passesDone);
        // Frames swapped up to the one that shows the plan: one when the passes ran ahead of it.
        frameCounts.push_back(double(std::count_if(swaps.begin(), swaps.end(), [ms](double swap) { return swap <= ms; })));
        times.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    QObject::disconnect(swapWatch);
    state.counters["segments"] = line->property("segmentCount").toDouble();
    // The part before the frame: the controller's passes and what the views do on their signals.
    state.counters["move ms"] = median(moveTimes);
    state.counters["events ms"] = median(eventTimes);
    state.counters["frames"] = median(frameCounts);
    report(state, times);
}

// The whole plan drawn again: the map panned by a pixel and back, in turn.
void BM_PanRedraw5000(benchmark::State& state)
{
    if (!loadedPlan(state)) {
        return;
    }
    QQuickItem* const map = FlyViewTest::findItem(app().window, QStringLiteral("planViewMap"));
    const QGeoCoordinate center = map->property("center").value<QGeoCoordinate>();
    QGeoCoordinate panned;
    QMetaObject::invokeMethod(map, "toCoordinate", Q_RETURN_ARG(QGeoCoordinate, panned),
        Q_ARG(QPointF, QPointF(map->width() / 2 + 1, map->height() / 2)));
    std::vector<double> times;
    int step = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        map->setProperty("center", QVariant::fromValue(++step % 2 ? panned : center));
        const double ms = waitForFrame(app().window, clock);
        times.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    report(state, times);
}

} // namespace

BENCHMARK(BM_DragRedraw5000)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanRedraw5000)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    qputenv("QSG_RENDER_LOOP", "basic");
    VehicleTerrainAltitude::setTerrainServiceEnabled(false);
    if (!app().boot()) {
        return 1;
    }
    app().window->resize(1920, 1080);
    PlanViewTest::PlanTileServer tiles;
    if (!tiles.start() || !PlanViewTest::showPlanView(app().window)) {
        return 1;
    }
    FlyViewTest::closePopups(app().window);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    app().shutDown();
    return 0;
}
