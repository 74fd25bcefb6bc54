// The actuator test's command stream with eight motors driven from the "All Motors" slider, as the
// actuator page does it (every motor slider reports its value every 50 ms), against the scripted
// PX4 test vehicle over UDP on 127.0.0.1, which answers each MAV_CMD_ACTUATOR_TEST after an
// injected round trip of 0, 50 or 150 ms. Each motor has at most one command in flight and waits for
// no other motor's answer, so its refresh interval is about one round trip; the vehicle stops a motor
// whose last command is older than its 1.0 s timeout.
// Counters per run: "mean_ms" and "max_ms" (over all motors, gaps between the running commands of
// one motor), "m1_max_ms" to "m8_max_ms" (each motor's longest gap), "timeout_ms" (1000) and
// "gaps_over_timeout" (gaps in which the vehicle stopped the motor).
// Run a Release build: scripts/bench.sh

#include "../test/actuators/ActuatorsVehicleFixture.h"
#include "ActuatorTest.h"
#include "BenchSupport.h"
#include "QmlObjectListModel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

constexpr int motorCount = 8;
constexpr int sliderMsecs = 50; // the page resends a held slider's value this often
constexpr int runMsecs = 4000;
constexpr double commandTimeoutMsecs = 1000.0;

ActuatorsTest::Parameters octoParameters()
{
    ActuatorsTest::Parameters parameters = ActuatorsTest::quadParameters();
    ActuatorsTest::setParameter(parameters, QStringLiteral("CA_ROTOR_COUNT"), motorCount);
    for (int i = 0; i < motorCount; ++i) {
        ActuatorsTest::setParameter(parameters, QStringLiteral("PWM_MAIN_FUNC%1").arg(i + 1), 101 + i);
        ActuatorsTest::setParameter(parameters, QStringLiteral("CA_ROTOR%1_PX").arg(i), i % 2 ? 1.0 : -1.0);
        ActuatorsTest::setParameter(parameters, QStringLiteral("CA_ROTOR%1_PY").arg(i), i < 4 ? 1.0 : -1.0);
        ActuatorsTest::setParameter(parameters, QStringLiteral("CA_ROTOR%1_PZ").arg(i), 0.0);
        ActuatorsTest::setParameter(parameters, QStringLiteral("CA_ROTOR%1_KM").arg(i), 0.05);
    }
    return parameters;
}

void BM_AllMotorsRefresh(benchmark::State& state)
{
    const int roundTripMsecs = int(state.range(0));
    for (auto _ : state) {
        VehicleTestBackend backend;
        ActuatorsTest::Connection connection;
        if (!connection.connect(octoParameters(), ActuatorsTest::fixtureBytes(QStringLiteral("px4_outputs.json")))) {
            state.SkipWithError("vehicle did not come up");
            return;
        }
        ActuatorTesting::ActuatorTest* const test = connection.actuators->actuatorTest();
        if (test->actuators()->count() != motorCount || !test->allMotorsActuator()) {
            state.SkipWithError("not eight motors");
            return;
        }
        connection.responder.setAnswer(TestVehicleActuators::actuatorTest, 0, roundTripMsecs);
        test->setActive(true);

        // "All Motors" at 30 %: every motor slider takes the value and sends it on its own timer.
        std::vector<std::unique_ptr<QTimer>> sliders;
        for (int i = 0; i < motorCount; ++i) {
            auto timer = std::make_unique<QTimer>();
            QObject::connect(timer.get(), &QTimer::timeout, test, [test, i] { test->setChannelTo(i, 0.3f); });
            timer->start(sliderMsecs);
            test->setChannelTo(i, 0.3f);
            sliders.push_back(std::move(timer));
        }
        QElapsedTimer elapsed;
        elapsed.start();
        QTest::qWait(runMsecs);
        const double measuredMsecs = double(elapsed.nsecsElapsed()) / 1e6;
        sliders.clear();
        test->setActive(false);
        (void)QTest::qWaitFor([test] { return !test->commandInProgress(); }, 3000);

        std::map<int, std::vector<qint64>> times;
        for (const TestVehicleActuators::Received& received :
            connection.responder.commandLongs(TestVehicleActuators::actuatorTest)) {
            if (!std::isnan(received.command.params[0])) {
                times[ActuatorsTest::functionOf(received)].push_back(received.msecs);
            }
        }
        double sum = 0;
        int gaps = 0;
        double worst = 0;
        int overTimeout = 0;
        for (int motor = 0; motor < motorCount; ++motor) {
            const std::vector<qint64>& sent = times[101 + motor];
            double motorWorst = 0;
            for (size_t k = 1; k < sent.size(); ++k) {
                const double gap = double(sent[k] - sent[k - 1]);
                sum += gap;
                ++gaps;
                motorWorst = std::max(motorWorst, gap);
                overTimeout += gap > commandTimeoutMsecs ? 1 : 0;
            }
            if (sent.size() < 2) {
                motorWorst = measuredMsecs; // refreshed at most once in the whole run
            }
            worst = std::max(worst, motorWorst);
            state.counters["m" + std::to_string(motor + 1) + "_max_ms"] = motorWorst;
        }
        state.SetIterationTime(measuredMsecs / 1000.0);
        state.counters["mean_ms"] = gaps ? sum / gaps : measuredMsecs;
        state.counters["max_ms"] = worst;
        state.counters["timeout_ms"] = commandTimeoutMsecs;
        state.counters["gaps_over_timeout"] = overTimeout;
    }
}

BENCHMARK(BM_AllMotorsRefresh)
    ->Arg(0)
    ->Arg(50)
    ->Arg(150)
    ->ArgName("roundTripMs")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::runBenchmarks(argc, argv, [] {
        ActuatorsTest::initProcess(QStringLiteral("TalvenkoActuatorTestBench"));
        return true;
    });
}
