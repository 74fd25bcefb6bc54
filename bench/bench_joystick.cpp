// The joystick's manual control: the cost of one axis pass (four axes normalised and shaped) with
// its MANUAL_CONTROL send to a vehicle linked over UDP on 127.0.0.1, and the spread of the intervals
// between MANUAL_CONTROL frames as the scripted test vehicle receives them while a scripted device
// polls at 25 and 200 Hz (median and 99th percentile, milliseconds).
// Run a Release build: scripts/bench.sh

#include "../test/joystick/ScriptedJoystick.h"
#include "../test/vehicle/VehicleTestFixture.h"
#include "BenchSupport.h"
#include "JoystickManager.h"
#include "JoystickVehicle.h"
#include "VehicleJoystickAdapter.h"

#include <QtCore/QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

constexpr uint32_t manualControlId = 69;

std::unique_ptr<JoystickManager> joysticks;

JoystickVehicle* linkJoystickVehicle(TestVehicle& testVehicle, VehicleTest::Links& links)
{
    return VehicleJoystickAdapter::forVehicle(VehicleTest::linkVehicle(testVehicle, links));
}

void BM_AxisPassAndSend(benchmark::State& state)
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    JoystickVehicle* const vehicle = linkJoystickVehicle(testVehicle, links);
    if (!vehicle) {
        state.SkipWithError("no vehicle");
        return;
    }
    const AxisCalibration calibration;
    int raw = 0;
    for (auto _ : state) {
        raw = (raw + 977) % 32767;
        float roll = Joystick::normaliseAxis(raw, calibration, true);
        float pitch = Joystick::normaliseAxis(-raw, calibration, true);
        float yaw = Joystick::normaliseAxis(raw / 2, calibration, true);
        float throttle = Joystick::normaliseAxis(raw / 3, calibration, false);
        roll = Joystick::exponentialShaped(Joystick::circleCorrected(roll), -0.3f);
        pitch = Joystick::exponentialShaped(Joystick::circleCorrected(pitch), -0.3f);
        yaw = Joystick::exponentialShaped(Joystick::circleCorrected(yaw), -0.3f);
        throttle = (Joystick::circleCorrected(throttle) + 1) * 0.5f;
        vehicle->sendManualControl(roll, pitch, yaw, throttle, 0);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ManualControlIntervals(benchmark::State& state)
{
    const float frequency = float(state.range(0));
    const int frames = state.range(0) >= 100 ? 400 : 100;
    for (auto _ : state) {
        VehicleTest::Links links;
        TestVehicle testVehicle;
        JoystickVehicle* const vehicle = linkJoystickVehicle(testVehicle, links);
        if (!vehicle) {
            state.SkipWithError("no vehicle");
            return;
        }
        ScriptedJoystick joystick(QStringLiteral("Bench"), 4, 4, 0);
        for (int axis = 0; axis < 4; axis++) {
            joystick.storeAxisCalibration(axis, AxisCalibration());
            joystick.assignFunctionAxis(axis, axis);
        }
        joystick.setCalibrated(true);
        joystick.setAxisFrequencyHz(frequency);
        vehicle->setJoystickEnabled(true);
        QElapsedTimer timer;
        timer.start();
        joystick.bindToVehicle(vehicle);
        (void)QTest::qWaitFor([&] { return testVehicle.receivedCount(manualControlId) >= frames + 1; }, 60000);
        joystick.unbindVehicle();
        joystick.wait(2000);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        const QList<TestVehicle::Frame> received = testVehicle.receivedOf(manualControlId);
        if (received.count() < frames + 1) {
            state.SkipWithError("too few frames");
            return;
        }
        std::vector<qint64> intervals;
        for (int i = 1; i <= frames; i++) {
            intervals.push_back(received.at(i).msecs - received.at(i - 1).msecs);
        }
        std::sort(intervals.begin(), intervals.end());
        state.counters["median_ms"] = double(intervals[intervals.size() / 2]);
        state.counters["p99_ms"] = double(intervals[std::min(intervals.size() - 1, intervals.size() * 99 / 100)]);
        state.counters["min_ms"] = double(intervals.front());
    }
}

BENCHMARK(BM_AxisPassAndSend)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ManualControlIntervals)
    ->Arg(25)
    ->Arg(200)
    ->ArgName("hz")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::runBenchmarks(
        argc, argv,
        [] {
            VehicleTest::initProcess(QStringLiteral("TalvenkoJoystickBench"));
            MultiVehicleManager::instance()->setGcsHeartBeatEnabled(false);
            joysticks = std::make_unique<JoystickManager>();
            VehicleJoystickAdapter::registerVehicleService(*MultiVehicleManager::instance(), *joysticks);
            return true;
        },
        [] { joysticks.reset(); });
}
