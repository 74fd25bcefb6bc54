// Mission upload and download of 500 items against the scripted test vehicle over UDP on 127.0.0.1,
// 10 ms one way, at 0, 5 and 20 % loss each way (fixed seeds). The ground station's managers run
// with their real timers (1500 ms and 250 ms); the vehicle asks again for a missing item after
// 250 ms.
//
// Each run is set against its bound: the round trips that completed times the measured round-trip
// time, plus every timer that expired (the manager's and the vehicle's), each at its interval. A
// lost message breaks the round trip it belongs to, whose time the expired timer then stands for,
// so the round trips counted are the exchanges started less the messages lost. A run that ends in
// an error is reported as failed, with the error's text, and gives no time.
// Counters: ratio (time / bound), round_trips, expired_timers, rtt_ms.
//
// BM_MissionDownloadFailures/<loss>: how often a 500-item download fails at that loss over 20
// seeds, with the manager's retry counts as they are. Each run is shortened (2 ms one way, timers of
// 300 ms and 100 ms, still well above the round trip), which changes no outcome: whether a run
// fails depends only on which messages are lost and how often a step may be tried.
// Counters: failed, runs.
// Run a Release build: scripts/bench.sh

#include "../test/planning/PlanTestPeer.h"
#include "BenchSupport.h"
#include "MissionItem.h"
#include "PlanManager.h"
#include "msgs/mission_count.h"
#include "msgs/mission_item_int.h"
#include "msgs/mission_request_int.h"
#include "msgs/mission_request_list.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr int itemCount = 500;
constexpr int oneWayDelayMsecs = 10;
constexpr int rerequestMsecs = 250;

// The mean time of 20 request-list / count exchanges for an empty plan, in milliseconds.
double measureRoundTrip(TestVehicle& vehicle, PlanTestPeer& peer)
{
    QSignalSpy received(&peer, &PlanTestPeer::messageReceived);
    QElapsedTimer timer;
    timer.start();
    constexpr int pings = 20;
    for (int i = 0; i < pings; i++) {
        const int before = int(received.count());
        peer.sendMessage(
            [&vehicle](mavlink_message_t& message, uint8_t systemId, uint8_t componentId, uint8_t channel) {
                mavlink_pack_mission_request_list(systemId, componentId, channel, &message, vehicle.systemId(), 1, 2);
            });
        while (received.count() == before) {
            received.wait(1000);
        }
    }
    return double(timer.nsecsElapsed()) / 1e6 / pings;
}

QList<MissionItem*> items()
{
    QList<MissionItem*> list;
    for (int i = 0; i < itemCount; i++) {
        list.append(new MissionItem(i, 16, 3, 0, 0, 0, 0, 47 + i * 1e-5, 8 + i * 1e-5, 50, true, false));
    }
    return list;
}

