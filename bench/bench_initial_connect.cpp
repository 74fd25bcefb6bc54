// A vehicle's bring-up up to its parameters: the time from the scripted test vehicle's first
// HEARTBEAT over UDP on 127.0.0.1 to the parameter manager's parametersReady, for a PX4 vehicle
// with 1500 parameters whose PARAM_VALUE answers are lost at 0 %, 5 % and 20 % (drawn from a fixed
// seed, so every run loses the same frames, re-requested answers included).
//
// Everything between the two points is the production code with its production timers: vehicle
// creation, the bring-up's autopilot version, protocol version, standard modes and component
// information steps (the test vehicle answers the versions at once and refuses standard modes and
// component metadata, as a vehicle without them does), then the parameter download with its
// 3000 ms wait timer and re-request batches. The lost values can only come back after a 3000 ms
// silence, so each re-request round costs about that (a coarse timer, up to 5 % early).
// Counters: "rounds" (groups of PARAM_REQUEST_READ separated by more than a second), "reads"
// (PARAM_REQUEST_READ sent by the ground station), "dropped" (values the seed dropped),
// "lost_on_wire" (values sent that never reached the ground station's vehicle, e.g. a full socket
// buffer; 0 when all loss is the seed's) and "list_request_ms" (first HEARTBEAT to
// PARAM_REQUEST_LIST: what the steps before the parameters cost).
// Run a Release build: scripts/bench.sh

#include "../test/vehicle/VehicleTestFixture.h"
#include "BenchSupport.h"
#include "ParameterManager.h"
#include "TestVehicleVersion.h"
#include "msgs/param_request_list.h"
#include "msgs/param_request_read.h"
#include "msgs/param_value.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr int parameterCount = 1500;
constexpr int loadLimitMsecs = 120000;
constexpr qint64 roundGapMsecs = 1000;

// Groups of PARAM_REQUEST_READ the vehicle received, each begun after a pause longer than a second.
int reRequestRounds(const TestVehicle& vehicle)
{
    int rounds = 0;
    qint64 last = -roundGapMsecs - 1;
    for (const TestVehicle::Frame& frame : vehicle.receivedOf(MAVLINK_MSG_ID_PARAM_REQUEST_READ)) {
        if (frame.msecs - last > roundGapMsecs) {
            rounds++;
        }
        last = frame.msecs;
    }
    return rounds;
}

void BM_HeartbeatToParametersReady(benchmark::State& state)
{
    const int lossPercent = int(state.range(0));
    double rounds = 0;
    double reads = 0;
    double dropped = 0;
    double lostOnWire = 0;
    double listRequestMsecs = 0;
    int iterations = 0;
    for (auto _ : state) {
        VehicleTestBackend backend;
        VehicleTest::Links links;
        TestVehicle testVehicle;
        TestVehicleVersion version(testVehicle);
        version.refuseComponentMetadata();
        testVehicle.parameters().fill(parameterCount);
        if (lossPercent > 0) {
            testVehicle.parameters().loseValues(lossPercent / 100.0, 17);
        }
        int sentValues = 0;
        int arrivedValues = 0;
        QObject::connect(&testVehicle, &TestVehicle::messageSent, &testVehicle, [&](const mavlink_message_t& message) {
            if (message.msgid == MAVLINK_MSG_ID_PARAM_VALUE) {
                sentValues++;
            }
        });
        if (!testVehicle.start()) {
            state.SkipWithError("test vehicle did not start");
            return;
        }
        links.connect(testVehicle, QStringLiteral("Bring-up link"));

        // A plain event loop: QTest::qWaitFor sleeps 10 ms between its turns, which would add to
        // every round trip of the bring-up.
        QEventLoop loop;
        QTimer::singleShot(loadLimitMsecs, &loop, &QEventLoop::quit);
        QElapsedTimer timer;
        qint64 readyNsecs = -1;
        Vehicle* vehicle = nullptr;
        const QMetaObject::Connection added = QObject::connect(MultiVehicleManager::instance(),
            &MultiVehicleManager::vehicleAdded, &testVehicle, [&](Vehicle* newVehicle) {
                vehicle = newVehicle;
                QObject::connect(
                    newVehicle, &Vehicle::mavlinkMessageReceived, &testVehicle, [&](const mavlink_message_t& message) {
                        if (message.msgid == MAVLINK_MSG_ID_PARAM_VALUE) {
                            arrivedValues++;
                        }
                    });
                QObject::connect(newVehicle->parameterManager(), &ParameterManager::parametersReadyChanged,
                    &testVehicle, [&](bool ready) {
                        if (ready && readyNsecs < 0) {
                            readyNsecs = timer.nsecsElapsed();
                            loop.quit();
                        }
                    });
            });
        timer.start();
        const qint64 heartbeatMsecs = testVehicle.elapsedMsecs();
        // Heartbeats go on, so the link stays alive through the longest load.
        testVehicle.startHeartbeats(1000);
        loop.exec();
        const bool ready = readyNsecs >= 0;
        QObject::disconnect(added);
        testVehicle.stopHeartbeats();
        if (!ready || !vehicle) {
            state.SkipWithError("parameters never became ready");
            return;
        }
        state.SetIterationTime(double(readyNsecs) / 1e9);
        if (vehicle->parameterManager()->missingParameters()) {
            state.SkipWithError("parameters given up");
            return;
        }
        const QList<TestVehicle::Frame> lists = testVehicle.receivedOf(MAVLINK_MSG_ID_PARAM_REQUEST_LIST);
        if (!lists.isEmpty()) {
            listRequestMsecs += double(lists.first().msecs - heartbeatMsecs);
        }
        rounds += reRequestRounds(testVehicle);
        reads += testVehicle.receivedCount(MAVLINK_MSG_ID_PARAM_REQUEST_READ);
        dropped += testVehicle.sentCount(MAVLINK_MSG_ID_PARAM_VALUE) - sentValues;
        lostOnWire += sentValues - arrivedValues;
        iterations++;
    }
    if (iterations > 0) {
        state.counters["rounds"] = rounds / iterations;
        state.counters["reads"] = reads / iterations;
        state.counters["dropped"] = dropped / iterations;
        state.counters["lost_on_wire"] = lostOnWire / iterations;
        state.counters["list_request_ms"] = listRequestMsecs / iterations;
    }
}

BENCHMARK(BM_HeartbeatToParametersReady)
    ->Arg(0)
    ->Arg(5)
    ->Arg(20)
    ->ArgName("lossPct")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::runBenchmarks(argc, argv, [] {
        VehicleTest::initProcess(QStringLiteral("TalvenkoInitialConnectBench"));
        // The bring-up is what is measured here.
        InitialConnectStateMachine::setAutoStart(true);
        return true;
    });
}
