// Transect pattern base: a terrain-following rebuild of a 1 km x 1 km area with the terrain sampled
// every metre along the path (the heights handed in as the path query would, rate limits and
// tolerance on), and a rebuild with its mission items of a 5 km x 5 km area at a relative altitude.
#include "BenchSupport.h"
#include "MissionItem.h"
#include "MultiVehicleManager.h"
#include "PlanItemTestFixture.h"
#include "TransectTestItem.h"

#include <QtCore/QCoreApplication>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace TransectTest;

namespace {

const QGeoCoordinate origin(47.2, 8.5);
constexpr double spacing = 20.57; // m, the custom camera's transect spacing at 50 m

QGeoCoordinate at(double east, double north)
{
    return origin.atDistanceAndAzimuth(north, 0).atDistanceAndAzimuth(east, 90);
}

// Lines north and south in turn, `side` metres long, `spacing` apart.
QList<Transect> area(double side)
{
    QList<Transect> transects;
    for (int t = 0; t * spacing <= side; t++) {
        const double east = t * spacing;
        const bool north = t % 2 == 0;
        transects.append({ point(at(east, north ? 0 : side), TransectStyleComplexItem::TransectPointEntry),
            point(at(east, north ? side : 0), TransectStyleComplexItem::TransectPointExit) });
    }
    return transects;
}

double hills(const QGeoCoordinate& coordinate)
{
    const double north = QGeoCoordinate(origin.latitude(), coordinate.longitude()).distanceTo(coordinate);
    const double east = QGeoCoordinate(coordinate.latitude(), origin.longitude()).distanceTo(coordinate);
    return 300.0 + 40.0 * std::sin(east / 150.0) * std::cos(north / 200.0);
}

// One entry per leg of the joined transects, a height every metre, as the terrain service gives them.
QList<TerrainPathQuery::PathHeightInfo_t> metreSamples(const QList<Transect>& transects)
{
    QList<QGeoCoordinate> polyline;
    for (const Transect& transect : transects) {
        for (const Point& p : transect) {
            polyline.append(p.coord);
        }
    }
    QList<TerrainPathQuery::PathHeightInfo_t> legs;
    for (int i = 0; i + 1 < polyline.count(); i++) {
        const double length = polyline[i].distanceTo(polyline[i + 1]);
        const int samples = qMax(2, int(std::ceil(length)) + 1);
        TerrainPathQuery::PathHeightInfo_t leg;
        leg.distanceBetween = length / (samples - 1);
        leg.finalDistanceBetween = leg.distanceBetween;
        const double azimuth = polyline[i].azimuthTo(polyline[i + 1]);
        for (int s = 0; s < samples; s++) {
            leg.heights.append(hills(polyline[i].atDistanceAndAzimuth(leg.distanceBetween * s, azimuth)));
        }
        legs.append(leg);
    }
    return legs;
}

void BM_TerrainFollowingRebuild1km2(benchmark::State& state)
{
    PlanItemTest::TestPlanContext context(PlanItemTest::autopilotPX4, PlanItemTest::mavTypeQuadrotor);
    context.globalAltitudeMode = PlanAltitudeMode::CalcAboveTerrain;
    TestTransectItem item(&context, QStringLiteral("TransectBench"));
    item.setPathHeightQueryDelay(3600 * 1000);
    item.terrainAdjustMaxClimbRate()->setRawValue(2.0);
    item.terrainAdjustMaxDescentRate()->setRawValue(3.0);
    item.terrainAdjustTolerance()->setRawValue(2.0);
    const QList<Transect> transects = area(1000.0);
    const QList<TerrainPathQuery::PathHeightInfo_t> heights = metreSamples(transects);
    int points = 0;
    for (auto _ : state) {
        item.setTransects(transects);
        QMetaObject::invokeMethod(&item, "_polyPathTerrainData", Qt::DirectConnection, Q_ARG(bool, true),
            Q_ARG(QList<TerrainPathQuery::PathHeightInfo_t>, heights));
        points = int(item.flightPathCoordInfo().count());
        benchmark::DoNotOptimize(item.lastSequenceNumber());
    }
    state.counters["transects"] = double(transects.count());
    state.counters["path_points"] = points;
}
BENCHMARK(BM_TerrainFollowingRebuild1km2)->Unit(benchmark::kMillisecond);

void BM_RelativeRebuild25km2(benchmark::State& state)
{
    PlanItemTest::TestPlanContext context(PlanItemTest::autopilotPX4, PlanItemTest::mavTypeQuadrotor);
    TestTransectItem item(&context, QStringLiteral("TransectBench"));
    item.cameraCalc()->adjustedFootprintFrontal()->setRawValue(15.42);
    const QList<Transect> transects = area(5000.0);
    qsizetype count = 0;
    for (auto _ : state) {
        item.setTransects(transects);
        QObject parent;
        QList<MissionItem*> items;
        item.appendMissionItems(items, &parent);
        count = items.count();
    }
    state.counters["transects"] = double(transects.count());
    state.counters["mission_items"] = double(count);
}
BENCHMARK(BM_RelativeRebuild25km2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::runBenchmarks(argc, argv, [] {
        PlanItemTest::initProcess(QStringLiteral("TalvenkoTransectBench"));
        PlanItemTest::installTerrainRecorder();
        return true;
    });
}