void runTransfer(benchmark::State& state, bool upload)
{
    const double loss = double(state.range(0)) / 100.0;
    for (auto _ : state) {
        TestVehicle vehicle;
        vehicle.start();
        PlanTestPeer peer(vehicle);
        peer.arduPilot = true; // every item goes to the vehicle as it is
        vehicle.mission().setArduPilot(true);
        vehicle.mission().setRerequestInterval(rerequestMsecs);
        vehicle.mission().setLink(oneWayDelayMsecs, 0, 0, 1);
        const double rtt = measureRoundTrip(vehicle, peer);
        vehicle.mission().setLink(oneWayDelayMsecs, loss, loss, 20240 + quint32(state.range(0)));
        if (!upload) {
            for (int i = 0; i < itemCount; i++) {
                TestVehicleMission::Item item;
                item.x = 470000000 + i;
                item.y = 80000000 + i;
                vehicle.mission().items(0).append(item);
            }
        }

        PlanManager manager(peer, 0);
        double expiredMsecs = 0;
        int expired = 0;
        auto* const replyTimer = manager.findChild<QTimer*>();
        QObject::connect(replyTimer, &QTimer::timeout, &manager, [&] {
            expired++;
            expiredMsecs += replyTimer->interval();
        });
        QSignalSpy errors(&manager, &PlanManager::error);
        QSignalSpy done(&manager, upload ? &PlanManager::sendComplete : &PlanManager::newMissionItemsAvailable);
        peer.attempted.clear();
        QElapsedTimer timer;
        timer.start();
        if (upload) {
            manager.writeMissionItems(items());
        } else {
            manager.loadFromVehicle();
        }
        while (done.isEmpty() && errors.isEmpty()) {
            done.wait(1000);
        }
        const double elapsedMsecs = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(elapsedMsecs / 1000);
        if (!errors.isEmpty()) {
            state.SkipWithError(qPrintable(QStringLiteral("transfer failed: ") + errors.first().at(1).toString()));
            return;
        }

        const int vehicleExpired = vehicle.mission().rerequestsSent();
        const int roundTrips = upload ? int(peer.attempted.count(MAVLINK_MSG_ID_MISSION_COUNT)
                                   + peer.attempted.count(MAVLINK_MSG_ID_MISSION_ITEM_INT))
                                      : int(peer.attempted.count(MAVLINK_MSG_ID_MISSION_REQUEST_LIST)
                                          + peer.attempted.count(MAVLINK_MSG_ID_MISSION_REQUEST_INT));
        const int lost = vehicle.mission().droppedIncoming() + vehicle.mission().droppedOutgoing();
        const int completed = std::max(roundTrips - lost, 0);
        const double bound = completed * rtt + expiredMsecs + vehicleExpired * rerequestMsecs;
        state.counters["ratio"] = elapsedMsecs / bound;
        state.counters["round_trips"] = completed;
        state.counters["expired_timers"] = expired + vehicleExpired;
        state.counters["rtt_ms"] = rtt;
    }
}

// One shortened download; true when it ended with the items, false on an error.
bool downloadSucceeds(double loss, quint32 seed)
{
    TestVehicle vehicle;
    vehicle.start();
    PlanTestPeer peer(vehicle);
    peer.arduPilot = true;
    vehicle.mission().setArduPilot(true);
    vehicle.mission().setLink(2, loss, loss, seed);
    for (int i = 0; i < itemCount; i++) {
        TestVehicleMission::Item item;
        item.x = 470000000 + i;
        item.y = 80000000 + i;
        vehicle.mission().items(0).append(item);
    }
    PlanManager manager(peer, 0);
    manager.setTiming(300, 100);
    QSignalSpy errors(&manager, &PlanManager::error);
    QSignalSpy done(&manager, &PlanManager::newMissionItemsAvailable);
    manager.loadFromVehicle();
    while (done.isEmpty() && errors.isEmpty()) {
        done.wait(1000);
    }
    return errors.isEmpty();
}

void BM_MissionDownloadFailures(benchmark::State& state)
{
    const double loss = double(state.range(0)) / 100.0;
    constexpr int seeds = 20;
    for (auto _ : state) {
        int failed = 0;
        for (int seed = 0; seed < seeds; seed++) {
            failed += downloadSucceeds(loss, 7000 + quint32(seed)) ? 0 : 1;
        }
        state.counters["failed"] = failed;
        state.counters["runs"] = seeds;
    }
}

void BM_MissionUpload(benchmark::State& state)
{
    runTransfer(state, true);
}

void BM_MissionDownload(benchmark::State& state)
{
    runTransfer(state, false);
}

BENCHMARK(BM_MissionUpload)
    ->Arg(0)
    ->Arg(5)
    ->Arg(20)
    ->ArgName("losspct")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MissionDownload)
    ->Arg(0)
    ->Arg(5)
    ->Arg(20)
    ->ArgName("losspct")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_MissionDownloadFailures)->Arg(10)->Arg(20)->ArgName("losspct")->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::runBenchmarks(argc, argv, [] {
        qRegisterMetaType<mavlink_message_t>("mavlink_message_t");
        return true;
    });
}
