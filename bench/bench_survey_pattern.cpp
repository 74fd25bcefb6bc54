// Survey pattern: one regeneration of a 5 km x 5 km area at 10 m spacing (target: inside a 16 ms
// frame), of a 50-vertex concave area (a star), and 100 drag moves of one vertex delivered in one
// event-loop pass (rebuilt once).
#include "BenchSupport.h"
#include "MultiVehicleManager.h"
#include "PlanItemTestFixture.h"
#include "SurveyComplexItem.h"

#include <QtCore/QCoreApplication>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

const QGeoCoordinate origin(47.2, 8.5);

// Turns metres east and north of the origin into a distance and a compass bearing. East goes first
// into atan2 because azimuth counts clockwise from north: at(10, 0) gives 90 degrees, at(0, 10)
// gives 0.
QGeoCoordinate at(double east, double north)
{
    return origin.atDistanceAndAzimuth(std::hypot(east, north), qRadiansToDegrees(std::atan2(east, north)));
}

// The corners run counter-clockwise, and the first one is not repeated at the end.
QList<QGeoCoordinate> square(double side)
{
    return { at(0, 0), at(side, 0), at(side, side), at(0, side) };
}

// 25 points out and 25 in, 1 km across.
QList<QGeoCoordinate> star()
{
    QList<QGeoCoordinate> vertices;
    for (int i = 0; i < 50; i++) {
        // Even vertices are the tips and odd ones the notches between them, which makes the
        // outline concave. Vertex 0 has angle 0 and so lies due north of the centre, at (500,
        // 1000).
        const double radius = i % 2 == 0 ? 500.0 : 250.0;
        const double angle = 2 * M_PI * i / 50.0;
        vertices.append(at(500 + radius * std::sin(angle), 500 + radius * std::cos(angle)));
    }
    return vertices;
}

// The item is given the context's address, so callers declare the context first and it is
// destroyed last.
std::unique_ptr<SurveyComplexItem> survey(
    PlanItemTest::TestPlanContext& context, const QList<QGeoCoordinate>& area, double spacing)
{
    auto item = std::make_unique<SurveyComplexItem>(&context, false, QString());
    item->cameraCalc()->setCameraBrand(CameraCalc::canonicalManualCameraName());
    item->cameraCalc()->adjustedFootprintSide()->setRawValue(spacing);
    item->cameraCalc()->adjustedFootprintFrontal()->setRawValue(spacing);
    item->surveyAreaPolygon()->appendVertices(area);
    // Runs what the set-up has queued now, so that it does not fall into a caller's timed loop.
    QCoreApplication::processEvents();
    return item;
}

void regenerate(benchmark::State& state, const QList<QGeoCoordinate>& area, double spacing)
{
    PlanItemTest::TestPlanContext context(PlanItemTest::autopilotPX4, PlanItemTest::mavTypeQuadrotor);
    auto item = survey(context, area, spacing);
    double angle = 0;
    for (auto _ : state) {
        angle = angle == 0 ? 0.5 : 0; // every change regenerates
        item->gridAngle()->setRawValue(angle);
        benchmark::DoNotOptimize(item->lastSequenceNumber());
    }
    state.counters["transects"] = double(item->transects().count());
    // Both ends of the sequence range count, hence the 1: numbers 3 to 7 are 5 items.
    state.counters["mission_items"] = double(item->lastSequenceNumber() - item->sequenceNumber() + 1);
}

void BM_SurveyRegenerate25km2At10m(benchmark::State& state)
{
    regenerate(state, square(5000), 10);
}
BENCHMARK(BM_SurveyRegenerate25km2At10m)->Unit(benchmark::kMillisecond);

void BM_SurveyRegenerateConcave50Vertices(benchmark::State& state)
{
    regenerate(state, star(), 10);
}
BENCHMARK(BM_SurveyRegenerateConcave50Vertices)->Unit(benchmark::kMillisecond);

void BM_SurveyDrag100Moves(benchmark::State& state)
{
    PlanItemTest::TestPlanContext context(PlanItemTest::autopilotPX4, PlanItemTest::mavTypeQuadrotor);
    auto item = survey(context, star(), 10);
    for (auto _ : state) {
        for (int move = 0; move < 100; move++) {
            // Move 0 puts the tip at its starting place and move 99 leaves it 49.5 m further east,
            // so each later iteration begins with a jump back.
            item->surveyAreaPolygon()->adjustVertex(0, at(500 + move * 0.5, 1000));
        }
        // Must stay outside the inner loop: an event pass after each move would let every move
        // bring its own rebuild.
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(item->lastSequenceNumber());
    }
}
BENCHMARK(BM_SurveyDrag100Moves)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::runBenchmarks(argc, argv, [] {
        PlanItemTest::initProcess(QStringLiteral("TalvenkoSurveyBench"));
        PlanItemTest::installTerrainRecorder();
        return true;
    });
}
