// Log replay: the time to open a 100 MB telemetry log (the whole file is parsed once to find its
// last timestamp) and the frames per second the replay delivers to the MAVLink protocol at speed
// 10. The log is the shared telemetry stream (telemetry-4MB.bin) repeated, in the recorder's
// layout, at 2000 frames per second of log time with the recorder's millisecond timestamps, so
// speed 10 asks for 20000 frames per second.
// Run a Release build: scripts/bench.sh

#include "BenchSupport.h"
#include "LinkManager.h"
#include "LogReplayLink.h"
#include "MAVLinkProtocol.h"
#include "mavlink_wire.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QtEndian>

#include <benchmark/benchmark.h>

namespace {

// Builds one synthetic log and measures a LogReplayLink against it, first up to its connected
// signal and then by counting what MAVLinkProtocol emits. telemetryFrames cuts the recording into
// frames, and benchLog stamps and repeats them before any timing starts. The replay reports
// through signals, so both benchmarks wait in nested event loops. Each completed iteration ends in
// dropLink, so that the next one starts without the old link or its configuration.
constexpr qint64 targetLogBytes = 100 * 1000 * 1000;
constexpr int framesPerLogSecond = 2000;
constexpr double replaySpeed = 10;
// At the due 20000 frames per second this is a window of 5 s.
constexpr qint64 deliveredFramesMeasured = 100000;

QList<QByteArray> telemetryFrames()
{
    QFile file(QStringLiteral(KVX_TESTDATA_DIR "/mavlink/telemetry-4MB.bin"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray data = file.readAll();
    QList<QByteArray> frames;
    // Puts parser channel 1 back to waiting for a frame start, so that a frame left half read by
    // earlier use cannot swallow the first bytes.
    mavlink_get_channel_status(1)->parse_state = MAVLINK_PARSE_STATE_IDLE;
    mavlink_message_t message;
    uint8_t buffer[MAVLINK_MAX_PACKET_LEN];
    for (const char c : data) {
        if (mavlink_parse_byte(1, uint8_t(c), &message, nullptr)) {
            const uint16_t length = mavlink_frame_to_bytes(buffer, &message);
            frames.append(QByteArray(reinterpret_cast<const char*>(buffer), length));
        }
    }
    return frames;
}

// The path of the log, written once per run.
QString benchLog()
{
    // Both statics last until the program exits, when QTemporaryDir removes the log. path is set
    // only after the file is written, so a failed call returns an empty string and the next call
    // tries again.
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty()) {
        return path;
    }
    const QList<QByteArray> frames = telemetryFrames();
    // Also protects the n % frames.size() below from a division by zero.
    if (frames.isEmpty()) {
        return QString();
    }
    QFile file(dir.filePath(QStringLiteral("bench.tlog")));
    if (!file.open(QIODevice::WriteOnly)) {
        return QString();
    }
    // Log time starts 24 hours before now, turned from milliseconds into microseconds.
    const quint64 start = quint64(QDateTime::currentMSecsSinceEpoch() - 86400000) * 1000;
    QByteArray chunk;
    qint64 written = 0;
    for (qint64 n = 0; written < targetLogBytes; n++) {
        // Frames are 500 microseconds apart, and the integer division cuts each stamp to a whole
        // millisecond. Frame 3 is at 1500 and gets 1000, the same stamp as frame 2.
        const quint64 timestamp = start + quint64(n) * 1000000 / framesPerLogSecond / 1000 * 1000;
        char stamp[8];
        qToBigEndian(timestamp, stamp);
        chunk.append(stamp, 8);
        chunk.append(frames[n % frames.size()]);
        // written grows only when a chunk of just over 1 MiB is flushed, so the loop ends at the
        // first flush that reaches the target: the 96th, at about 100.7 MB.
        if (chunk.size() > (1 << 20)) {
            written += file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
    path = file.fileName();
    return path;
}

// Waits for the signal, at most timeoutMsecs; false on time-out.
template <class Sender, class Signal> bool waitFor(Sender* sender, Signal signal, int timeoutMsecs)
{
    QEventLoop loop;
    bool arrived = false;
    // The signal must come after this connection is made; an earlier one is missed and the wait
    // runs to its time-out. With loop as the context object, the connection ends with it, so the
    // lambda cannot touch these locals after the return.
    QObject::connect(sender, signal, &loop, [&] {
        arrived = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMsecs, &loop, &QEventLoop::quit);
    loop.exec();
    return arrived;
}

void dropLink(LogReplayLink* link)
{
    LinkManager* manager = LinkManager::instance();
    link->disconnect();
    waitFor(link, &LinkInterface::disconnected, 5000);
    QCoreApplication::sendPostedEvents();
    // Works on a copy of the list, since removeConfiguration changes the manager's own. The shared
    // pointers in the copy keep each configuration alive while it is being removed.
    const QList<SharedLinkConfigurationPtr> configurations = manager->configurations();
    for (const SharedLinkConfigurationPtr& config : configurations) {
        manager->removeConfiguration(config.get());
    }
    // Runs pending deleteLater deletions now. The benchmark loop does not go back to an outer
    // event loop between iterations, so they could otherwise pile up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_OpenLog(benchmark::State& state)
{
    const QString path = benchLog();
    if (path.isEmpty()) {
        state.SkipWithError("telemetry-4MB.bin not found");
        return;
    }
    MAVLinkProtocol::instance()->init();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        LogReplayLink* link = LinkManager::instance()->startLogReplay(path);
        if (!link || !waitFor(link, &LinkInterface::connected, 60000)) {
            state.SkipWithError("log did not open");
            return;
        }
        // The time is fixed here, so pausing and dropping the link are not part of it.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        link->pause();
        dropLink(link);
    }
    state.SetBytesProcessed(QFile(path).size() * state.iterations());
}

void BM_DeliverAtSpeed10(benchmark::State& state)
{
    const QString path = benchLog();
    if (path.isEmpty()) {
        state.SkipWithError("telemetry-4MB.bin not found");
        return;
    }
    MAVLinkProtocol* protocol = MAVLinkProtocol::instance();
    protocol->init();
    double framesPerSecond = 0;
    for (auto _ : state) {
        LogReplayLink* link = LinkManager::instance()->startLogReplay(path);
        if (!link || !waitFor(link, &LinkInterface::connected, 60000)) {
            state.SkipWithError("log did not open");
            return;
        }
        link->setPlaybackSpeed(replaySpeed);
        qint64 messages = 0;
        QElapsedTimer timer;
        QEventLoop loop;
        // protocol outlives the iteration, so the context object matters: when loop is destroyed
        // the lambda is disconnected, and the next iteration does not call one with dead
        // references.
        QObject::connect(
            protocol, &MAVLinkProtocol::messageReceived, &loop, [&](LinkInterface*, const mavlink_message_t&) {
                // The first frames went out at speed 1: count from the first one after the change.
                if (messages++ == 1000) {
                    // The test compares the count before the increment, so the timer starts on
                    // message 1001. The else branch sees the count after it and quits on message
                    // 101000.
                    timer.start();
                } else if (messages == 1000 + deliveredFramesMeasured) {
                    loop.quit();
                }
            });
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        // Leaves out the first 1000 frames. If the remaining 100000 take 5 s, the result is the
        // due 20000 per second.
        framesPerSecond = double(messages - 1000) / seconds;
        link->pause();
        dropLink(link);
    }
    state.counters["frames/s"] = framesPerSecond;
    state.counters["due frames/s"] = framesPerLogSecond * replaySpeed;
}

} // namespace

BENCHMARK(BM_OpenLog)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_DeliverAtSpeed10)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char** argv)
{
    // Lives in main so that it outlasts the whole run; the setup callback only borrows it by
    // reference.
    const BenchSupport::PrivateHome home;
    return BenchSupport::runBenchmarks(argc, argv, [&home] {
        home.useForSettings();
        return true;
    });
}
