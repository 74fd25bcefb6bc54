// Onboard log download of a 20 MB log from the scripted test vehicle over UDP on 127.0.0.1, without
// loss and with 5 % of the LOG_DATA packets lost (a fixed seed, so every run loses the same ones),
// through the real link, the vehicle's receive path and the controller with its production timers.
//
// The lossy run is set against its bound, measured in the same iteration: the lossless download of
// the same log, plus the round trips the lost packets force. A chunk whose packets are lost needs
// one more round of requests, and another for those of its re-sent packets that are lost again:
// expected extra rounds per chunk = sum over r >= 1 of 1 - (1 - p^r)^bins. One round trip is the mean
// of single-packet requests through the same stack. Every wait is the event loop's (never polling). Counters: ratio
// (time / bound), bound_s, lossless_s, rtt_ms, forced_rounds, timer_expiries (the controller's data waits that ran
// out), re_requests (requests beyond one per chunk), packets, lost, file_writes_per_packet. Run a Release build:
// scripts/bench.sh

#include "../test/vehicle/VehicleTestFixture.h"
#include "BenchSupport.h"
#include "KVXLogEntry.h"
#include "LogDownloadController.h"
#include "LogDownloadVehicleAdapter.h"
#include "TestVehicleLogs.h"
#include "mavlink_wire.h"
#include "msgs/log_data.h"
#include "msgs/log_request_data.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int logBytes = 20 * 1024 * 1024;
constexpr int chunkBytes = 46080;
constexpr int binBytes = 90;
constexpr unsigned lossSeed = 29;

Vehicle* connectActiveVehicle(TestVehicle& testVehicle, VehicleTest::Links& links)
{
    if (!testVehicle.start()) {
        return nullptr;
    }
    links.connect(testVehicle, QStringLiteral("Bench link"));
    QSignalSpy added(MultiVehicleManager::instance(), &MultiVehicleManager::vehicleAdded);
    testVehicle.startHeartbeats(1000);
    if (!added.wait(3000)) {
        return nullptr;
    }
    auto* const vehicle = added.first().first().value<Vehicle*>();
    (void)QTest::qWaitFor([vehicle] { return MultiVehicleManager::instance()->activeVehicle() == vehicle; }, 2000);
    return MultiVehicleManager::instance()->activeVehicle() == vehicle ? vehicle : nullptr;
}

struct Download {
    QString error; // empty when the file is the log
    double seconds = 0;
    int requests = 0;
    int packets = 0;
    int lost = 0;
    int timerExpiries = 0;
    int fileWrites = 0;
    double rttMsecs = 0;
};

// The mean time from a one-packet LOG_REQUEST_DATA to its LOG_DATA, through the controller's own
// way to the vehicle.
double measureRoundTrip(Vehicle& vehicle)
{
    auto* const service = vehicle.service<LogDownloadVehicle>();
    QSignalSpy data(service, &LogDownloadVehicle::logData);
    constexpr int pings = 50;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < pings; i++) {
        const int before = int(data.count());
        const uint8_t targetSystem = uint8_t(service->vehicleId());
        const uint8_t targetComponent = uint8_t(service->defaultComponentId());
        service->send([&](mavlink_message_t& message, uint8_t systemId, uint8_t componentId, uint8_t channel) {
            mavlink_pack_log_request_data(systemId, componentId, channel, &message, targetSystem, targetComponent, 0,
                uint32_t(i) * binBytes, binBytes);
        });
        if (data.count() == before && !data.wait(5000)) {
            return 0;
        }
    }
    return double(timer.nsecsElapsed()) / 1e6 / pings;
}

