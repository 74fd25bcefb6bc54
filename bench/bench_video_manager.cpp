// bench_video_manager: how long the video manager takes to show a picture. "start" times startVideo
// to the first decoded frame at the main item's sink with a local RTP H.264 sender already running;
// "resume" times the sender resuming after the stream was lost (the manager noticed, stopped the
// receiver and waits out its first restart delay) to the first new frame. The sender sends 30
// frames/s with a key frame every 15 frames, so up to half a second is spent waiting for a key frame.
// Real timings throughout: the 3 s stream timeout and the 1 s first restart delay.

#include "../test/vehicle/VehicleTestFixture.h"
#include "BenchSupport.h"

#include "GstVideoReceiver.h"
#include "KVXCorePluginHooks.h"
#include "TestVideoSink.h"
#include "VideoManager.h"
#include "VideoSettings.h"
#include "VideoTestSender.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlComponent>
#include <QtQuick/QQuickView>

#include <benchmark/benchmark.h>
#include <gst/gst.h>

#include <memory>
#include <vector>

namespace {

class WindowBackend : public VehicleTestBackend
{
public:
    QQuickWindow* rootQuickWindow() override { return window; }
    QQuickWindow* window = nullptr;
};

std::vector<std::unique_ptr<TestVideoSink>> sinks;

bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A started manager playing the sender's port, with a window holding the two named items.
struct Fixture {
    WindowBackend backend;
    QQuickView window;
    std::unique_ptr<VideoManager> manager;
    quint16 port = VideoTestSender::freeUdpPort();
    VideoTestSender sender { VideoTestSender::RtpH264, port, 640, 480 };

    bool start()
    {
        sinks.clear();
        VideoSettings* video = SettingsManager::instance()->videoSettings();
        video->streamEnabled()->setRawValue(true);
        video->udpPort()->setRawValue(port);
        video->videoSource()->setRawValue(VideoSettings::udp264VideoSource);
        QQmlComponent component(window.engine());
        component.setData("import QtQuick\nItem { Item { objectName: \"videoContent\"; width: 640; height: 480 }\n"
                          "Item { objectName: \"thermalVideo\" } }",
            QUrl());
        window.setContent(QUrl(), &component, component.create());
        window.resize(640, 480);
        window.show();
        backend.window = &window;
        if (!sender.start()) {
            return false;
        }
        manager = std::make_unique<VideoManager>();
        manager->startUp();
        // startUp starts the video itself; stop it so each iteration times startVideo alone.
        manager->stopVideo();
        return waitFor([this] { return !sinks.empty(); }, 10000);
    }

    int frames() const { return sinks.empty() ? 0 : sinks.front()->frames(); }
};

void BM_StartToFirstFrame(benchmark::State& state)
{
    Fixture fixture;
    if (!fixture.start()) {
        state.SkipWithError("no sink");
        return;
    }
    for (auto _ : state) {
        fixture.manager->stopVideo();
        if (!waitFor([&] { return !fixture.manager->streaming(); }, 10000)) {
            state.SkipWithError("did not stop");
            return;
        }
        const int before = fixture.frames();
        QElapsedTimer timer;
        timer.start();
        fixture.manager->startVideo();
        if (!waitFor([&] { return fixture.frames() > before; }, 20000)) {
            state.SkipWithError("no frame");
            return;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

void BM_ResumeToFirstFrame(benchmark::State& state)
{
    Fixture fixture;
    if (!fixture.start()) {
        state.SkipWithError("no sink");
        return;
    }
    fixture.manager->startVideo();
    for (auto _ : state) {
        if (!waitFor([&] { return fixture.manager->streaming(); }, 20000)) {
            state.SkipWithError("not streaming");
            return;
        }
        fixture.sender.pause();
        if (!waitFor([&] { return !fixture.manager->streaming(); }, 20000)) {
            state.SkipWithError("loss not noticed");
            return;
        }
        const int before = fixture.frames();
        QElapsedTimer timer;
        timer.start();
        fixture.sender.resume();
        if (!waitFor([&] { return fixture.frames() > before; }, 30000)) {
            state.SkipWithError("no frame after resume");
            return;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

} // namespace

BENCHMARK(BM_StartToFirstFrame)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResumeToFirstFrame)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return BenchSupport::runBenchmarks<QGuiApplication>(argc, argv, [] {
        VehicleTest::initProcess(QStringLiteral("bench_video_manager"));
        KVXCorePluginHooks::setVideoReceiverFactory(
            [](QObject* parent) -> VideoReceiver* { return new GstVideoReceiver(parent); });
        KVXCorePluginHooks::setVideoSinkFactory([](QObject*, QQuickItem*) -> void* {
            sinks.push_back(std::make_unique<TestVideoSink>());
            return gst_object_ref(sinks.back()->element());
        });
        KVXCorePluginHooks::setVideoSinkDisposer([](void* sink) { gst_object_unref(static_cast<GstElement*>(sink)); });
        return true;
    });
}
