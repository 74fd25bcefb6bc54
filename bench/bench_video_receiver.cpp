// Live video through the GStreamer receiver over 127.0.0.1.
//
// BM_VideoLatency/<buffer>: sender-to-sink latency of an RTP H.264 stream (640x480, 30 frames/s,
// 1 Mbit/s) from an in-process sender. Each iteration turns the sender's picture from black to
// white and times until the first white frame leaves the decoder for the sink; one frame period
// (33 ms) of that is the wait for the next captured frame. buffer 0 is the normal mode (jitter
// buffer, sink synchronised to the clock), -1 the low-latency mode.
// BM_VideoReceiveCpu: processor time of this process per second of one such stream, the sender
// running as a separate gst-launch-1.0 process so its encoder is not counted ("cpu_percent": 100
// is one core). The benchmark's own thread sleeps in its event loop meanwhile (no polling), so what
// is counted is the receiver: its GStreamer threads and the events it posts to this thread.
// Run a Release build: scripts/bench.sh

#include "BenchSupport.h"
#include "GStreamer.h"
#include "GstVideoReceiver.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtNetwork/QUdpSocket>

#include <benchmark/benchmark.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>

namespace {

constexpr const char* encoder
    = "video/x-raw,width=640,height=480,framerate=30/1 ! x264enc tune=zerolatency speed-preset=ultrafast "
      "key-int-max=30 bitrate=1000 ! rtph264pay config-interval=-1 pt=96";

quint16 freeUdpPort()
{
    QUdpSocket socket;
    socket.bind(QHostAddress::LocalHost, 0);
    return socket.localPort();
}

// The decoded frames' brightness at the centre, watched from the sink's streaming thread.
class BrightnessWatch
{
public:
    BrightnessWatch()
    {
        _sink = gst_element_factory_make("appsink", nullptr);
        gst_object_ref_sink(_sink);
        g_object_set(_sink, "max-buffers", 1, "drop", TRUE, "wait-on-eos", FALSE, nullptr);
        GstPad* pad = gst_element_get_static_pad(_sink, "sink");
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, probe, this, nullptr);
        gst_object_unref(pad);
    }
    ~BrightnessWatch()
    {
        gst_element_set_state(_sink, GST_STATE_NULL);
        gst_object_unref(_sink);
    }

    GstElement* sink() const { return _sink; }

    bool waitFor(bool bright, int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(_mutex);
        return _changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return _bright == bright; });
    }

private:
    static GstPadProbeReturn probe(GstPad* pad, GstPadProbeInfo* info, gpointer data)
    {
        auto* self = static_cast<BrightnessWatch*>(data);
        GstCaps* caps = gst_pad_get_current_caps(pad);
        GstVideoInfo videoInfo;
        const bool known = caps && gst_video_info_from_caps(&videoInfo, caps);
        if (caps) {
            gst_caps_unref(caps);
        }
        GstBuffer* buffer = gst_pad_probe_info_get_buffer(info);
        GstMapInfo map;
        if (known && buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            const gsize centre = gsize(videoInfo.height / 2) * gsize(GST_VIDEO_INFO_PLANE_STRIDE(&videoInfo, 0))
                + gsize(videoInfo.width / 2);
            const bool bright = centre < map.size && map.data[centre] > 128;
            gst_buffer_unmap(buffer, &map);
            std::lock_guard<std::mutex> lock(self->_mutex);
            if (bright != self->_bright) {
                self->_bright = bright;
                self->_changed.notify_all();
            }
        }
        return GST_PAD_PROBE_OK;
    }

    GstElement* _sink = nullptr;
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _bright = false;
};

void BM_VideoLatency(benchmark::State& state)
{
    const int buffer = int(state.range(0));
    const quint16 port = freeUdpPort();
    const QString description = QStringLiteral(
        "videotestsrc name=src is-live=true pattern=black ! %1 ! udpsink host=127.0.0.1 port=%2 sync=false")
                                    .arg(QLatin1String(encoder))
                                    .arg(port);
    GstElement* sender = gst_parse_launch(description.toUtf8().constData(), nullptr);
    GstElement* source = gst_bin_get_by_name(GST_BIN(sender), "src");
    gst_element_set_state(sender, GST_STATE_PLAYING);

    BrightnessWatch watch;
    auto receiver = std::make_unique<GstVideoReceiver>();
    receiver->start(QStringLiteral("udp://127.0.0.1:%1").arg(port), 10, buffer);
    receiver->startDecoding(watch.sink());
    // Let the stream settle: the first key frame and the decoder's start-up are not latency.
    g_object_set(source, "pattern", 3, nullptr);
    if (!watch.waitFor(true, 10000)) {
        state.SkipWithError("no video");
    }
    g_object_set(source, "pattern", 2, nullptr);
    watch.waitFor(false, 5000);

    double totalMs = 0;
    for (auto _ : state) {
        QElapsedTimer latency;
        latency.start();
        g_object_set(source, "pattern", 3, nullptr);
        if (!watch.waitFor(true, 5000)) {
            state.SkipWithError("white frame lost");
            break;
        }
        const double ms = double(latency.nsecsElapsed()) / 1e6;
        totalMs += ms;
        state.SetIterationTime(ms / 1000.0);
        g_object_set(source, "pattern", 2, nullptr);
        watch.waitFor(false, 5000);
    }
    state.counters["latency_ms"] = benchmark::Counter(totalMs, benchmark::Counter::kAvgIterations);

    receiver.reset();
    gst_element_set_state(sender, GST_STATE_NULL);
    gst_object_unref(source);
    gst_object_unref(sender);
}

void BM_VideoReceiveCpu(benchmark::State& state)
{
    const quint16 port = freeUdpPort();
    QProcess sender;
    sender.setProgram(QStringLiteral("gst-launch-1.0"));
    sender.setArguments(QStringLiteral("-q videotestsrc is-live=true pattern=ball ! %1 ! udpsink host=127.0.0.1 "
                                       "port=%2 sync=false")
                            .arg(QLatin1String(encoder))
                            .arg(port)
                            .split(QLatin1Char(' '), Qt::SkipEmptyParts));
    sender.start();
    if (!sender.waitForStarted(5000)) {
        state.SkipWithError("gst-launch-1.0 did not start");
        return;
    }
    BrightnessWatch watch;
    auto receiver = std::make_unique<GstVideoReceiver>();
    receiver->start(QStringLiteral("udp://127.0.0.1:%1").arg(port), 10, 0);
    receiver->startDecoding(watch.sink());
    watch.waitFor(true, 3000); // the ball pattern is mostly black; this only lets the stream start

    double cpuPercent = 0;
    for (auto _ : state) {
        const std::clock_t cpuStart = std::clock();
        QElapsedTimer wall;
        wall.start();
        QEventLoop loop;
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        loop.exec();
        const double cpuSeconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        cpuPercent = 100.0 * cpuSeconds / (double(wall.elapsed()) / 1000.0);
    }
    state.counters["cpu_percent"] = cpuPercent;
    receiver.reset();
    sender.kill();
    sender.waitForFinished(3000);
}

} // namespace

BENCHMARK(BM_VideoLatency)->Arg(0)->Arg(-1)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VideoReceiveCpu)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runBenchmarks(argc, argv, [] {
        GStreamer::initialize();
        return true;
    });
}
