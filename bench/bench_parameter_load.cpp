// ArduPilot parameters for 1000 parameters on the scripted test vehicle over UDP on 127.0.0.1:
// the packed file "@PARAM/param.pck" over MAVLink FTP against the ordinary PARAM_REQUEST_LIST
// stream, each without loss and with 10 % of the vehicle's answers lost (a fixed seed, so every
// run loses the same frames). The FTP client runs with its real 1000 ms acknowledgement timeout.
//
// The list road is measured with a plain client standing in for the parameter manager's own
// download: PARAM_REQUEST_LIST, then, after 200 ms without a new value, PARAM_REQUEST_READ by index
// for every value still missing, until all have arrived.
// Run a Release build: scripts/bench.sh

#include "../test/metadata/MetadataTestFixture.h"
#include "BenchSupport.h"
#include "FTPManager.h"
#include "PackedParameterFileLoader.h"
#include "PackedParameterFileWriter.h"
#include "VehicleLinkManager.h"
#include "mavlink_wire.h"
#include "msgs/file_transfer_protocol.h"
#include "msgs/param_request_list.h"
#include "msgs/param_request_read.h"
#include "msgs/param_value.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QSet>

#include <benchmark/benchmark.h>

#include <random>

namespace {

// Compares two ways of fetching a full parameter set from a simulated vehicle. For each iteration
// runLoad() makes and connects a new vehicle, turns on frame loss if asked, and then times either
// loadPacked() or loadList(). Both wait by running the event loop, return true only when the whole
// set has arrived, and give up after two minutes. An incomplete load skips the benchmark, so no
// partial transfer is reported as a result.
constexpr int parameterCount = 1000;
// Counted from the last value received, not from the request, so a slow but steady stream does not
// set off repeat requests.
constexpr int quietMsecs = 200;

QString parameterName(int i)
{
    static const char* const groups[] = { "ATC_RAT_", "BATT_", "COMPASS_", "EK3_", "INS_", "SERVO", "WPNAV_" };
    return QString::fromLatin1(groups[i % 7]) + QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'));
}

void fillVehicle(TestVehicle& vehicle)
{
    QList<PackedParameterFileWriter::Parameter> packed;
    for (int i = 0; i < parameterCount; i++) {
        vehicle.parameters().set(parameterName(i), float(i) * 0.5f);
        // The same name and value as in the line above, so both ways carry the same data:
        // parameter 3 is 1.5 in each. A change to one has to be made to the other.
        packed.append({ parameterName(i), 4, double(i) * 0.5 });
    }
    vehicle.ftp().setFile(QStringLiteral("@PARAM/param.pck"), PackedParameterFileWriter::pack(packed));
}

// Drops a tenth of the frames of one message id, with a fixed seed.
void loseTenPercent(TestVehicle& vehicle, uint32_t msgid)
{
    // Shared, because copies of the lambda must draw from one sequence. It is seeded anew on each
    // call, so every iteration starts at the same point of that sequence.
    auto generator = std::make_shared<std::mt19937>(17);
    vehicle.dropOutgoingIf(
        [generator, msgid](const mavlink_message_t& message) {
            // The id is tested first, so other frames use up no random number and the pattern of
            // losses depends only on the count of matching frames.
            return message.msgid == msgid && std::uniform_real_distribution<double>(0, 1)(*generator) < 0.1;
        },
        1 << 30);
}

// Takes the place of the parameter manager for the loader and records only what loadPacked()
// needs: values received, the total reported, and whether the load was given up.
class CountingTarget : public PackedParameterFileLoader::Target
{
public:
    void packedParameterReceived(const QString&, FactMetaData::ValueType, const QVariant&) override { received++; }
    void packedParametersLoaded(int numParams) override { loaded = numParams; }
    int initialRequestRetries() const override { return 0; }
    void setInitialRequestRetries(int) override { }
    // A request to start this timer is taken as the packed load having ended without a result.
    // Setting failed ends the wait at once instead of after two minutes.
    void startInitialRequestTimer() override { failed = true; }
    void stopInitialRequestTimer() override { }
    void stopWaitTimer() override { }
    void initialRequestTimeout() override { failed = true; }
    double loadProgress() const override { return progress; }
    void setLoadProgress(double value) override { progress = value; }

