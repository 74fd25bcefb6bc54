// ADS-B traffic from an SBS-1 feed: lines per second through the line parser alone, through the
// parser and the target list for 500 aircraft (callsign, position and velocity lines in turn), and
// through the whole TCP reader from a feed on 127.0.0.1, whose parser is paced to at most 100 lines
// per 50 ms tick (2000 lines/s).

#include "ADSBTCPLink.h"
#include "ADSBVehicleManager.h"
#include "BenchSupport.h"
#include "QmlObjectListModel.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

namespace {

// Generates SBS text in memory once per benchmark call, before the timing loop, and pushes it
// through ever longer paths. The first benchmark drops the parsed record, the second hands it to a
// manager, and the third writes the same kind of text to a local socket and counts the link's
// update signals. All three rates multiply the list's length by the iterations and divide by the
// time taken.
constexpr int targets = 500;

// Three lines per aircraft, as a receiver sends them: identification, position, velocity.
QStringList feedLines(int rounds)
{
    QStringList lines;
    for (int round = 0; round < rounds; round++) {
        for (int i = 0; i < targets; i++) {
            // Six upper-case hex digits, zero-padded: i = 10 gives 40000A. The same i gives the
            // same address in each round, so later rounds update known aircraft.
            const QString icao = QStringLiteral("%1").arg(0x400000 + i, 6, 16, QLatin1Char('0')).toUpper();
            // Each round shifts the latitude, so positions change: i = 2 in round 1 gives
            // 51.00210.
            const double latitude = 51.0 + i * 0.001 + round * 0.0001;
            const double longitude = -0.5 + i * 0.001;
            lines << QStringLiteral("MSG,1,1,1,%1,1,2026/12/16,03:00:00.000,2026/12/16,03:00:00.000,KVX%2,,,,,,,,,,,0")
                         .arg(icao)
                         .arg(i);
            lines << QStringLiteral(
                "MSG,3,1,1,%1,1,2026/12/16,03:00:00.000,2026/12/16,03:00:00.000,,%2,,,%3,%4,,,0,0,0,0")
                         .arg(icao)
                         .arg(30000 + i)
                         .arg(latitude, 0, 'f', 5)
                         .arg(longitude, 0, 'f', 5);
            lines << QStringLiteral("MSG,4,1,1,%1,1,2026/12/16,03:00:00.000,2026/12/16,03:00:00.000,,,450,%2,,,0,,,,,0")
                         .arg(icao)
                         .arg(i % 360);
        }
    }
    // 3 x 500 lines per round, so 1500, 3000 or 6000 for 1, 2 or 4 rounds.
    return lines;
}

void BM_SbsParse(benchmark::State& state)
{
    const QStringList lines = feedLines(1);
    for (auto _ : state) {
        for (const QString& line : lines) {
            ADSB::VehicleInfo_t info;
            // Keeps the compiler from discarding a parse whose result is otherwise unused.
            benchmark::DoNotOptimize(ADSBTCPLink::parseLine(line, info));
        }
    }
    state.counters["lines/s"]
        = benchmark::Counter(double(lines.count()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SbsParse)->Unit(benchmark::kMillisecond);

void BM_SbsParseAndTargets(benchmark::State& state)
{
    const QStringList lines = feedLines(4);
    // Lives across the iterations, so later passes meet the list as earlier ones left it.
    ADSBVehicleManager manager(nullptr);
    for (auto _ : state) {
        for (const QString& line : lines) {
            ADSB::VehicleInfo_t info;
            if (ADSBTCPLink::parseLine(line, info) == ADSBTCPLink::ParseResult::Record) {
                manager.adsbVehicleUpdate(info);
            }
        }
    }
    state.counters["lines/s"]
        = benchmark::Counter(double(lines.count()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["targets"] = manager.adsbVehicles()->count();
}
BENCHMARK(BM_SbsParseAndTargets)->Unit(benchmark::kMillisecond);

// The whole reader: socket, line queue and the paced parser, into the target list.
void BM_SbsFeedOverTcp(benchmark::State& state)
{
    const QStringList lines = feedLines(2);
    // join() only puts separators between lines; the added one ends the last line.
    const QByteArray bytes = lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n";
    qint64 records = 0;
    for (auto _ : state) {
        QTcpServer server;
        // Port 0 lets the system pick a free port, so serverPort() is read only after this.
        server.listen(QHostAddress::LocalHost, 0);
        ADSBVehicleManager manager(nullptr);
        ADSBTCPLink link(QStringLiteral("127.0.0.1"), server.serverPort());
        QObject::connect(&link, &ADSBTCPLink::adsbVehicleUpdate, &manager, &ADSBVehicleManager::adsbVehicleUpdate);
        records = 0;
        QObject::connect(&link, &ADSBTCPLink::adsbVehicleUpdate, &link, [&records] { records++; });
        while (!server.hasPendingConnections()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        }
        QTcpSocket* const feed = server.nextPendingConnection();
        feed->write(bytes);
        // Each line must yield an update for this to end. At 100 lines per 50 ms, 3000 lines take
        // about 30 ticks, or 1.5 s, so the pacing bounds the rate.
        while (records < lines.count()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        }
        state.counters["targets"] = manager.adsbVehicles()->count();
    }
    state.counters["lines/s"]
        = benchmark::Counter(double(lines.count()), benchmark::Counter::kIsIterationInvariantRate);
}
// Wall time, because the thread mostly sleeps in the event loop and processor time would overstate
// the rate.
BENCHMARK(BM_SbsFeedOverTcp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::runBenchmarks(argc, argv);
}
