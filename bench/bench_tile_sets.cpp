// Offline tile sets on a real cache file: creating a set of 100,000 tiles (the "maxTilesForDownload"
// cap) with its download list in one transaction; downloading a set of 2,000 tiles from the loopback
// responder through the whole path (lists, six requests in flight, checks, saves, states); and
// exporting 10,000 tiles of 4 KB into a file of their own and merging them back into an empty cache.

#include "BenchSupport.h"
#include "QGeoTileFetcherKVX.h"
#include "TileSetTestFixture.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>

namespace {

const QString google = QStringLiteral("Google Street Map");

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
    for (auto _ : state) {
        state.PauseTiming();
        MapsTest::resetCache();
        std::unique_ptr<KVXCachedTileSet> set(MapsTest::createSet(
            MapsTest::areaRecord(QStringLiteral("Download"), google, 16, 0, columns - 1, 0, rows - 1)));
        state.ResumeTiming();
        set->createDownloadTask();
        if (!QTest::qWaitFor([&set] { return !set->downloading(); }, 120000) || !set->complete()) {
            state.SkipWithError("download did not complete");
            break;
        }
        MapsTest::sync(*KVXMapEngine::instance());
    }
    MapsTest::restoreServers();
    state.SetItemsProcessed(state.iterations() * columns * rows);
}

// Runs an export or import task to its end.
template <typename Task> bool runToEnd(Task* task)
{
    bool done = false;
    QObject context;
    QObject::connect(task, &Task::actionCompleted, &context, [&done] { done = true; });
    KVXMapEngine::instance()->addTask(task);
    return QTest::qWaitFor([&done] { return done; }, 300000);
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
