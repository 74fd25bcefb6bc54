// The joystick's manual control: the cost of one axis pass (four axes normalised and shaped) with
// its MANUAL_CONTROL send to a vehicle linked over UDP on 127.0.0.1, and the spread of the intervals
// between MANUAL_CONTROL frames as they leave while a scripted device polls at 25 and 200 Hz
// (messages a second, median, 1st and 99th percentile and standard deviation of the spacing in
// milliseconds), the test vehicle receiving every one.
// Run a Release build: scripts/bench.sh

#include "../test/joystick/ScriptedJoystick.h"
#include "../test/vehicle/VehicleTestFixture.h"
#include "BenchSupport.h"
#include "JoystickManager.h"
#include "JoystickVehicle.h"
#include "VehicleJoystickAdapter.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMutex>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Sets the joystick's shaping and send path against a scripted test vehicle. One benchmark times
// the arithmetic and the send in a tight loop; the other lets the joystick's own polling thread
// run and derives its counters from the stamps taken there. Each builds its own links, test
// vehicle and JoystickVehicle, while the manager in joysticks is shared. The setup callback in
// main must have registered the joystick service before either benchmark asks for a vehicle.
constexpr uint32_t manualControlId = 69;

// Kept at file scope because one callback in main creates it and another resets it. The reset
// destroys the manager before main returns instead of during static destruction.
std::unique_ptr<JoystickManager> joysticks;

JoystickVehicle* linkJoystickVehicle(TestVehicle& testVehicle, VehicleTest::Links& links)
{
    // Callers must test the result for null; both skip the benchmark in that case.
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
        // Gives each pass a new input without a random generator: 977, 1954 and so on up to 32241,
        // then 33218 % 32767 = 451. The value stays within 0 to 32766, so -raw cannot overflow.
        raw = (raw + 977) % 32767;
        float roll = Joystick::normaliseAxis(raw, calibration, true);
        float pitch = Joystick::normaliseAxis(-raw, calibration, true);
        float yaw = Joystick::normaliseAxis(raw / 2, calibration, true);
        float throttle = Joystick::normaliseAxis(raw / 3, calibration, false);
        roll = Joystick::exponentialShaped(Joystick::circleCorrected(roll), -0.3f);
        pitch = Joystick::exponentialShaped(Joystick::circleCorrected(pitch), -0.3f);
        yaw = Joystick::exponentialShaped(Joystick::circleCorrected(yaw), -0.3f);
        // Throttle skips the exponential shaping and is moved from -1..1 to 0..1: -1 gives 0, 0
        // gives 0.5 and 1 gives 1.
        throttle = (Joystick::circleCorrected(throttle) + 1) * 0.5f;
        // Nothing in the loop waits for the test vehicle to receive the frame, so the time is that
        // of the calls alone.
        vehicle->sendManualControl(roll, pitch, yaw, throttle, 0);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ManualControlIntervals(benchmark::State& state)
{
    const float frequency = float(state.range(0));
    // At the nominal rate, 400 frames at 200 Hz take 2 s and 100 frames at 25 Hz take 4 s.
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
        // Sent times, taken on the polling thread as each MANUAL_CONTROL leaves: the test vehicle's
        // receive times are those of the bench's event loop, which runs every 10 ms while it waits.
        QMutex mutex;
        std::vector<qint64> sent;
        // Room for twice the wanted frames, so that push_back does not normally reallocate on the
        // polling thread and disturb the spacing being measured.
        sent.reserve(size_t(frames) * 2);
        QElapsedTimer timer;
        // The direct connection runs the lambda on the emitting thread. An automatic one would
        // queue it to the thread the joystick object belongs to.
        QObject::connect(
            &joystick, &Joystick::axisValues, &joystick,
            [&](float, float, float, float) {
                const QMutexLocker locker(&mutex);
                sent.push_back(timer.nsecsElapsed());
            },
            Qt::DirectConnection);
        // Started before binding, because the first axisValues may come at once and needs a
        // running timer.
        timer.start();
        joystick.bindToVehicle(vehicle);
        (void)QTest::qWaitFor([&] { return testVehicle.receivedCount(manualControlId) >= frames + 1; }, 60000);
        // The code below reads sent without the mutex, and the lambda refers to locals that are
        // destroyed before joystick. Both rely on polling having ended here.
        joystick.unbindVehicle();
        joystick.wait(2000);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        // Intervals need one stamp more than their number: 401 stamps give 400 intervals. A
        // time-out of the wait above is caught here too.
        if (testVehicle.receivedCount(manualControlId) < frames + 1 || sent.size() < size_t(frames) + 1) {
            state.SkipWithError("too few frames");
            return;
        }
        std::vector<double> intervals;
        for (int i = 1; i <= frames; i++) {
            intervals.push_back(double(sent[size_t(i)] - sent[size_t(i) - 1]) / 1e6);
        }
        const double span = double(sent[size_t(frames)] - sent[0]) / 1e9;
        double sum = 0;
        double squares = 0;
        for (const double interval : intervals) {
            sum += interval;
            squares += interval * interval;
        }
        const double mean = sum / double(intervals.size());
        std::sort(intervals.begin(), intervals.end());
        state.counters["per_second"] = double(frames) / span;
        state.counters["median_ms"] = intervals[intervals.size() / 2];
        state.counters["p1_ms"] = intervals[intervals.size() / 100];
        // With 400 sorted intervals the median is index 200, p1 index 4 and p99 index 396. With
        // 100 intervals p99 is index 99, the last one.
        state.counters["p99_ms"] = intervals[std::min(intervals.size() - 1, intervals.size() * 99 / 100)];
        // The variance is the mean square less the squared mean. Rounding can take it just below
        // zero when the intervals are nearly equal, and max then keeps sqrt from returning NaN.
        state.counters["stddev_ms"] = std::sqrt(std::max(0.0, squares / double(intervals.size()) - mean * mean));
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
