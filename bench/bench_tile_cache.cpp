// Tile cache throughput: 30 KB tiles saved and looked up through the task path (tasks handed to
// KVXMapEngine::addTask, run on the cache worker thread, answers received on the GUI thread) beside
// the same statements run directly on one thread with no task objects, on the same file system;
// and one totals pass and one prune pass on a cache of 78,000 tiles (the 1024 MB default at 13652
// bytes a tile), with and without the membership and age indexes.

#include "BenchSupport.h"
#include "KVXCacheTile.h"
#include "KVXCacheWorker.h"
#include "KVXMapEngine.h"
#include "KVXMapTask.h"
#include "KVXTileCacheDatabase.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>

#include <memory>

namespace {

constexpr int tilesPerRun = 1000;
constexpr int tileBytes = 30 * 1024;
constexpr int largeCacheTiles = 78000;
constexpr int largeTileBytes = 13652;

QString tileHash(int i)
{
    return QString::asprintf("%010d%08d%08d%03d", 12345, i % 4096, i / 4096, 17);
}

QByteArray tileImage(int i)
{
    QByteArray image(tileBytes, char(i));
    image.replace(0, 8, QByteArray::fromHex("89504E470D0A1A0A"));
    return image;
}

// Runs the event loop until the condition holds.
template<typename Condition> void spinUntil(Condition done)
{
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
}

// Waits until the tasks queued before it have run.
void syncEngine(KVXMapEngine& engine)
{
    bool answered = false;
    auto* const task = new KVXFetchTileTask(QStringLiteral("none"));
    QObject context;
    QObject::connect(task, &KVXMapTask::error, &context, [&answered] { answered = true; });
    engine.addTask(task);
    spinUntil([&answered] { return answered; });
}

std::unique_ptr<KVXMapEngine> startEngine(const QString& path)
{
    auto engine = std::make_unique<KVXMapEngine>();
    engine->initDatabase(path);
    // Tasks before the database is open are refused.
    KVXCacheWorker* const worker = engine->worker();
    spinUntil([worker] { return worker->isValid() || worker->isFailed(); });
    return engine;
}

void saveThroughTasks(KVXMapEngine& engine, int count)
{
    for (int i = 0; i < count; i++) {
        engine.addTask(new KVXSaveTileTask(
            new KVXCacheTile(tileHash(i), tileImage(i), QStringLiteral("png"), QStringLiteral("Google Street Map"))));
    }
    syncEngine(engine);
}

void BM_InsertTask(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-XXXXXX"));
        auto engine = startEngine(dir.filePath(QStringLiteral("kvxMapCache.db")));
        state.ResumeTiming();
        saveThroughTasks(*engine, tilesPerRun);
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * tilesPerRun);
}

void BM_InsertRaw(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-XXXXXX"));
        KVXTileCacheDatabase database;
        database.open(dir.filePath(QStringLiteral("kvxMapCache.db")));
        database.createSchema(true);
        state.ResumeTiming();
        for (int i = 0; i < tilesPerRun; i++) {
            database.saveTile(
                KVXCacheTile(tileHash(i), tileImage(i), QStringLiteral("png"), QStringLiteral("Google Street Map")));
        }
        state.PauseTiming();
        database.close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * tilesPerRun);
}

void BM_LookupTask(benchmark::State& state)
{
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-XXXXXX"));
    auto engine = startEngine(dir.filePath(QStringLiteral("kvxMapCache.db")));
    saveThroughTasks(*engine, tilesPerRun);
    for (auto _ : state) {
        int answered = 0;
        int missing = 0;
        QObject context;
        for (int i = 0; i < tilesPerRun; i++) {
            auto* const task = new KVXFetchTileTask(tileHash(i));
            QObject::connect(task, &KVXFetchTileTask::tileFetched, &context, [&answered](const KVXCacheTile&) {
                answered++;
            });
            QObject::connect(task, &KVXMapTask::error, &context, [&answered, &missing] {
                answered++;
                missing++;
            });
            engine->addTask(task);
        }
        spinUntil([&answered] { return answered == tilesPerRun; });
        if (missing) {
            state.SkipWithError("tiles missing from the cache");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * tilesPerRun);
}

void BM_LookupRaw(benchmark::State& state)
{
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-XXXXXX"));
    KVXTileCacheDatabase database;
    database.open(dir.filePath(QStringLiteral("kvxMapCache.db")));
    database.createSchema(true);
    for (int i = 0; i < tilesPerRun; i++) {
        database.saveTile(KVXCacheTile(tileHash(i), tileImage(i), QStringLiteral("png"), QStringLiteral("Google Street Map")));
    }
    for (auto _ : state) {
        for (int i = 0; i < tilesPerRun; i++) {
            benchmark::DoNotOptimize(database.fetchTile(tileHash(i)));
        }
    }
    state.SetItemsProcessed(state.iterations() * tilesPerRun);
}

// One 78,000-tile cache for the totals and prune passes, built once in one transaction.
class LargeCache
{
public:
    LargeCache()
        : _dir(QDir::currentPath() + QStringLiteral("/bench-XXXXXX"))
    {
        database.open(_dir.filePath(QStringLiteral("kvxMapCache.db")));
        database.createSchema(true);
        QSqlDatabase db = QSqlDatabase::database(QLatin1String(KVXTileCacheDatabase::connectionName));
        db.transaction();
        const QByteArray image(largeTileBytes, 'x');
        for (int i = 0; i < largeCacheTiles; i++) {
            database.saveTile(KVXCacheTile(tileHash(i), image, QStringLiteral("png"), QStringLiteral("Google Street Map")));
        }
        QSqlQuery dates(db);
        dates.exec(QStringLiteral("UPDATE Tiles SET date = tileID"));
        db.commit();
    }
    void dropIndexes()
    {
        QSqlQuery query(QSqlDatabase::database(QLatin1String(KVXTileCacheDatabase::connectionName)));
        for (const char* index : { "SetTilesSetID", "SetTilesTileID", "TilesDate" }) {
            query.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(QLatin1String(index)));
        }
    }

    KVXTileCacheDatabase database;

private:
    QTemporaryDir _dir;
};

LargeCache& largeCache()
{
    static LargeCache cache;
    return cache;
}

void BM_TotalsPass(benchmark::State& state)
{
    LargeCache& cache = largeCache();
    if (state.range(0) == 0) {
        cache.dropIndexes();
    }
    for (auto _ : state) {
        KVXTileCacheDatabase::Totals totals;
        cache.database.computeTotals(totals);
        benchmark::DoNotOptimize(totals);
    }
}

void BM_PrunePass(benchmark::State& state)
{
    LargeCache& cache = largeCache();
    if (state.range(0) == 0) {
        cache.dropIndexes();
    }
    for (auto _ : state) {
        // As the engine asks when the default set is a little over its limit: the pass takes its
        // 128 oldest unique tiles at most.
        cache.database.prune(quint64(128) * largeTileBytes);
    }
}

} // namespace

BENCHMARK(BM_InsertTask)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InsertRaw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LookupTask)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LookupRaw)->Unit(benchmark::kMillisecond)->UseRealTime();
// Argument 1: with the membership and age indexes; 0: after dropping them (as in a file of an
// earlier release), so the 1 rows must run first.
BENCHMARK(BM_TotalsPass)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrunePass)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TotalsPass)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrunePass)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    const BenchSupport::PrivateHome home;
    return BenchSupport::runBenchmarks(argc, argv, [&home] {
        home.useForSettings();
        QSettings().setValue(QLatin1String(KVXCacheWorker::bingNoTileDoneKey), true);
        return true;
    });
}
