// Tile cache throughput: 30 KB tiles saved and looked up through the task path (tasks handed to
// KVXMapEngine::addTask, run on the cache worker thread, answers received on the GUI thread) beside
// the anchor: the same schema, connection settings and statements run with the SQLite C library
// directly on one thread (each statement prepared once, the 1000 saves in one transaction, each
// fetched tile's bytes copied out), on the same file system; between them the same lookups made
// through the cache's own statements on one thread, without tasks, which shows what of the gap is
// the statements' layer's and what the task path's; and one totals pass and one prune pass
// on a cache of 78,000 tiles (the 1024 MB default at 13652 bytes a tile), with and without the
// membership and age indexes.

#include "BenchSupport.h"
#include "KVXCacheTile.h"
#include "KVXCacheWorker.h"
#include "KVXMapEngine.h"
#include "KVXMapTask.h"
#include "KVXTileCacheDatabase.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <sqlite3.h>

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

template <typename Condition> void spinUntil(Condition done)
{
    BenchSupport::waitUntil(done);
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

// The anchor's connection: the cache's file and settings, no layer of the cache's in between.
class RawCache
{
public:
    explicit RawCache(const QString& path)
    {
        {
            // The schema as the worker makes it, then closed again.
            KVXTileCacheDatabase database;
            database.open(path);
            database.createSchema(true);
        }
        sqlite3_open_v2(path.toUtf8().constData(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_SHAREDCACHE, nullptr);
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=NORMAL");
        sqlite3_prepare_v2(_db, "INSERT INTO Tiles(hash, format, tile, size, type, date) VALUES(?, ?, ?, ?, ?, ?)", -1,
            &_insert, nullptr);
        sqlite3_prepare_v2(_db, "INSERT INTO SetTiles(tileID, setID) VALUES(?, ?)", -1, &_link, nullptr);
        sqlite3_prepare_v2(_db, "SELECT tile, format, type FROM Tiles WHERE hash = ?", -1, &_fetch, nullptr);
        sqlite3_stmt* setId = nullptr;
        sqlite3_prepare_v2(_db, "SELECT setID FROM TileSets WHERE defaultSet = 1", -1, &setId, nullptr);
        if (sqlite3_step(setId) == SQLITE_ROW) {
            _defaultSetId = sqlite3_column_int64(setId, 0);
        }
        sqlite3_finalize(setId);
    }
    ~RawCache()
    {
        for (sqlite3_stmt* statement : { _insert, _link, _fetch }) {
            sqlite3_finalize(statement);
        }
        sqlite3_close(_db);
    }
    bool valid() const { return _insert && _link && _fetch; }
    void exec(const char* statement) { sqlite3_exec(_db, statement, nullptr, nullptr, nullptr); }

    void save(const QString& hash, const QByteArray& image, const QString& format, const QString& type)
    {
        sqlite3_bind_text16(_insert, 1, hash.utf16(), int(hash.size() * 2), SQLITE_STATIC);
        sqlite3_bind_text16(_insert, 2, format.utf16(), int(format.size() * 2), SQLITE_STATIC);
        sqlite3_bind_blob(_insert, 3, image.constData(), int(image.size()), SQLITE_STATIC);
        sqlite3_bind_int64(_insert, 4, image.size());
        sqlite3_bind_text16(_insert, 5, type.utf16(), int(type.size() * 2), SQLITE_STATIC);
        sqlite3_bind_int64(_insert, 6, QDateTime::currentSecsSinceEpoch());
        const bool added = sqlite3_step(_insert) == SQLITE_DONE;
        sqlite3_reset(_insert);
        if (added) {
            sqlite3_bind_int64(_link, 1, sqlite3_last_insert_rowid(_db));
            sqlite3_bind_int64(_link, 2, _defaultSetId);
            sqlite3_step(_link);
            sqlite3_reset(_link);
        }
    }

    // The tile's bytes, format and type, copied out as the task hands them over.
    bool fetch(const QString& hash, QByteArray& image, QString& format, QString& type)
    {
        sqlite3_bind_text16(_fetch, 1, hash.utf16(), int(hash.size() * 2), SQLITE_STATIC);
        const bool found = sqlite3_step(_fetch) == SQLITE_ROW;
        if (found) {
            image
                = QByteArray(static_cast<const char*>(sqlite3_column_blob(_fetch, 0)), sqlite3_column_bytes(_fetch, 0));
            format = QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(_fetch, 1)), sqlite3_column_bytes(_fetch, 1));
            type = QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(_fetch, 2)), sqlite3_column_bytes(_fetch, 2));
        }
        sqlite3_reset(_fetch);
        return found;
    }