    int received = 0;
    // Negative until the loader reports, so a report of 0 parameters still counts as finished.
    int loaded = -1;
    bool failed = false;
    double progress = 0;
};

bool loadPacked(Vehicle* vehicle)
{
    CountingTarget target;
    // Declared after target, which it refers to, and so destroyed first.
    PackedParameterFileLoader loader(*vehicle->ftpManager(), target, true);
    if (!loader.start()) {
        return false;
    }
    (void)QTest::qWaitFor([&] { return target.loaded >= 0 || target.failed; }, 120000);
    // Also covers the wait running out, since loaded is then still -1. The reported total and the
    // values delivered one by one must both be complete.
    return target.loaded == parameterCount && target.received == parameterCount;
}

bool loadList(Vehicle* vehicle, TestVehicle& testVehicle)
{
    const SharedLinkInterfacePtr link = vehicle->vehicleLinkManager()->primaryLink();
    const uint8_t gcs = uint8_t(MAVLinkProtocol::instance()->systemId());
    QSet<int> seen;
    QElapsedTimer quiet;
    quiet.start();
    QObject::connect(vehicle, &Vehicle::mavlinkMessageReceived, &testVehicle, [&](const mavlink_message_t& message) {
        if (message.msgid == MAVLINK_MSG_ID_PARAM_VALUE) {
            mavlink_param_value_t value;
            mavlink_decode_param_value(&message, &value);
            // A set, so a value that arrives twice counts once towards the end of the loop below.
            seen.insert(value.param_index);
            // A repeated value restarts the quiet period too, although it adds nothing to the set.
            quiet.restart();
        }
    });
    mavlink_message_t request {};
    mavlink_pack_param_request_list(
        gcs, MAVLinkProtocol::componentId(), link->mavlinkChannel(), &request, uint8_t(vehicle->id()), 1);
    vehicle->transmitOnLink(link.get(), request);
    QElapsedTimer total;
    total.start();
    while (seen.count() < parameterCount && total.elapsed() < 120000) {
        // Runs the event loop, in which the values arrive and the handler above fills the set.
        // Without it seen would never grow.
        QTest::qWait(5);
        if (quiet.elapsed() < quietMsecs) {
            continue;
        }
        // Asks for all missing values in one burst. With a tenth of the answers lost, about 100 of
        // 1000 are missing after the stream, about 10 after the first round and about 1 after the
        // second.
        for (int i = 0; i < parameterCount; i++) {
            if (!seen.contains(i)) {
                mavlink_message_t read {};
                mavlink_pack_param_request_read(gcs, MAVLinkProtocol::componentId(), link->mavlinkChannel(), &read,
                    uint8_t(vehicle->id()), 1, "", int16_t(i));
                vehicle->transmitOnLink(link.get(), read);
            }
        }
        // Gives the answers a full quiet period to arrive before the same indexes are asked for
        // again.
        quiet.restart();
    }
    return seen.count() == parameterCount;
}

void runLoad(benchmark::State& state, bool packed)
{
    const bool lossy = state.range(0) != 0;
    int transferred = 0;
    for (auto _ : state) {
        VehicleTestBackend backend;
        VehicleTest::Links links;
        // Built anew each time, so no parameter from the previous iteration is already there.
        TestVehicle testVehicle;
        testVehicle.setAutopilot(3);
        fillVehicle(testVehicle);
        Vehicle* const vehicle = MetadataTest::connectVehicle(testVehicle, links);
        if (!vehicle) {
            state.SkipWithError("no vehicle");
            return;
        }
        // Loss begins only after the vehicle has connected, so it affects the transfer and not the
        // connection.
        if (lossy) {
            loseTenPercent(testVehicle, packed ? MAVLINK_MSG_ID_FILE_TRANSFER_PROTOCOL : MAVLINK_MSG_ID_PARAM_VALUE);
        }
        QElapsedTimer timer;
        timer.start();
        const bool ok = packed ? loadPacked(vehicle) : loadList(vehicle, testVehicle);
        // Seconds, as manual timing expects: 250,000,000 ns become 0.25. Building and connecting
        // the vehicle stay out of the result, which depends on UseManualTime() in the
        // registrations below.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!ok) {
            state.SkipWithError("parameters incomplete");
            return;
        }
        transferred += parameterCount;
        // Overwritten in each iteration, so it reports the last one, whereas transferred adds up
        // to 3000 over three.
        state.counters["frames_from_vehicle"]
            = testVehicle.sentCount(packed ? MAVLINK_MSG_ID_FILE_TRANSFER_PROTOCOL : MAVLINK_MSG_ID_PARAM_VALUE);
    }
    state.counters["parameters"] = transferred;
}

void BM_ParametersPackedFile(benchmark::State& state)
{
    runLoad(state, true);
}

void BM_ParametersList(benchmark::State& state)
{
    runLoad(state, false);
}

// Argument 0 runs without loss and 1 with it; runLoad() reads it as state.range(0).
BENCHMARK(BM_ParametersPackedFile)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("loss10pct")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParametersList)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("loss10pct")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Process-wide setup is done once here, because the body of runLoad() repeats for each
    // iteration.
    return BenchSupport::runBenchmarks(argc, argv, [] {
        VehicleTest::initProcess(QStringLiteral("TalvenkoParameterLoadBench"));
        MultiVehicleManager::instance()->setGcsHeartBeatEnabled(false);
        return true;
    });
}
