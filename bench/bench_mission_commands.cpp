// Mission command tree: loading every MavCmdInfo file and merging the set of every (firmware,
// vehicle class) pair, then 10,000 per-vehicle metadata lookups on a built tree.
#include "BenchSupport.h"
#include "FirmwarePluginManager.h"
#include "MissionCommandTree.h"
#include "MissionCommandUIInfo.h"
#include "MultiVehicleManager.h"
#include "Vehicle.h"
#include "VehicleTestFixture.h"

#include <QtCore/QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Measures a MissionCommandTree from two sides: filling a new one for a whole range of vehicles,
// and asking a single one for command information over and over. Both benchmarks get their
// vehicles from makeVehicles(), which pairs each known firmware class with each type listed here,
// before timing starts.
const int mavTypes[] = { 0, 1, 2, 10, 12, 20 };

std::vector<std::unique_ptr<Vehicle>> makeVehicles()
{
    std::vector<std::unique_ptr<Vehicle>> vehicles;
    for (int firmwareClass : FirmwarePluginManager::instance()->knownFirmwareClasses()) {
        for (int mavType : mavTypes) {
            vehicles.push_back(
                std::make_unique<Vehicle>(GroundStationServices::processServices(), firmwareClass, mavType));
        }
    }
    return vehicles;
}

void BM_BuildEveryPair(benchmark::State& state)
{
    const auto vehicles = makeVehicles();
    for (auto _ : state) {
        // A new tree in each iteration, so nothing kept from the last one shortens the work. Its
        // construction and destruction are timed too.
        MissionCommandTree tree;
        for (const auto& vehicle : vehicles) {
            benchmark::DoNotOptimize(tree.categoriesForVehicle(vehicle.get()));
        }
    }
}
BENCHMARK(BM_BuildEveryPair)->Unit(benchmark::kMillisecond);

void BM_TenThousandLookups(benchmark::State& state)
{
    const auto vehicles = makeVehicles();
    MissionCommandTree tree;
    const QList<int> ids = tree.allCommandIds();
    for (auto _ : state) {
        for (int i = 0; i < 10000; i++) {
            // Vehicle and command advance together and wrap separately. With 12 vehicles and 100
            // ids, i = 125 asks vehicle 5 about id 25. Both lists must be non-empty, or the
            // remainder divides by zero.
            const Vehicle* const vehicle = vehicles[size_t(i) % vehicles.size()].get();
            benchmark::DoNotOptimize(tree.getUIInfo(vehicle, 0, ids[i % ids.count()]));
        }
    }
}
BENCHMARK(BM_TenThousandLookups)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::runBenchmarks(argc, argv, [] {
        VehicleTest::initProcess(QStringLiteral("TalvenkoMissionCommandsBench"));
        MultiVehicleManager::instance()->setGcsHeartBeatEnabled(false);
        return true;
    });
}
