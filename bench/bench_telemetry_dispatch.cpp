// A vehicle's telemetry dispatch: microseconds per message for a mixed stream (ATTITUDE,
// ATTITUDE_QUATERNION, GLOBAL_POSITION_INT, GPS_RAW_INT, VFR_HUD, BATTERY_STATUS of four batteries,
// ESC_STATUS) handed to the vehicle's message dispatch, which runs the battery group step, every
// telemetry sub-group, the vehicle's own group and its handlers. The vehicle is a real one, made
// from the scripted test vehicle's HEARTBEAT over UDP; the stream is then fed to its dispatch
// directly, so the figure is the telemetry's own cost beside bench_receive_path's (framing and
// recording, messages/s there).
// Counter: "us/message". Run a Release build: scripts/bench.sh

#include "../test/vehicle/VehicleTestFixture.h"
#include "BenchSupport.h"
#include "VehicleMessageDispatch.h"
#include "msgs/attitude.h"
#include "msgs/attitude_quaternion.h"
#include "msgs/battery_status.h"
#include "msgs/esc_status.h"
#include "msgs/global_position_int.h"
#include "msgs/gps_raw_int.h"
#include "msgs/vfr_hud.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QSignalSpy>

#include <benchmark/benchmark.h>

namespace {

constexpr int rounds = 2000;

// One round of the stream; values move a little each round so facts really change.
QList<mavlink_message_t> streamRound(int round, uint8_t systemId, uint8_t componentId)
{
    const auto channel = TestVehicle::packChannel;
    const float step = float(round % 100) * 0.01f;
    QList<mavlink_message_t> messages;
    mavlink_message_t message {};
    mavlink_pack_attitude(systemId, componentId, channel, &message, 1, 0.1f + step, -0.05f, 1.2f + step, 0, 0, 0);
    messages.append(message);
    const float offset[4] = { 0, 0, 0, 0 };
    mavlink_pack_attitude_quaternion(systemId, componentId, channel, &message, 1, 0.99f, 0.01f + step * 0.1f, 0.02f,
        0.1f, 0.01f, 0.02f, 0.03f, offset);
    messages.append(message);
    mavlink_pack_global_position_int(systemId, componentId, channel, &message, 1, 473977420 + round * 10, 85455940,
        500000 + round, 10000 + round, 100, 0, 0, 9000);
    messages.append(message);
    mavlink_pack_gps_raw_int(systemId, componentId, channel, &message, 1, 3, 473977420 + round * 10, 85455940, 500000,
        120, 180, 500, 9000, 14, 0, 0, 0, 0, 0, 0);
    messages.append(message);
    mavlink_pack_vfr_hud(
        systemId, componentId, channel, &message, 12.0f + step, 11.0f + step, 90, 45, 50.0f + step, 0.5f);
    messages.append(message);
    const uint16_t voltages[10] = { 4100, 4100, 4050, 4000, 65535, 65535, 65535, 65535, 65535, 65535 };
    const uint16_t voltagesExt[4] = { 0, 0, 0, 0 };
    for (uint8_t id = 0; id < 4; ++id) {
        mavlink_pack_battery_status(systemId, componentId, channel, &message, id, 1, 1, 2500, voltages,
            int16_t(1200 + round % 50), 400 + round, -1, 80, 1800 - round % 1800, 1, voltagesExt, 0, 0);
        messages.append(message);
    }
    const int32_t rpm[4] = { 5000 + round % 100, 5100, 5200, 5300 };
    const float escVoltage[4] = { 16.0f, 16.0f, 16.0f, 16.0f };
    const float escCurrent[4] = { 10.0f + step, 10.0f, 10.0f, 10.0f };
    mavlink_pack_esc_status(systemId, componentId, channel, &message, 0, 1, rpm, escVoltage, escCurrent);
    messages.append(message);
    return messages;
}

void BM_TelemetryDispatch(benchmark::State& state)
{
    VehicleTestBackend backend;
    VehicleTest::Links links;
    TestVehicle testVehicle;
    if (!testVehicle.start()) {
        state.SkipWithError("test vehicle did not start");
        return;
    }
    LinkInterface* const link = links.connect(testVehicle, QStringLiteral("Bench"));
    QSignalSpy added(MultiVehicleManager::instance(), &MultiVehicleManager::vehicleAdded);
    testVehicle.sendHeartbeat();
    if (!added.wait(5000)) {
        state.SkipWithError("no vehicle");
        return;
    }
    auto* const vehicle = added.first().first().value<Vehicle*>();
    QList<mavlink_message_t> stream;
    for (int round = 0; round < rounds; ++round) {
        stream.append(streamRound(round, testVehicle.systemId(), testVehicle.componentId()));
    }
    VehicleMessageDispatch* const dispatch = vehicle->messageDispatch();
    int64_t messages = 0;
    double elapsedUs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (const mavlink_message_t& message : std::as_const(stream)) {
            dispatch->dispatch(link, message);
        }
        elapsedUs += double(timer.nsecsElapsed()) / 1000.0;
        messages += stream.size();
    }
    state.counters["us/message"] = elapsedUs / double(messages);
    state.counters["batteries"] = double(vehicle->batteries()->count());
    links.clear();
}

} // namespace

BENCHMARK(BM_TelemetryDispatch)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runBenchmarks(argc, argv, [] {
        VehicleTest::initProcess(QStringLiteral("TalvenkoTelemetryDispatchBench"));
        MultiVehicleManager::instance()->setGcsHeartBeatEnabled(false);
        return true;
    });
}
