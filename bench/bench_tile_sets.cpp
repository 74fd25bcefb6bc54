// Offline tile sets on a real cache file: creating a set of 100,000 tiles (the "maxTilesForDownload"
// cap) with its download list in one transaction; downloading a set of 2,000 tiles from the loopback
// responder through the whole path (lists, six requests in flight, checks, saves, states); and
// exporting 10,000 tiles of 4 KB into a file of their own and merging them back into an empty cache.

#include "BenchSupport.h"
#include "QGeoTileFetcherKVX.h"
#include "TileSetTestFixture.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>

namespace {

// Processor time of all the process's threads, and the main thread's own processor time and time
// spent waiting for a processor (runnable, not running), in seconds, from the kernel's scheduler
// statistics (Linux). On a loaded machine the wait tells a thread held off the processor from one
// that sleeps for want of work.
struct SchedTimes {
    double processRunning = 0;
    double mainRunning = 0;
    double mainRunnable = 0;
};

SchedTimes schedTimes()
{
    SchedTimes times;
    const QString mainTask = QString::number(QCoreApplication::applicationPid());
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QList<QByteArray> fields = file.readAll().simplified().split(' ');
        times.processRunning += fields.value(0).toDouble() / 1e9;
        if (task == mainTask) {
            times.mainRunning = fields.value(0).toDouble() / 1e9;
            times.mainRunnable = fields.value(1).toDouble() / 1e9;
        }
    }
    return times;
}

QElapsedTimer startedTimer()
{
    QElapsedTimer timer;
    timer.start();
    return timer;
}

const QString google = QStringLiteral("Google Street Map");

// Waits until the tasks queued before it have run, in the event loop as the application runs it.
bool syncWorker()
{
    bool answered = false;
    auto* const task = new KVXFetchTileTask(QStringLiteral("no such tile"));
    QObject context;
    QObject::connect(task, &KVXMapTask::error, &context, [&answered] { answered = true; });
    QObject::connect(task, &KVXFetchTileTask::tileFetched, &context, [&answered] { answered = true; });
    return KVXMapEngine::instance()->addTask(task) && BenchSupport::waitUntil([&answered] { return answered; });
}

void BM_CreateSet100k(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        MapsTest::resetCache();
        // 400 x 250 tiles at zoom 16, none cached: every tile gets a download row.
        const KVXTileSetRecord record = MapsTest::areaRecord(QStringLiteral("Large"), google, 16, 0, 399, 0, 249);
        state.ResumeTiming();
        std::unique_ptr<KVXCachedTileSet> set(MapsTest::createSet(record));
        if (!set || set->totalTileCount() != 100000) {
            state.SkipWithError("set not created");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}

void BM_Download2000(benchmark::State& state)
{
    TestHttpServer server;
    server.listen();
    MapsTest::pointServersAt(server);
    constexpr int columns = 50;
    constexpr int rows = 40;
    for (int x = 0; x < columns; x++) {
        for (int y = 0; y < rows; y++) {
            const QString path
                = QGeoTileFetcherKVX::tileNetworkRequest(UrlFactory::getQtMapIdFromProviderType(google), x, y, 16)
                      .url()
                      .path();
            server.setResponse(path, { 200, MapsTest::pngBytes(4096, x + y) });
        }
    }
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double mainBusySeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MapsTest::resetCache();
        std::unique_ptr<KVXCachedTileSet> set(MapsTest::createSet(
            MapsTest::areaRecord(QStringLiteral("Download"), google, 16, 0, columns - 1, 0, rows - 1)));
        state.ResumeTiming();
        const QElapsedTimer wall = startedTimer();
        const SchedTimes before = schedTimes();
        set->createDownloadTask();
        // QTest::qWaitFor naps 10 ms between its passes, which would leave the download waiting.
        if (!BenchSupport::waitUntil([&set] { return !set->downloading(); }) || !set->complete() || !syncWorker()) {
            state.SkipWithError("download did not complete");
            break;
        }
        const SchedTimes after = schedTimes();
        cpuSeconds += after.processRunning - before.processRunning;
        mainBusySeconds += after.mainRunning - before.mainRunning + after.mainRunnable - before.mainRunnable;
        wallSeconds += double(wall.nsecsElapsed()) / 1e9;
    }
    MapsTest::restoreServers();
    state.SetItemsProcessed(state.iterations() * columns * rows);
    // The process's processor time over the wall time (pinned to one core, 1 is that core's whole
    // time: bound by work), and the share of the wall time in which the main thread (server, set)
    // slept in its event loop, neither running nor waiting for the processor.
    if (wallSeconds > 0) {
        state.counters["cpu_share"] = cpuSeconds / wallSeconds;
        state.counters["main_idle_share"] = qMax(0.0, 1.0 - mainBusySeconds / wallSeconds);
    }
    state.counters["ms_per_tile"]
        = state.iterations() ? wallSeconds * 1000 / double(state.iterations() * columns * rows) : 0;
}

// Runs an export or import task to its end.
template <typename Task> bool runToEnd(Task* task)
{
    bool done = false;
    QObject context;
    QObject::connect(task, &Task::actionCompleted, &context, [&done] { done = true; });
    KVXMapEngine::instance()->addTask(task);
    return BenchSupport::waitUntil([&done] { return done; }, 300000);
}

void BM_ExportAndMerge10k(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.db"));
    for (auto _ : state) {
        state.PauseTiming();
        MapsTest::resetCache();
        for (int i = 0; i < 10000; i++) {
            MapsTest::storeTile(google, i % 100, i / 100, 17, MapsTest::pngBytes(4096, i));
        }
        std::unique_ptr<KVXCachedTileSet> set(
            MapsTest::createSet(MapsTest::areaRecord(QStringLiteral("Export"), google, 17, 0, 99, 0, 99)));
        state.ResumeTiming();
        const bool exported = runToEnd(new KVXExportTileTask({ set.get() }, path));
        state.PauseTiming();
        MapsTest::resetCache();
        state.ResumeTiming();
        const bool merged = runToEnd(new KVXImportTileTask(path, false));
        if (!exported || !merged) {
            state.SkipWithError("export or import did not end");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

} // namespace

BENCHMARK(BM_CreateSet100k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Download2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ExportAndMerge10k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv)
{
    return BenchSupport::runBenchmarks(argc, argv, [] {
        MapsTest::initProcess(QStringLiteral("TalvenkoTileSetBench"));
        return MapsTest::initMapEngine();
    });
}
