// Receive path throughput: messages per second from a test link's bytesReceived to
// MAVLinkProtocol::messageReceived, with the telemetry log recording, on the shared telemetry
// stream (telemetry-4MB.bin) delivered in 1024-byte chunks as a transport would read them, against
// the bare parse of the same chunks (mavlink_parse_byte on every byte, nothing else; the receive
// path takes the frames that came whole in one go), and against the parse the receive path itself
// makes, with nothing done per message (BM_BareWholeFrameParse: what is left of the receive path's
// time beyond it is its own work per message, Qt's dispatch of messageReceived and the kernel's part
// of the log write). They alternate, three rounds each, so that the ratios of a round are read on
// one load.
// Run a Release build: scripts/bench.sh

#include "BenchSupport.h"
#include "KVXTemporaryFile.h"
#include "LinkManager.h"
#include "MAVLinkProtocol.h"
#include "TestLink.h"
#include "mavlink_wire.h"
#include "msgs/heartbeat.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QByteArray readTelemetry()
{
    QFile file(QStringLiteral(KVX_TESTDATA_DIR "/mavlink/telemetry-4MB.bin"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray heartbeatFrame()
{
    mavlink_message_t message;
    mavlink_status_t status {};
    mavlink_heartbeat_t heartbeat {};
    heartbeat.type = 2;
    heartbeat.autopilot = 12;
    heartbeat.mavlink_version = 3;
    std::memcpy(message.payload64, &heartbeat, sizeof(heartbeat));
    message.msgid = MAVLINK_MSG_ID_HEARTBEAT;
    mavlink_complete_frame(&message, 1, 1, &status, MAVLINK_MSG_ID_HEARTBEAT_MIN_LEN, MAVLINK_MSG_ID_HEARTBEAT_LEN,
        MAVLINK_MSG_ID_HEARTBEAT_CRC);
    uint8_t buffer[MAVLINK_MAX_PACKET_LEN];
    const uint16_t length = mavlink_frame_to_bytes(buffer, &message);
    return QByteArray(reinterpret_cast<const char*>(buffer), length);
}

constexpr qsizetype chunk = 1024;

const QList<QByteArray>& telemetryChunks()
{
    static const QList<QByteArray> chunks = [] {
        const QByteArray data = readTelemetry();
        QList<QByteArray> list;
        for (qsizetype pos = 0; pos < data.size(); pos += chunk) {
            list.append(data.mid(pos, chunk));
        }
        return list;
    }();
    return chunks;
}

qsizetype bytesOf(const QList<QByteArray>& chunks)
{
    qsizetype bytes = 0;
    for (const QByteArray& bytesOfChunk : chunks) {
        bytes += bytesOfChunk.size();
    }
    return bytes;
}

void BM_BareParse(benchmark::State& state)
{
    const QList<QByteArray>& chunks = telemetryChunks();
    if (chunks.isEmpty()) {
        state.SkipWithError("telemetry-4MB.bin not found");
        return;
    }
    // A channel no link of this program takes.
    const uint8_t channel = MAVLINK_COMM_NUM_BUFFERS - 1;
    int64_t messages = 0;
    mavlink_message_t message;
    for (auto _ : state) {
        for (const QByteArray& bytes : chunks) {
            for (const char byte : bytes) {
                messages += mavlink_parse_byte(channel, uint8_t(byte), &message, nullptr);
            }
        }
        benchmark::DoNotOptimize(message);
    }
    state.SetBytesProcessed(int64_t(bytesOf(chunks)) * state.iterations());
    state.counters["messages/s"] = benchmark::Counter(double(messages), benchmark::Counter::kIsRate);
}

// The parse the receive path itself makes: whole frames at once where they came whole, the rest
// byte by byte, and nothing done with the messages but counting them.
void BM_BareWholeFrameParse(benchmark::State& state)
{
    const QList<QByteArray>& chunks = telemetryChunks();
    if (chunks.isEmpty()) {
        state.SkipWithError("telemetry-4MB.bin not found");
        return;
    }
    mavlink_channel_parser_t* const parser = &mavlink_channel_parsers[MAVLINK_COMM_NUM_BUFFERS - 1];
    int64_t messages = 0;
    mavlink_message_t message;
    for (auto _ : state) {
        for (const QByteArray& bytes : chunks) {
            const auto* const begin = reinterpret_cast<const uint8_t*>(bytes.constData());
            mavlink_parse_bytes(
                parser, begin, begin + bytes.size(), &message, [&messages](const mavlink_message_t&, const uint8_t*) {
                    messages++;
                    return true;
                });
        }
        benchmark::DoNotOptimize(message);
    }
    state.SetBytesProcessed(int64_t(bytesOf(chunks)) * state.iterations());
    state.counters["messages/s"] = benchmark::Counter(double(messages), benchmark::Counter::kIsRate);
}

void BM_ReceivePathWithRecording(benchmark::State& state)
{
    const QList<QByteArray>& chunks = telemetryChunks();
    if (chunks.isEmpty()) {
        state.SkipWithError("telemetry-4MB.bin not found");
        return;
    }
    static TestLinkFactory factory;
    LinkFactory::install(&factory);
    LinkManager* manager = LinkManager::instance();
    MAVLinkProtocol* protocol = MAVLinkProtocol::instance();
    protocol->init();
    const SharedLinkConfigurationPtr config
        = manager->addConfiguration(new TestLinkConfiguration(QStringLiteral("Bench")));
    if (!manager->createConnectedLink(config)) {
        state.SkipWithError("link did not connect");
        return;
    }
    auto* link = static_cast<TestLink*>(config->link());
    int64_t messages = 0;
    QObject counter;
    QObject::connect(protocol, &MAVLinkProtocol::messageReceived, &counter,
        [&messages](LinkInterface*, const mavlink_message_t&) { messages++; });
    // A heartbeat starts the recording.
    link->receive(heartbeatFrame());
    const QString tempDirectory = KVXTemporaryFile::temporaryDirectory();
    if (QDir(tempDirectory).entryList({ QStringLiteral("*.mavlink") }, QDir::Files).isEmpty()) {
        state.SkipWithError("recording did not start");
        return;
    }

    messages = 0;
    for (auto _ : state) {
        for (const QByteArray& bytes : std::as_const(chunks)) {
            link->receive(bytes);
        }
    }
    state.SetBytesProcessed(int64_t(bytesOf(chunks)) * state.iterations());
    state.counters["messages/s"] = benchmark::Counter(double(messages), benchmark::Counter::kIsRate);
    link->disconnect();
    manager->removeConfiguration(config.get());
}

} // namespace

BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceivePathWithRecording)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWholeFrameParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceivePathWithRecording)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWholeFrameParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceivePathWithRecording)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWholeFrameParse)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const BenchSupport::PrivateHome home;
    return BenchSupport::runBenchmarks(argc, argv, [&home] {
        home.useForSettings();
        return true;
    });
}
