// UDP link throughput: MAVLink frames sent one per datagram over 127.0.0.1 to a UDP link on its
// own thread, counted as they come out of the link's bytesReceived on the GUI thread. The frames
// are the first 20000 of the shared telemetry stream (telemetry-4MB.bin), a real mix of sizes.
//
// BM_UdpLinkPaced/<frames per second>: a sender thread paces the frames as a vehicle (or several)
// would stream them; every iteration sends a tenth of a second's worth and waits for the last
// byte. The "lost" counter must stay 0.
// BM_UdpLinkBurst: bursts of 256 datagrams back to back, for the ceiling of the whole road
// (socket, worker, queued hand-over, bytesReceived).
// BM_RawSocketBurst: the same bursts into a plain datagram socket read by blocking recv() on the
// benchmark's thread, the anchor of BM_UdpLinkBurst; the two alternate, three rounds each.
// Run a Release build: scripts/bench.sh

#include "BenchSupport.h"
#include "UDPConfiguration.h"
#include "UDPLink.h"
#include "mavlink_wire.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtNetwork/QUdpSocket>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

QList<QByteArray> telemetryFrames(int count)
{
    QFile file(QStringLiteral(KVX_TESTDATA_DIR "/mavlink/telemetry-4MB.bin"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray data = file.readAll();
    const mavlink_channel_t channel = mavlink_channel_t(MAVLINK_COMM_NUM_BUFFERS - 1);
    mavlink_message_t message;
    QList<QByteArray> frames;
    for (const char byte : data) {
        if (mavlink_parse_byte(channel, uint8_t(byte), &message, nullptr)) {
            uint8_t buffer[MAVLINK_MAX_PACKET_LEN];
            const uint16_t length = mavlink_frame_to_bytes(buffer, &message);
            frames.append(QByteArray(reinterpret_cast<const char*>(buffer), length));
            if (frames.size() == count) {
                break;
            }
        }
    }
    return frames;
}

const QList<QByteArray>& frames()
{
    static const QList<QByteArray> list = telemetryFrames(20000);
    return list;
}

// A connected UDP link on a free port and the bytes it has handed out.
class LinkUnderTest
{
public:
    LinkUnderTest()
    {
        QUdpSocket probe;
        probe.bind(QHostAddress::LocalHost, 0);
        port = probe.localPort();
        probe.close();
        auto config = std::make_shared<UDPConfiguration>(QStringLiteral("Bench"));
        config->setLocalPort(port);
        link = std::make_unique<UDPLink>(config);
        QObject::connect(link.get(), &LinkInterface::bytesReceived, &counter,
            [this](LinkInterface*, const QByteArray& data) { received += data.size(); });
        link->connect();
        QEventLoop loop;
        QObject::connect(link.get(), &LinkInterface::connected, &loop, &QEventLoop::quit);
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // Sleeps in the event loop (no busy wait: on one core that would starve the link's thread).
    bool waitFor(qint64 bytes, int timeoutMsecs)
    {
        if (received >= bytes) {
            return true;
        }
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(link.get(), &LinkInterface::bytesReceived, &loop, [this, bytes, &loop] {
            if (received >= bytes) {
                loop.quit();
            }
        });
        deadline.start(timeoutMsecs);
        loop.exec();
        return received >= bytes;
    }

    quint16 port = 0;
    std::unique_ptr<UDPLink> link;
    QObject counter;
    qint64 received = 0;
};

// A plain datagram socket: the sender runs on a thread of its own without an event loop.
class Sender
{
public:
    Sender()
        : _socket(::socket(AF_INET, SOCK_DGRAM, 0))
    {
    }
    ~Sender() { ::close(_socket); }

    // Frames [first, first + count) of the list, spread evenly at framesPerSecond (0: at once).
    void send(quint16 port, int first, int count, int framesPerSecond) const
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const QList<QByteArray>& list = frames();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < count; i++) {
            if (framesPerSecond > 0 && i % 8 == 0) {
                std::this_thread::sleep_until(start + std::chrono::microseconds(qint64(i) * 1000000 / framesPerSecond));
            }
            const QByteArray& frame = list[(first + i) % list.size()];
            ::sendto(_socket, frame.constData(), size_t(frame.size()), 0, reinterpret_cast<sockaddr*>(&address),
                sizeof(address));
        }
    }

private:
    int _socket;
};

qint64 bytesOf(int first, int count)
{
    qint64 bytes = 0;
    for (int i = 0; i < count; i++) {
        bytes += frames()[(first + i) % frames().size()].size();
    }
    return bytes;
}

void runSends(benchmark::State& state, int framesPerIteration, int framesPerSecond)
{
    if (frames().isEmpty()) {
        state.SkipWithError("telemetry-4MB.bin not found");
        return;
    }
    LinkUnderTest target;
    if (!target.link->isConnected()) {
        state.SkipWithError("link did not connect");
        return;
    }
    const Sender sender;
    int next = 0;
    qint64 expected = 0;
    int64_t delivered = 0;
    qint64 lostBytes = 0;
    for (auto _ : state) {
        const int first = next;
        expected += bytesOf(first, framesPerIteration);
        std::thread sending([&sender, &target, first, framesPerIteration, framesPerSecond] {
            sender.send(target.port, first, framesPerIteration, framesPerSecond);
        });
        const bool complete = target.waitFor(expected, 2000 + framesPerIteration * 1000 / std::max(framesPerSecond, 1));
        sending.join();
        next = (next + framesPerIteration) % int(frames().size());
        if (complete) {
            delivered += framesPerIteration;
        } else {
            // Whatever did not arrive in time is lost; the next iteration counts from what did.
            lostBytes += expected - target.received;
            expected = target.received;
        }
    }
    state.counters["frames/s"] = benchmark::Counter(double(delivered), benchmark::Counter::kIsRate);
    state.counters["lostBytes"] = double(lostBytes);
    state.SetBytesProcessed(target.received);
}

// A plain datagram socket on a free loopback port, read with blocking recv() until the bytes of a
// burst are in (or a second passes without a datagram).
void BM_RawSocketBurst(benchmark::State& state)
{
    if (frames().isEmpty()) {
        state.SkipWithError("telemetry-4MB.bin not found");
        return;
    }
    const int framesPerIteration = 256;
    const int receiver = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t addressLength = sizeof(address);
    const int bufferBytes = 2 * 1024 * 1024; // as the link asks for
    ::setsockopt(receiver, SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof(bufferBytes));
    const timeval timeout { 1, 0 };
    ::setsockopt(receiver, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    if (::bind(receiver, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || ::getsockname(receiver, reinterpret_cast<sockaddr*>(&address), &addressLength) != 0) {
        ::close(receiver);
        state.SkipWithError("socket did not bind");
        return;
    }
    const quint16 port = ntohs(address.sin_port);
    const Sender sender;
    int next = 0;
    int64_t delivered = 0;
    qint64 received = 0;
    qint64 lostBytes = 0;
    char buffer[65536];
    for (auto _ : state) {
        const int first = next;
        const qint64 expected = bytesOf(first, framesPerIteration);
        std::thread sending(
            [&sender, port, first, framesPerIteration] { sender.send(port, first, framesPerIteration, 0); });
        qint64 got = 0;
        while (got < expected) {
            const ssize_t n = ::recv(receiver, buffer, sizeof(buffer), 0);
            if (n < 0) {
                break;
            }
            got += n;
        }
        sending.join();
        next = (next + framesPerIteration) % int(frames().size());
        received += got;
        if (got >= expected) {
            delivered += framesPerIteration;
        } else {
            lostBytes += expected - got;
        }
    }
    ::close(receiver);
    state.counters["frames/s"] = benchmark::Counter(double(delivered), benchmark::Counter::kIsRate);
    state.counters["lostBytes"] = double(lostBytes);
    state.SetBytesProcessed(received);
}

void BM_UdpLinkPaced(benchmark::State& state)
{
    const int framesPerSecond = int(state.range(0));
    runSends(state, framesPerSecond / 10, framesPerSecond);
}

void BM_UdpLinkBurst(benchmark::State& state)
{
    runSends(state, 256, 0);
}

} // namespace

BENCHMARK(BM_UdpLinkPaced)->Arg(1000)->Arg(5000)->Arg(20000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawSocketBurst)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_UdpLinkBurst)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RawSocketBurst)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_UdpLinkBurst)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RawSocketBurst)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_UdpLinkBurst)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv)
{
    const BenchSupport::PrivateHome home;
    return BenchSupport::runBenchmarks(argc, argv, [&home] {
        home.useForSettings();
        return true;
    });
}