private:
    sqlite3* _db = nullptr;
    sqlite3_stmt* _insert = nullptr;
    sqlite3_stmt* _link = nullptr;
    sqlite3_stmt* _fetch = nullptr;
    sqlite3_int64 _defaultSetId = 1;
};

void saveRaw(RawCache& cache, int count)
{
    cache.exec("BEGIN");
    for (int i = 0; i < count; i++) {
        cache.save(tileHash(i), tileImage(i), QStringLiteral("png"), QStringLiteral("Google Street Map"));
    }
    cache.exec("COMMIT");
}

void BM_InsertRaw(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-XXXXXX"));
        auto cache = std::make_unique<RawCache>(dir.filePath(QStringLiteral("kvxMapCache.db")));
        if (!cache->valid()) {
            state.SkipWithError("anchor statements did not prepare");
            break;
        }
        state.ResumeTiming();
        saveRaw(*cache, tilesPerRun);
        state.PauseTiming();
        cache.reset();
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
            QObject::connect(
                task, &KVXFetchTileTask::tileFetched, &context, [&answered](const KVXCacheTile&) { answered++; });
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
    RawCache cache(dir.filePath(QStringLiteral("kvxMapCache.db")));
    saveRaw(cache, tilesPerRun);
    QByteArray image;
    QString format;
    QString type;
    for (auto _ : state) {
        int missing = 0;
        for (int i = 0; i < tilesPerRun; i++) {
            missing += cache.fetch(tileHash(i), image, format, type) ? 0 : 1;
            benchmark::DoNotOptimize(image.constData());
        }
        if (missing) {
            state.SkipWithError("tiles missing from the cache");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * tilesPerRun);
}

// The task path's lookups without the tasks: KVXTileCacheDatabase::fetchTile on this thread.
void BM_LookupStatements(benchmark::State& state)
{
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-XXXXXX"));
    {
        RawCache cache(dir.filePath(QStringLiteral("kvxMapCache.db")));
        saveRaw(cache, tilesPerRun);
    }
    KVXTileCacheDatabase database;
    database.open(dir.filePath(QStringLiteral("kvxMapCache.db")));
    for (auto _ : state) {
        int missing = 0;
        for (int i = 0; i < tilesPerRun; i++) {
            auto tile = database.fetchTile(tileHash(i));
            missing += tile ? 0 : 1;
            benchmark::DoNotOptimize(tile.get());
        }
        if (missing) {
            state.SkipWithError("tiles missing from the cache");
            break;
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
        KVXSqliteConnection& db = database.connection();
        db.transaction();
        const QByteArray image(largeTileBytes, 'x');
        for (int i = 0; i < largeCacheTiles; i++) {
            database.saveTile(
                KVXCacheTile(tileHash(i), image, QStringLiteral("png"), QStringLiteral("Google Street Map")));
        }
        db.exec("UPDATE Tiles SET date = tileID");
        db.commit();
    }
    void dropIndexes()
    {
        for (const char* drop : { "DROP INDEX IF EXISTS SetTilesSetID", "DROP INDEX IF EXISTS SetTilesTileID",
                 "DROP INDEX IF EXISTS TilesDate" }) {
            database.connection().exec(drop);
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
BENCHMARK(BM_LookupStatements)->Unit(benchmark::kMillisecond)->UseRealTime();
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
