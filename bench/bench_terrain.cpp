// Terrain heights: a 100 km path (3,335 samples over about 90 elevation tiles) from an empty memory
// cache against the terrain service played by the tests' responder on 127.0.0.1 (the tile cache
// file is not written, so every tile is downloaded), the same path again from memory, and 10,000
// single-point lookups from memory.

#include "BenchSupport.h"
#include "TerrainOfflineQuery.h"
#include "TerrainTestFixture.h"
#include "TerrainTileManager.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>

namespace {

constexpr double pathMetres = 100000;
constexpr int pointLookups = 10000;

QGeoCoordinate pathStart()
{
    return TerrainTest::cellCentre(TerrainTest::firstTileX, TerrainTest::firstTileY, 0, 0);
}

QGeoCoordinate pathEnd()
{
    return pathStart().atDistanceAndAzimuth(pathMetres, 0);
}

// Asks for the path and runs the event loop until the answer; the number of heights.
qsizetype askPath(TerrainTileManager& manager)
{
    TerrainOfflineQuery backEnd;
    qsizetype heights = -1;
    QObject::connect(&backEnd, &TerrainQueryInterface::pathHeightsReceived, &backEnd,
        [&heights](
            bool success, double, double, const QList<double>& values) { heights = success ? values.count() : 0; });
    manager.addPathQuery(&backEnd, pathStart(), pathEnd());
    while (heights < 0) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return heights;
}

TerrainTest::TerrainServer* server()
{
    static TerrainTest::TerrainServer theServer;
    return &theServer;
}

void BM_PathFromEmptyMemory(benchmark::State& state)
{
    qsizetype heights = 0;
    int tiles = 0;
    for (auto _ : state) {
        TerrainTileManager manager;
        const int before = server()->carpetRequests();
        heights = askPath(manager);
        tiles = server()->carpetRequests() - before;
    }
    state.counters["samples"] = double(heights);
    state.counters["tiles"] = tiles;
}
BENCHMARK(BM_PathFromEmptyMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PathFromMemory(benchmark::State& state)
{
    TerrainTileManager manager;
    askPath(manager);
    qsizetype heights = 0;
    for (auto _ : state) {
        heights = askPath(manager);
    }
    state.counters["samples"] = double(heights);
}
BENCHMARK(BM_PathFromMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PointLookupsFromMemory(benchmark::State& state)
{
    TerrainTileManager manager;
    askPath(manager);
    QList<QGeoCoordinate> points;
    for (int i = 0; i < pointLookups; i++) {
        points.append(pathStart().atDistanceAndAzimuth(pathMetres * i / pointLookups, 0));
    }
    for (auto _ : state) {
        for (const QGeoCoordinate& point : std::as_const(points)) {
            QList<double> altitudes;
            bool error = false;
            benchmark::DoNotOptimize(manager.getAltitudesForCoordinates({ point }, altitudes, error));
        }
    }
    state.counters["lookups"] = pointLookups;
}
BENCHMARK(BM_PointLookupsFromMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::runBenchmarks(argc, argv, [] {
        TerrainTest::initProcess(QStringLiteral("TalvenkoTerrainBench"));
        // Every tile from the responder: nothing is written to the tile cache file.
        MapsTest::appSettings()->disableAllPersistence()->setRawValue(true);
        server();
        return true;
    });
}
