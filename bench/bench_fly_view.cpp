// Frame time of the Fly view in the real main window under Xvfb (or any display): the window is
// redrawn continuously while one or ten scripted vehicles stream ATTITUDE at 50 Hz and
// GLOBAL_POSITION_INT at 10 Hz over UDP on 127.0.0.1. Reports the median and 99th percentile frame
// time, the median of each phase of a frame, and the process's processor time, whole and per
// vehicle. Run it with a display (QT_QUICK_BACKEND=software for the software renderer):
//   xvfb-run -s "-screen 0 1920x1080x24" build/release/bench/bench_fly_view

#include "FlyViewTestSupport.h"
#include "VehicleTerrainAltitude.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

FlyViewTest::App& app()
{
    static FlyViewTest::App theApp;
    return theApp;
}

constexpr int measureMsecs = 5000;

void BM_FlyViewFrames(benchmark::State& state)
{
    const int vehicleCount = int(state.range(0));
    QQuickWindow* window = app().window;
    std::vector<std::unique_ptr<FlyViewTest::VehicleConnection>> vehicles;
    for (int i = 0; i < vehicleCount; i++) {
        vehicles.push_back(std::make_unique<FlyViewTest::VehicleConnection>(uint8_t(i + 1)));
        if (!vehicles.back()->connect(QStringLiteral("Bench link %1").arg(i + 1))) {
            state.SkipWithError("vehicle did not connect");
            return;
        }
        vehicles.back()->fly(47.3977 + i * 0.0005, 8.5456);
    }
    // The streams: ATTITUDE every 20 ms, GLOBAL_POSITION_INT every fifth tick.
    int tick = 0;
    QTimer stream;
    stream.setTimerType(Qt::PreciseTimer);
    QObject::connect(&stream, &QTimer::timeout, [&vehicles, &tick] {
        tick++;
        for (size_t i = 0; i < vehicles.size(); i++) {
            TestVehicle& vehicle = vehicles[i]->vehicle;
            const float roll = float(0.3 * std::sin(tick * 0.05 + double(i)));
            vehicle.send(mavlink_pack_attitude, uint32_t(tick * 20), roll, 0.1f, float(tick * 0.01), 0.0f, 0.0f, 0.0f);
            if (tick % 5 == 0) {
                vehicles[i]->sendPosition(47.3977 + double(i) * 0.0005 + tick * 1e-6, 8.5456 + tick * 1e-6, 30.0);
            }
        }
    });
    stream.start(20);

    for (auto _ : state) {
        std::vector<double> frames;
        QElapsedTimer clock;
        qint64 last = -1;
        // Where each frame goes: the GUI thread's own work between frames (messages, bindings),
        // polish, sync, render and swap, in the order the basic render loop runs them.
        enum Phase { Between, Polish, Sync, Render, Swap, PhaseCount };
        std::vector<double> phases[PhaseCount];
        qint64 mark = -1;
        const auto phaseEnds = [&](Phase phase) {
            const qint64 now = clock.nsecsElapsed();
            if (mark >= 0) {
                phases[phase].push_back(double(now - mark) / 1e6);
            }
            mark = now;
        };
        QList<QMetaObject::Connection> onPhases {
            QObject::connect(
                window, &QQuickWindow::afterAnimating, window, [&] { phaseEnds(Between); }, Qt::DirectConnection),
            QObject::connect(
                window, &QQuickWindow::beforeSynchronizing, window, [&] { phaseEnds(Polish); }, Qt::DirectConnection),
            QObject::connect(
                window, &QQuickWindow::afterSynchronizing, window, [&] { phaseEnds(Sync); }, Qt::DirectConnection),
            QObject::connect(
                window, &QQuickWindow::beforeRendering, window, [&] { mark = clock.nsecsElapsed(); },
                Qt::DirectConnection),
            QObject::connect(
                window, &QQuickWindow::afterRendering, window, [&] { phaseEnds(Render); }, Qt::DirectConnection),
        };
        auto onSwap = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            phaseEnds(Swap);
            const qint64 now = clock.nsecsElapsed();
            if (last >= 0) {
                frames.push_back(double(now - last) / 1e6);
            }
            last = now;
            window->update(); // redrawn continuously: every frame costs what a changing view costs
        });
        clock.start();
        const std::clock_t cpuStart = std::clock();
        window->update();
        QTest::qWait(measureMsecs);
        const double cpuSeconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        QObject::disconnect(onSwap);
        for (const QMetaObject::Connection& connection : onPhases) {
            QObject::disconnect(connection);
        }
        if (frames.size() < 10) {
            state.SkipWithError("the window drew no frames");
            return;
        }
        std::sort(frames.begin(), frames.end());
        state.SetIterationTime(double(clock.elapsed()) / 1000.0);
        state.counters["frames"] = double(frames.size());
        state.counters["median ms"] = frames[frames.size() / 2];
        state.counters["p99 ms"] = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
        const char* const names[PhaseCount] = { "between ms", "polish ms", "sync ms", "render ms", "swap ms" };
        for (int phase = 0; phase < PhaseCount; phase++) {
            std::vector<double>& times = phases[phase];
            std::sort(times.begin(), times.end());
            state.counters[names[phase]] = times.empty() ? 0.0 : times[times.size() / 2];
        }
        const double cpuPercent = 100.0 * cpuSeconds / (measureMsecs / 1000.0);
        state.counters["CPU %"] = cpuPercent;
        state.counters["CPU % per vehicle"] = cpuPercent / vehicleCount;
    }
    stream.stop();
    vehicles.clear();
    FlyViewTest::waitForNoVehicles();
}

} // namespace

BENCHMARK(BM_FlyViewFrames)->Arg(1)->Arg(10)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // One thread renders in step with the GUI thread, so the frame intervals are the frames' cost.
    qputenv("QSG_RENDER_LOOP", "basic");
    // The platform paces requested updates with a 5 ms timer of its own; without it the interval
    // between two frames is what the frame cost, not the pacing.
    if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME")) {
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    }
    // The local tile server draws map pictures, no elevation tiles: the vehicles ask no terrain.
    VehicleTerrainAltitude::setTerrainServiceEnabled(false);
    if (!app().boot()) {
        return 1;
    }
    app().window->resize(1920, 1080);
    FlyViewTest::TileServer tiles;
    if (!tiles.start()) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    app().shutDown();
    return 0;
}