Download download(const QByteArray& log, double loss, bool measureRtt)
{
    Download result;
    VehicleTestBackend backend;
    TestVehicle testVehicle;
    testVehicle.logs().addLog(log, 0);
    VehicleTest::Links links;
    Vehicle* const vehicle = connectActiveVehicle(testVehicle, links);
    if (!vehicle) {
        result.error = QStringLiteral("no vehicle");
        return result;
    }
    LogDownloadController controller;
    controller.refresh();
    (void)QTest::qWaitFor([&controller] { return !controller.requestingList(); }, 10000);
    if (controller.model()->count() != 1) {
        result.error = QStringLiteral("no log listed");
        return result;
    }
    testVehicle.logs().loseData(loss, lossSeed);
    QTemporaryDir dir;
    controller.model()->objectAt<KVXLogEntry*>(0)->setSelected(true);
    QObject::connect(vehicle, &Vehicle::logData, &controller, [&result] { result.packets++; });
    if (auto* const timer = controller.findChild<QTimer*>()) {
        QObject::connect(timer, &QTimer::timeout, &controller, [&result] { result.timerExpiries++; });
    }

    // Waits in the event loop: QTest::qWaitFor would sleep 10 ms whenever the queue runs dry, which
    // is every time the link waits for an answer.
    QSignalSpy ended(&controller, &LogDownloadController::downloadingLogsChanged);
    QElapsedTimer timer;
    timer.start();
    controller.download(dir.path());
    while (controller.downloadingLogs() && timer.elapsed() < 3600000) {
        ended.wait(1000);
    }
    result.seconds = double(timer.nsecsElapsed()) / 1e9;
    QFile file(dir.filePath(QStringLiteral("log_0_UnknownDate.ulg")));
    if (!file.open(QIODevice::ReadOnly) || file.readAll() != log) {
        result.error = QStringLiteral("log incomplete: ") + controller.model()->objectAt<KVXLogEntry*>(0)->status();
        return result;
    }
    result.requests = int(testVehicle.logs().dataRequests().count());
    result.lost = testVehicle.logs().dataLost();
    result.fileWrites = controller.fileWrites();
    if (measureRtt) {
        testVehicle.logs().loseData(0);
        result.rttMsecs = measureRoundTrip(*vehicle);
    }
    return result;
}

// Expected rounds of requests beyond the first for a chunk of bins packets at loss p.
double forcedRounds(double p, int bins)
{
    double rounds = 0;
    for (double pr = p; pr > 1e-12; pr *= p) {
        rounds += 1 - std::pow(1 - pr, bins);
    }
    return rounds;
}

void BM_LogDownload(benchmark::State& state)
{
    const double loss = double(state.range(0)) / 100.0;
    const QByteArray log = TestVehicleLogs::patternBytes(logBytes, 23);
    const int chunks = (logBytes + chunkBytes - 1) / chunkBytes;
    for (auto _ : state) {
        const Download lossless = loss > 0 ? download(log, 0, true) : Download();
        if (!lossless.error.isEmpty()) {
            state.SkipWithError(qPrintable(QStringLiteral("lossless run: ") + lossless.error));
            return;
        }
        const Download run = download(log, loss, false);
        state.SetIterationTime(run.seconds);
        if (!run.error.isEmpty()) {
            state.SkipWithError(qPrintable(run.error));
            return;
        }
        state.counters["MB_per_s"] = double(logBytes) / 1e6 / run.seconds;
        state.counters["re_requests"] = double(run.requests - chunks);
        state.counters["packets"] = run.packets;
        state.counters["lost"] = run.lost;
        state.counters["timer_expiries"] = run.timerExpiries;
        state.counters["file_writes_per_packet"] = double(run.fileWrites) / double(run.packets);
        if (loss > 0) {
            if (lossless.rttMsecs <= 0) {
                state.SkipWithError("no answer to a single-packet request");
                return;
            }
            // The last chunk is shorter; its few bins barely change the sum.
            const double rounds = chunks * forcedRounds(loss, chunkBytes / binBytes);
            const double bound = lossless.seconds + rounds * lossless.rttMsecs / 1000;
            state.counters["lossless_s"] = lossless.seconds;
            state.counters["rtt_ms"] = lossless.rttMsecs;
            state.counters["forced_rounds"] = rounds;
            state.counters["bound_s"] = bound;
            state.counters["ratio"] = run.seconds / bound;
        }
    }
}

BENCHMARK(BM_LogDownload)
    ->Arg(0)
    ->Arg(5)
    ->ArgName("loss_pct")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::runBenchmarks(argc, argv, [] {
        VehicleTest::initProcess(QStringLiteral("TalvenkoLogDownloadBench"));
        LogDownloadVehicleAdapter::registerVehicleService(*MultiVehicleManager::instance());
        MultiVehicleManager::instance()->setGcsHeartBeatEnabled(false);
        return true;
    });
}
