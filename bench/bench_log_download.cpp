// Onboard log download of a 20 MB log from the scripted test vehicle over UDP on 127.0.0.1, without
// loss and with 5 % of the LOG_DATA packets lost (a fixed seed, so every run loses the same ones),
// through the real link, the vehicle's receive path and the controller with its production timers.
// Reported: MB/s, data re-requests (requests beyond one per chunk) and file writes per packet
// received.
// Run a Release build: scripts/bench.sh

#include "../test/vehicle/VehicleTestFixture.h"
#include "BenchSupport.h"
#include "KVXLogEntry.h"
#include "LogDownloadController.h"
#include "LogDownloadVehicleAdapter.h"
#include "TestVehicleLogs.h"
#include "mavlink_wire.h"
#include "msgs/log_data.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <benchmark/benchmark.h>

namespace {

constexpr int logBytes = 20 * 1024 * 1024;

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

void BM_LogDownload(benchmark::State& state)
{
    const double loss = double(state.range(0)) / 100.0;
    const QByteArray log = TestVehicleLogs::patternBytes(logBytes, 23);
    for (auto _ : state) {
        VehicleTestBackend backend;
        TestVehicle testVehicle;
        testVehicle.logs().addLog(log, 0);
        VehicleTest::Links links;
        if (!connectActiveVehicle(testVehicle, links)) {
            state.SkipWithError("no vehicle");
            return;
        }
        LogDownloadController controller;
        controller.refresh();
        (void)QTest::qWaitFor([&controller] { return !controller.requestingList(); }, 10000);
        if (controller.model()->count() != 1) {
            state.SkipWithError("no log listed");
            return;
        }
        testVehicle.logs().loseData(loss, 29);
        QTemporaryDir dir;
        controller.model()->objectAt<KVXLogEntry*>(0)->setSelected(true);
        int packets = 0;
        QObject::connect(MultiVehicleManager::instance()->activeVehicle(), &Vehicle::logData, &controller,
            [&packets] { packets++; });

        QElapsedTimer timer;
        timer.start();
        controller.download(dir.path());
        // With loss every gap costs a round trip and each chunk at least one 500 ms wait.
        (void)QTest::qWaitFor([&controller] { return !controller.downloadingLogs(); }, 3600000);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        QFile file(dir.filePath(QStringLiteral("log_0_UnknownDate.ulg")));
        if (!file.open(QIODevice::ReadOnly) || file.readAll() != log) {
            const QString status = controller.model()->objectAt<KVXLogEntry*>(0)->status();
            state.SkipWithError(qPrintable(QStringLiteral("log incomplete: ") + status));
            return;
        }
        const int chunks = (logBytes + 46079) / 46080;
        state.counters["MB_per_s"] = double(logBytes) / 1e6 / (double(timer.nsecsElapsed()) / 1e9);
        state.counters["re_requests"] = double(testVehicle.logs().dataRequests().count() - chunks);
        state.counters["packets"] = packets;
        state.counters["lost"] = testVehicle.logs().dataLost();
        state.counters["file_writes_per_packet"] = double(controller.fileWrites()) / double(packets);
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
