// The video manager against real receivers and real senders: the URI of every source kind, the
// camera's stream records, frames reaching the main item, losing and regaining the stream with
// back-off, the stop on disarm, recordings with their names, subtitles and storage limit, image
// grab names and the full-screen rule. The senders are gst-launch-1.0 processes on 127.0.0.1; the
// vehicles are scripted test vehicles over UDP; the QML items live in an offscreen window.

#include "../vehicle/VehicleTestFixture.h"

#include "AppSettings.h"
#include "GstLaunchSender.h"
#include "GstVideoReceiver.h"
#include "KVXCameraManager.h"
#include "KVXCorePluginHooks.h"
#include "KVXVideoStreamInfo.h"
#include "TestStreamingCamera.h"
#include "TestVideoSink.h"
#include "TestWatchdogClock.h"
#include "VideoManager.h"
#include "VideoSettings.h"
#include "VideoTestSender.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtGui/QGuiApplication>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickView>

#include <gst/gst.h>

#include <cstring>

namespace {

// Stands in for the application's backend and hands out a root window only once a test has one.
// The pointer is null until _startUp sets it and again after cleanup, so tests that skip _startUp
// run the manager without a window.
class WindowBackend : public VehicleTestBackend
{
public:
    QQuickWindow* rootQuickWindow() override { return window; }
    // Not owned: it points at the view held by _window and is set back to null in cleanup, so it
    // never outlasts the test that set it.
    QQuickWindow* window = nullptr;
};

// Critical lines of the video manager, which QTest does not count as failures by itself.
QStringList criticals;
// The handler that was active before recordCriticals. It must be set before messages arrive,
// because recordCriticals calls it without a null check.
QtMessageHandler previousHandler = nullptr;

// Keeps critical lines of one logging category and passes every message on. The forwarding
// matters: QTest::ignoreMessage works through the handler that was installed before, so swallowing
// messages here would break autoStream.
void recordCriticals(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtCriticalMsg && qstrcmp(context.category, "kvx.videomanager.videomanager") == 0) {
        criticals.append(message);
    }
    previousHandler(type, context, message);
}

} // namespace

// Each test sets the settings first, then builds a manager with _makeManager. Tests about URIs,
// names or geometry stop there and call the manager's methods directly; tests that need receivers
// and frames go on to _startUp. The settings are shared by the whole process, so init puts the
// ones that steer the manager back to known values.
class tst_VideoManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void sources_data();
    void sources();
    void localCamera();
    void localCameraPluggedInLater();
    void localCameraFollowsPlugging();
    void autoStream_data();
    void autoStream();
    void framesLostAndRegained();
    void disarmStopsAndHolds();
    void disarmOfAnotherVehicleStops();
    void newActiveVehicleRestartsBoth();
    void recordingNames();
    void recordingRefused_data();
    void recordingRefused();
    void storageLimit();
    void grabImageNames();
    void fullScreen();
    void streamRecords();

private:
    VideoManager& _makeManager();
    void _startUp();
    VideoReceiver* _receiver(int index) const;
    Vehicle* _linkVehicleWithCamera(TestStreamingCamera* camera);
    static QString _discover(const QString& file);

    WindowBackend _backend;
    // Read by the watchdog of each receiver the factory makes, so it has to outlive the managers;
    // as a member of the test object it does.
    TestWatchdogClock _clock;
    // One entry per sink the factory has handed out, in the order of the requests. The tests read
    // entry 0 as the main picture and entry 1 as the thermal one.
    std::vector<std::unique_ptr<TestVideoSink>> _sinks;
    std::unique_ptr<QQuickView> _window;
    std::unique_ptr<VideoManager> _manager;
    std::unique_ptr<TestVehicle> _testVehicle;
    std::unique_ptr<VehicleTest::Links> _links;
    // Replaced in init, which also removes the previous test's directory with everything recorded
    // into it.
    std::unique_ptr<QTemporaryDir> _saveDir;
    VideoSettings* _video = nullptr;
};

// Sets up what lasts for the whole process: the message handler, the rendering backend and the
// hooks from which a manager gets its receivers and sinks. The hooks have to be in place before
// the first manager starts.
void tst_VideoManager::initTestCase()
{
    // Without the sender program no live test can run, so the whole run stops here with one clear
    // failure instead of many timeouts.
    QVERIFY(!GstLaunchSender::program().isEmpty());
    VehicleTest::initProcess(QStringLiteral("tst_VideoManager"));
    previousHandler = qInstallMessageHandler(recordCriticals);
    // Qt takes the graphics API only before the first Quick window is created. Software rendering
    // lets the window work offscreen without a GPU.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    _video = SettingsManager::instance()->videoSettings();
    // Watchdog "seconds" of 100 ms: the 3 s stream timeout passes in 300 ms.
    _clock.setSecondMs(100);
    // Real receivers, only with a faster watchdog: it is given 50 ms and reads the test clock
    // instead of the system time, so stream timeouts take a fraction of a second.
    KVXCorePluginHooks::setVideoReceiverFactory([this](QObject* parent) -> VideoReceiver* {
        auto* receiver = new GstVideoReceiver(parent);
        receiver->setWatchdogTiming(50, [this] { return _clock.now(); });
        return receiver;
    });
    KVXCorePluginHooks::setVideoSinkFactory([this](QObject*, QQuickItem*) -> void* {
        // The test keeps its own TestVideoSink, so frames can still be counted whatever the
        // manager does with its element.
        _sinks.push_back(std::make_unique<TestVideoSink>());
        // The extra reference belongs to whoever gets the pointer and is given back by the
        // disposer set below. Without it the disposer would release the reference that the
        // TestVideoSink relies on.
        return gst_object_ref(_sinks.back()->element());
    });
    KVXCorePluginHooks::setVideoSinkDisposer([](void* sink) { gst_object_unref(static_cast<GstElement*>(sink)); });
}

// Puts the earlier handler back, so that messages logged after the tests no longer go through
// recordCriticals.
void tst_VideoManager::cleanupTestCase()
{
    qInstallMessageHandler(previousHandler);
}

// Starts each test, and each data row, from the same state: no source, streaming allowed, no stop
// on disarm, recording format 0 and no storage limit. A test then changes only what it is about.
void tst_VideoManager::init()
{
    criticals.clear();
    _backend.messages.clear();
    _video->videoSource()->setRawValue(VideoSettings::disabledVideoSource);
    _video->streamEnabled()->setRawValue(true);
    _video->disableWhenDisarmed()->setRawValue(false);
    _video->lowLatencyMode()->setRawValue(false);
    _video->recordingFormat()->setRawValue(0);
    _video->enableStorageLimit()->setRawValue(false);
    _video->maxVideoSize()->setRawValue(10240);
    _saveDir = std::make_unique<QTemporaryDir>();
    // Recordings and grabbed images go below a fresh directory, so file lists such as the one in
    // storageLimit hold only what the test itself put there.
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(_saveDir->path());
    _links = std::make_unique<VehicleTest::Links>();
}

// The order is the point here. The manager goes first, since it uses the window, the vehicles and
// the sinks; the links go before the test vehicle they connect to; the sinks go last, when no
// receiver is left to push frames into them.
void tst_VideoManager::cleanup()
{
    _manager.reset();
    _window.reset();
    _links.reset();
    _testVehicle.reset();
    _backend.window = nullptr;
    _sinks.clear();
}

// Builds a manager with everything variable pinned down, but does not start it. Any earlier
// manager is destroyed in the process. Settings that should count from the beginning are to be
// made before this call or followed by _videoSourceChanged.
VideoManager& tst_VideoManager::_makeManager()
{
    _manager = std::make_unique<VideoManager>();
    // The delay before a restart begins at 200 ms, doubles with each failure and stops growing at
    // 800 ms: 200, 400, 800, 800. framesLostAndRegained measures these steps.
    _manager->setRestartDelays(200, 800);
    // A fixed time makes file names predictable: recordings become 2025-03-03_14.05.09 and grabbed
    // images, which include the milliseconds, 2025-03-03_14.05.09.123.
    _manager->setClock([] { return QDateTime(QDate(2025, 3, 3), QTime(14, 5, 9, 123)); });
    // Hides the cameras of the machine running the test. Tests about local cameras put their own
    // list in place of this empty one.
    _manager->setVideoInputsProvider([] { return QStringList(); });
    return *_manager;
}

// The manager started with a root window holding the two named items, as the main window has.
void tst_VideoManager::_startUp()
{
    _window = std::make_unique<QQuickView>();
    _window->setColor(Qt::black);
    _window->resize(320, 240);
    QQmlComponent component(_window->engine());
    component.setData("import QtQuick\nItem { anchors.fill: parent\n"
                      "Item { objectName: \"videoContent\"; anchors.fill: parent }\n"
                      "Item { objectName: \"thermalVideo\"; width: 100; height: 80 } }",
        QUrl());
    _window->setContent(QUrl(), &component, component.create());
    _window->show();
    // The window has to be on screen before the manager starts, since frames are meant to reach an
    // item that is really being rendered.
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    // The backend must know the window before startUp, which looks for the two named items in it.
    _backend.window = _window.get();
    _manager->startUp();
}

// Finds a receiver by its place among the manager's direct children, which Qt keeps in order of
// creation: 0 is the main stream and 1 the thermal one. Gives null when there are fewer receivers,
// as before _startUp.
VideoReceiver* tst_VideoManager::_receiver(int index) const
{
    const QList<VideoReceiver*> receivers = _manager->findChildren<VideoReceiver*>(Qt::FindDirectChildrenOnly);
    return index < receivers.count() ? receivers.at(index) : nullptr;
}

// Connects a scripted vehicle and gives its camera manager the camera, if there is one; null means
// a vehicle without a streaming camera. The caller hands over the camera in every case: on failure
// it is deleted here and null is returned, so callers check the vehicle before they touch the
// camera again.
Vehicle* tst_VideoManager::_linkVehicleWithCamera(TestStreamingCamera* camera)
{
    _testVehicle = std::make_unique<TestVehicle>();
    Vehicle* const vehicle = VehicleTest::linkVehicle(*_testVehicle, *_links);
    if (!vehicle || !vehicle->cameraManager()) {
        delete camera;
        return nullptr;
    }
    if (camera) {
        vehicle->cameraManager()->_addCamera(camera);
    }
    return vehicle;
}

// Lets an independent program open a recorded file and returns its report. A program that cannot
// start, takes more than 20 s or reports an error gives an empty string, which then fails the
// caller's search for "video".
QString tst_VideoManager::_discover(const QString& file)
{
    QProcess discoverer;
    discoverer.start(QStringLiteral("gst-discoverer-1.0"), { file });
    if (!discoverer.waitForFinished(20000) || discoverer.exitCode() != 0) {
        return QString();
    }
    return QString::fromUtf8(discoverer.readAllStandardOutput());
}

// --- Sources ---

void tst_VideoManager::sources_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("udpPort");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("uri");
    QTest::addColumn<bool>("critical");

    QTest::newRow("udp h.264") << VideoSettings::udp264VideoSource << 5601 << QString()
                               << QStringLiteral("udp://0.0.0.0:5601") << false;
    QTest::newRow("udp h.265") << VideoSettings::udp265VideoSource << 5602 << QString()
                               << QStringLiteral("udp265://0.0.0.0:5602") << false;
    QTest::newRow("mpeg-ts") << VideoSettings::mpegtsVideoSource << 5603 << QString()
                             << QStringLiteral("mpegts://0.0.0.0:5603") << false;
    QTest::newRow("rtsp") << VideoSettings::rtspVideoSource << 5600 << QStringLiteral("rtsp://10.0.0.2:8554/live")
                          << QStringLiteral("rtsp://10.0.0.2:8554/live") << false;
    QTest::newRow("tcp") << VideoSettings::tcpVideoSource << 5600 << QStringLiteral("192.168.1.7:3001")
                         << QStringLiteral("tcp://192.168.1.7:3001") << false;
    // The sources with a fixed address get the port setting 6000 on purpose. It must not show up
    // in the URI: this row still expects 5600, the next one 8888.
    QTest::newRow("3dr solo") << VideoSettings::solo3drVideoSource << 6000 << QString()
                              << QStringLiteral("udp://0.0.0.0:5600") << false;
    QTest::newRow("parrot") << VideoSettings::parrotDiscoveryVideoSource << 6000 << QString()
                            << QStringLiteral("udp://0.0.0.0:8888") << false;
    QTest::newRow("herelink hotspot") << VideoSettings::herelinkHotspotVideoSource << 6000 << QString()
                                      << QStringLiteral("rtsp://192.168.43.1:8554/fpv_stream") << false;
    QTest::newRow("disabled") << VideoSettings::disabledVideoSource << 5600 << QString() << QString() << false;
    QTest::newRow("no video") << VideoSettings::noVideoSource << 5600 << QString() << QString() << false;
    // A name that is neither a known source nor a local camera leaves the URI empty and is the one
    // row that must log a critical line.
    QTest::newRow("unknown") << QStringLiteral("X") << 5600 << QString() << QString() << true;
}

// Switches from a working UDP source to the one under test and compares the resulting URI. The
// address goes into both the RTSP and the TCP setting, so a row does not need to say which of the
// two its source reads.
void tst_VideoManager::sources()
{
    QFETCH(QString, source);
    QFETCH(int, udpPort);
    QFETCH(QString, url);
    QFETCH(QString, uri);
    QFETCH(bool, critical);

    VideoManager& manager = _makeManager();
    _video->udpPort()->setRawValue(udpPort);
    _video->rtspUrl()->setRawValue(url);
    _video->tcpUrl()->setRawValue(url);
    // Start from a URI, so that emptying it shows.
    _video->videoSource()->setRawValue(VideoSettings::udp264VideoSource);
    manager._videoSourceChanged();
    _video->videoSource()->setRawValue(source);
    // Only lines logged by the second switch count, not any from the preparation above.
    criticals.clear();
    manager._videoSourceChanged();
    QCOMPARE(manager.uri(0), uri);
    // No vehicle camera is present, so the thermal stream has no address whatever the source is.
    QCOMPARE(manager.uri(1), QString());
    if (critical) {
        QCOMPARE(
            criticals, QStringList { QStringLiteral("Video source URI \"X\" is not supported. Please add support!") });
    } else {
        QCOMPARE(criticals, QStringList());
    }
}

// Choosing a local camera sets its ID and leaves the stream URI empty; going back to a stream
// source clears the ID. A camera and a stream are never both in use.
void tst_VideoManager::localCamera()
{
    VideoManager& manager = _makeManager();
    manager.setVideoInputsProvider([] {
        return QStringList { QStringLiteral("Front USB"), QStringLiteral("Rear USB") };
    });
    QVERIFY(manager.uvcEnabled());
    QSignalSpy idChanged(&manager, &VideoManager::uvcVideoSourceIDChanged);
    _video->videoSource()->setRawValue(QStringLiteral("Rear USB"));
    manager._videoSourceChanged();
    QCOMPARE(manager.uvcVideoSourceID(), QStringLiteral("Rear USB"));
    QVERIFY(manager.isUvc());
    QVERIFY(!manager.isStreamSource());
    QCOMPARE(manager.uri(0), QString());
    QCOMPARE(criticals, QStringList());
    // One change of source must give one signal, even though the setting changes first and the
    // source is updated by a separate call.
    QCOMPARE(idChanged.count(), 1);

    _video->videoSource()->setRawValue(VideoSettings::udp264VideoSource);
    manager._videoSourceChanged();
    QCOMPARE(manager.uvcVideoSourceID(), QString());
    QVERIFY(!manager.isUvc());
    QVERIFY(manager.isStreamSource());
}

// The chosen camera plugged in or pulled out while the station runs is found or missed at once,
// without any source update.
void tst_VideoManager::localCameraFollowsPlugging()
{
    VideoManager& manager = _makeManager();
    QStringList inputs;
    manager.setVideoInputsProvider([&inputs] { return inputs; });
    _video->videoSource()->setRawValue(QStringLiteral("Front USB"));
    manager._videoSourceChanged();
    // The camera is chosen but not in the list, so its name is reported as missing.
    QCOMPARE(manager.missingLocalCamera(), QStringLiteral("Front USB"));

    QSignalSpy uvcChanged(&manager, &VideoManager::isUvcChanged);
    inputs = QStringList { QStringLiteral("Front USB") };
    // Stands in for the operating system's notice of a new device.
    _video->refreshCameraSources();
    // Refreshing the camera list is all that happens between the change of inputs and this check.
    // The manager has not been started either, so the notice has to reach it without startUp.
    QVERIFY(uvcChanged.count() >= 1);
    QVERIFY(manager.isUvc());
    QCOMPARE(manager.missingLocalCamera(), QString());

    inputs.clear();
    _video->refreshCameraSources();
    QVERIFY(!manager.isUvc());
    QCOMPARE(manager.missingLocalCamera(), QStringLiteral("Front USB"));
    _video->videoSource()->setRawValue(VideoSettings::disabledVideoSource);
}

void tst_VideoManager::localCameraPluggedInLater()
{
    VideoManager& manager = _makeManager();
    QStringList inputs;
    manager.setVideoInputsProvider([&inputs] { return inputs; });
    // Chosen in an earlier session, not plugged in now.
    _video->videoSource()->setRawValue(QStringLiteral("Front USB"));
    manager._videoSourceChanged();
    // A chosen camera that is absent does not count as a local camera in use, but its name is kept
    // so that it can be reported and found later.
    QVERIFY(!manager.isUvc());
    QCOMPARE(manager.missingLocalCamera(), QStringLiteral("Front USB"));
    QCOMPARE(manager.uri(0), QString());

    // Plugged in: found at the next source update, without a restart.
    inputs = QStringList { QStringLiteral("Rear USB"), QStringLiteral("Front USB") };
    QSignalSpy uvcChanged(&manager, &VideoManager::isUvcChanged);
    manager._videoSourceChanged();
    // At least one signal, not exactly one: other parts of the same update may announce the change
    // as well.
    QVERIFY(uvcChanged.count() >= 1);
    QVERIFY(manager.uvcEnabled());
    QVERIFY(manager.isUvc());
    QCOMPARE(manager.uvcVideoSourceID(), QStringLiteral("Front USB"));
    QCOMPARE(manager.missingLocalCamera(), QString());

    // A stream source names no local camera, missing or not.
    inputs.clear();
    _video->videoSource()->setRawValue(VideoSettings::udp264VideoSource);
    manager._videoSourceChanged();
    QCOMPARE(manager.missingLocalCamera(), QString());
    _video->videoSource()->setRawValue(VideoSettings::disabledVideoSource);
    manager._videoSourceChanged();
    QCOMPARE(manager.missingLocalCamera(), QString());
}

// The rows cover the stream types 0 to 3 (RTSP, RTP over UDP, TCP and MPEG-TS) and records that
// cannot be played. A thermal type of -1 means that the camera has no thermal stream, and the last
// column is the number of warnings that must appear.
void tst_VideoManager::autoStream_data()
{
    QTest::addColumn<int>("mainType");
    QTest::addColumn<QString>("mainUri");
    QTest::addColumn<int>("thermalType");
    QTest::addColumn<QString>("thermalUri");
    QTest::addColumn<QString>("expectedMain");
    QTest::addColumn<QString>("expectedThermal");
    QTest::addColumn<QString>("expectedSource");
    QTest::addColumn<int>("warnings");

    // The value init gives the source. A record that cannot be played must leave it as it is.
    const QString unchanged = VideoSettings::disabledVideoSource;
    QTest::newRow("rtp ports") << 1 << QStringLiteral("5600") << 1 << QStringLiteral("5601")
                               << QStringLiteral("udp://0.0.0.0:5600") << QStringLiteral("udp://0.0.0.0:5601")
                               << VideoSettings::udp264VideoSource << 0;
    // The main stream is taken from a complete UDP URI, while the same form for the thermal stream
    // gives no address and accounts for the one expected warning.
    QTest::newRow("rtp uri") << 1 << QStringLiteral("udp://0.0.0.0:5700") << 1 << QStringLiteral("udp://0.0.0.0:5701")
                             << QStringLiteral("udp://0.0.0.0:5700") << QString() << VideoSettings::udp264VideoSource
                             << 1;
    QTest::newRow("rtsp") << 0 << QStringLiteral("rtsp://10.0.0.3:554/main") << 0
                          << QStringLiteral("rtsp://10.0.0.3:554/ir") << QStringLiteral("rtsp://10.0.0.3:554/main")
                          << QStringLiteral("rtsp://10.0.0.3:554/ir") << VideoSettings::rtspVideoSource << 0;
    QTest::newRow("mpeg-ts") << 3 << QStringLiteral("5610") << -1 << QString()
                             << QStringLiteral("mpegts://0.0.0.0:5610") << QString() << VideoSettings::mpegtsVideoSource
                             << 0;
    QTest::newRow("tcp") << 2 << QStringLiteral("tcp://10.0.0.3:5000") << -1 << QString()
                         << QStringLiteral("tcp://10.0.0.3:5000") << QString() << VideoSettings::tcpVideoSource << 0;
    QTest::newRow("empty uri") << 1 << QString() << -1 << QString() << QString() << QString() << unchanged << 1;
    QTest::newRow("not a port") << 1 << QStringLiteral("camera") << -1 << QString() << QString() << QString()
                                << unchanged << 1;
    // 70000 is a number but above 65535, the highest UDP port, so it is refused just like the text
    // "camera" in the row before.
    QTest::newRow("port out of range") << 3 << QStringLiteral("70000") << -1 << QString() << QString() << QString()
                                       << unchanged << 1;
    QTest::newRow("unknown type") << 9 << QStringLiteral("5600") << -1 << QString() << QString() << QString()
                                  << unchanged << 1;
}

// Makes a vehicle's camera the source of the streams and checks that its record fills in both URIs
// and switches the video source setting to the matching kind, or changes nothing when the record
// is unusable.
void tst_VideoManager::autoStream()
{
    QFETCH(int, mainType);
    QFETCH(QString, mainUri);
    QFETCH(int, thermalType);
    QFETCH(QString, thermalUri);
    QFETCH(QString, expectedMain);
    QFETCH(QString, expectedThermal);
    QFETCH(QString, expectedSource);
    QFETCH(int, warnings);

    VideoManager& manager = _makeManager();
    Vehicle* const vehicle
        = _linkVehicleWithCamera(new TestStreamingCamera({ mainType, mainUri }, { thermalType, thermalUri }));
    QVERIFY(vehicle);
    manager._setActiveVehicle(vehicle);
    // Any text in the main record counts as configured, even one that cannot be played. Only the
    // empty one does not.
    QCOMPARE(manager.autoStreamConfigured(), !mainUri.isEmpty());
    QCOMPARE(manager.hasThermal(), thermalType >= 0);
    for (int i = 0; i < warnings; ++i) {
        // Each call expects one matching warning, and QTest fails the test if it does not come.
        // The messages therefore have to be announced before the source update that logs them.
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("cannot be played; video source unchanged")));
    }
    manager._videoSourceChanged();
    QCOMPARE(manager.uri(0), expectedMain);
    QCOMPARE(manager.uri(1), expectedThermal);
    QCOMPARE(_video->videoSource()->rawValue().toString(), expectedSource);
    QCOMPARE(criticals, QStringList());
}

// --- Live streams ---

void tst_VideoManager::framesLostAndRegained()
{
    const quint16 port = VideoTestSender::freeUdpPort();
    GstLaunchSender sender(port);
    QVERIFY(sender.start());
    _video->udpPort()->setRawValue(port);
    _video->videoSource()->setRawValue(VideoSettings::udp264VideoSource);
    VideoManager& manager = _makeManager();
    _startUp();
    QCOMPARE(manager.uri(0), QStringLiteral("udp://0.0.0.0:%1").arg(port));
    // Three stages are waited for in turn: data arrives, frames reach the sink, and the manager
    // reports decoding.
    QTRY_VERIFY_WITH_TIMEOUT(manager.streaming(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!_sinks.empty() && _sinks.front()->frames() > 5, 15000);
    QTRY_VERIFY(manager.decoding());

    // The sender goes away: the stream times out and restarts are tried, further apart each time.
    VideoReceiver* const main = _receiver(0);
    QVERIFY(main);
    QElapsedTimer elapsed;
    elapsed.start();
    QList<qint64> starts;
    // Each completed start is noted with its time. The gaps between them are a stream timeout plus
    // the restart delay that followed it.
    connect(main, &VideoReceiver::onStartComplete, this, [&] { starts.append(elapsed.elapsed()); });
    sender.stop();
    QTRY_VERIFY_WITH_TIMEOUT(!manager.streaming(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(starts.count() >= 4, 20000);
    // Delays of 200, 400, 800 and 800 ms after a timeout each.
    const qint64 first = starts.at(1) - starts.at(0);
    // With a timeout of roughly 300 ms the first gap is about 300 + 400 = 700 ms, and the second
    // and third about 300 + 800 = 1100 ms.
    const qint64 second = starts.at(2) - starts.at(1);
    const qint64 third = starts.at(3) - starts.at(2);
    // The later gaps should be about 400 ms longer than the first; asking for 150 ms leaves room
    // for a busy machine. The second and third are not compared with each other, since the delay
    // has reached its upper limit by then.
    QVERIFY2(second > first + 150 && third > first + 150,
        qPrintable(QStringLiteral("intervals %1, %2 and %3 ms").arg(first).arg(second).arg(third)));

    // It comes back: streaming again without anyone asking.
    QVERIFY(sender.start());
    QTRY_VERIFY_WITH_TIMEOUT(manager.streaming(), 20000);
    // Counted from here, because the sink still holds the total from before the loss. Only new
    // frames prove that the picture is back.
    const int frames = _sinks.front()->frames();
    QTRY_VERIFY_WITH_TIMEOUT(_sinks.front()->frames() > frames + 5, 15000);
}

// Disarming must do more than stop the stream: it switches the streaming setting off, which blocks
// both automatic restarts and startVideo until the setting is on again.
void tst_VideoManager::disarmStopsAndHolds()
{
    const quint16 port = VideoTestSender::freeUdpPort();
    GstLaunchSender sender(port);
    QVERIFY(sender.start());
    _video->udpPort()->setRawValue(port);
    _video->videoSource()->setRawValue(VideoSettings::udp264VideoSource);
    _video->disableWhenDisarmed()->setRawValue(true);
    Vehicle* const vehicle = _linkVehicleWithCamera(nullptr);
    QVERIFY(vehicle);
    // Linking a vehicle does not make it active at once, and the manager should find it active
    // when it starts.
    QTRY_COMPARE(MultiVehicleManager::instance()->activeVehicle(), vehicle);
    VideoManager& manager = _makeManager();
    _startUp();
    QTRY_VERIFY_WITH_TIMEOUT(manager.streaming(), 15000);

    // The vehicle has to be armed first, as only the change from armed to disarmed triggers the
    // stop.
    _testVehicle->setMode(128 | 1, 0); // MAV_MODE_FLAG_SAFETY_ARMED, custom mode enabled
    _testVehicle->sendHeartbeat();
    QTRY_VERIFY(vehicle->armed());
    _testVehicle->setMode(1, 0);
    _testVehicle->sendHeartbeat();
    QTRY_VERIFY(!vehicle->armed());
    // Checked without waiting: the setting has to be off as soon as the vehicle counts as
    // disarmed.
    QCOMPARE(_video->streamEnabled()->rawValue().toBool(), false);
    QTRY_VERIFY_WITH_TIMEOUT(!manager.streaming(), 10000);

    // Stays stopped: no start within more than the longest restart delay.
    QSignalSpy starts(_receiver(0), &VideoReceiver::onStartComplete);
    // A pending restart would show up within 1500 ms, as the longest delay of 800 ms and a timeout
    // of about 300 ms together take some 1100 ms.
    QVERIFY(!starts.wait(1500));
    manager.startVideo();
    QVERIFY(!starts.wait(300)); // streaming is switched off
    _video->streamEnabled()->setRawValue(true);
    manager.startVideo();
    QTRY_VERIFY_WITH_TIMEOUT(manager.streaming(), 15000);
}

// The stop on disarm applies to every linked vehicle, not just the active one. The second vehicle
// is armed and disarmed while the active one stays disarmed throughout.
void tst_VideoManager::disarmOfAnotherVehicleStops()
{
    const quint16 port = VideoTestSender::freeUdpPort();
    GstLaunchSender sender(port);
    QVERIFY(sender.start());
    _video->udpPort()->setRawValue(port);
    _video->videoSource()->setRawValue(VideoSettings::udp264VideoSource);
    _video->disableWhenDisarmed()->setRawValue(true);
    Vehicle* const active = _linkVehicleWithCamera(nullptr);
    QVERIFY(active);
    QTRY_COMPARE(MultiVehicleManager::instance()->activeVehicle(), active);
    VideoManager& manager = _makeManager();
    _startUp();
    // Linked after the manager started: it is followed from its arrival on.
    TestVehicle other;
    // It needs a system ID of its own, or it would be taken for the vehicle already linked.
    other.setSystemId(2);
    Vehicle* const second = VehicleTest::linkVehicle(other, *_links);
    QVERIFY(second);
    QCOMPARE(MultiVehicleManager::instance()->activeVehicle(), active);
    QTRY_VERIFY_WITH_TIMEOUT(manager.streaming(), 15000);

    other.setMode(128 | 1, 0); // MAV_MODE_FLAG_SAFETY_ARMED, custom mode enabled
    other.sendHeartbeat();
    QTRY_VERIFY(second->armed());
    // Arming does not switch the stream off. The watchdog's fast clock may still restart the
    // stream for a moment when a loaded machine holds the sender back, so it is waited for.
    QCOMPARE(_video->streamEnabled()->rawValue().toBool(), true);
    QTRY_VERIFY_WITH_TIMEOUT(manager.streaming(), 15000);
    other.setMode(1, 0);
    other.sendHeartbeat();
    QTRY_VERIFY(!second->armed());
    QCOMPARE(_video->streamEnabled()->rawValue().toBool(), false);
    QTRY_VERIFY_WITH_TIMEOUT(!manager.streaming(), 10000);
    QVERIFY(!active->armed());
    // The second test vehicle is a local variable and ends with this function, before cleanup
    // would drop the links that still refer to it.
    _links->clear(); // before the second test vehicle goes
}

// Losing the active vehicle must stop and restart both streams and tell the old camera to stop
// streaming. The ports are free ones without a sender, since only starts and stops are counted,
// not frames.
void tst_VideoManager::newActiveVehicleRestartsBoth()
{
    auto* const camera = new TestStreamingCamera(
        { 1, QString::number(VideoTestSender::freeUdpPort()) }, { 1, QString::number(VideoTestSender::freeUdpPort()) });
    Vehicle* const vehicle = _linkVehicleWithCamera(camera);
    QVERIFY(vehicle);
    QTRY_COMPARE(MultiVehicleManager::instance()->activeVehicle(), vehicle);
    VideoManager& manager = _makeManager();
    _startUp();
    // The camera was asked to stream exactly once during start-up. Reading it here is fine because
    // its vehicle is still linked.
    QCOMPARE(camera->resumes, 1);
    QVERIFY(!manager.uri(1).isEmpty());
    QSignalSpy mainStarted(_receiver(0), &VideoReceiver::onStartComplete);
    QSignalSpy thermalStarted(_receiver(1), &VideoReceiver::onStartComplete);
    QTRY_VERIFY(mainStarted.count() >= 1 && thermalStarted.count() >= 1);

    QSignalSpy mainStopped(_receiver(0), &VideoReceiver::onStopComplete);
    QSignalSpy thermalStopped(_receiver(1), &VideoReceiver::onStopComplete);
    // Emptied so that the starts counted below can only come from the change of vehicle.
    mainStarted.clear();
    thermalStarted.clear();
    MultiVehicleManager::instance()->setActiveVehicle(nullptr);
    QTRY_COMPARE(camera->stops, 1);
    // No sender: after the restart each stream may time out and start again, so at least once.
    QTRY_VERIFY(mainStopped.count() >= 1 && thermalStopped.count() >= 1);
    QTRY_VERIFY(mainStarted.count() >= 1 && thermalStarted.count() >= 1);
    QCOMPARE(mainStarted.first().first().value<VideoReceiver::STATUS>(), VideoReceiver::STATUS_OK);
}

// --- Recording ---

void tst_VideoManager::recordingNames()
{
    const quint16 mainPort = VideoTestSender::freeUdpPort();
    GstLaunchSender mainSender(mainPort);
    const quint16 thermalPort = VideoTestSender::freeUdpPort();
    GstLaunchSender thermalSender(thermalPort, 160, 128);
    QVERIFY(mainSender.start());
    QVERIFY(thermalSender.start());
    Vehicle* const vehicle = _linkVehicleWithCamera(
        new TestStreamingCamera({ 1, QString::number(mainPort) }, { 1, QString::number(thermalPort) }));
    QVERIFY(vehicle);
    QTRY_COMPARE(MultiVehicleManager::instance()->activeVehicle(), vehicle);
    // Format 2 is the one that gives files ending in .mp4.
    _video->recordingFormat()->setRawValue(2);
    VideoManager& manager = _makeManager();
    _startUp();
    QTRY_VERIFY_WITH_TIMEOUT(manager.streaming(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(_sinks.size() == 2 && _sinks.at(1)->frames() > 0, 15000);

    QSignalSpy thermalRecording(_receiver(1), &VideoReceiver::recordingChanged);
    manager.startRecording();
    QTRY_VERIFY_WITH_TIMEOUT(manager.recording(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!thermalRecording.isEmpty(), 10000);
    const QString path = SettingsManager::instance()->appSettings()->videoSavePath();
    const QString mainFile = path + QStringLiteral("/2025-03-03_14.05.09.mp4");
    const QString thermalFile = path + QStringLiteral("/2025-03-03_14.05.09.2.mp4");
    // Waiting for a certain size makes sure that both files hold some video before the recording
    // is stopped.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(mainFile).size() > 20000 && QFileInfo(thermalFile).size() > 10000, 15000);
    const QString subtitles = path + QStringLiteral("/2025-03-03_14.05.09.ass");
    QVERIFY(QFileInfo::exists(subtitles));

    manager.stopRecording();
    QTRY_VERIFY_WITH_TIMEOUT(!manager.recording(), 10000);
    // The thermal recording ends on its own, so its last signal has to say false before its file
    // is examined.
    QTRY_VERIFY_WITH_TIMEOUT(!thermalRecording.last().first().toBool(), 10000);
    for (const QString& file : { mainFile, thermalFile }) {
        const QString report = _discover(file);
        QVERIFY2(report.contains(QStringLiteral("video")), qPrintable(file + QLatin1Char('\n') + report));
    }
    QFile track(subtitles);
    QVERIFY(track.open(QIODevice::ReadOnly));
    QVERIFY(track.readAll().startsWith("[Script Info]\nTitle: Korvane Subtitle Telemetry file\n"));
}

void tst_VideoManager::recordingRefused_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("savePath");
    QTest::addColumn<QString>("message");
    QTest::newRow("format 3") << 3 << true << QStringLiteral("Invalid video format defined.");
    QTest::newRow("no save path") << 1 << false
                                  << QStringLiteral(
                                         "Unabled to record video. Video save path must be specified in Settings.");
}

// Each row has one reason for refusal and is valid otherwise. Exactly one message must reach the
// user and no recording may begin, which is decided without any receiver, as _startUp is not
// called.
void tst_VideoManager::recordingRefused()
{
    QFETCH(int, format);
    QFETCH(bool, savePath);
    QFETCH(QString, message);
    _video->recordingFormat()->setRawValue(format);
    if (!savePath) {
        SettingsManager::instance()->appSettings()->savePath()->setRawValue(QString());
    }
    VideoManager& manager = _makeManager();
    manager.startRecording();
    QCOMPARE(_backend.messages, QStringList { message });
    QVERIFY(!manager.recording());
}

// Only the recorder's own files count, oldest deleted first, until less than the limit remains.
void tst_VideoManager::storageLimit()
{
    const QString path = SettingsManager::instance()->appSettings()->videoSavePath();
    QVERIFY(QDir().mkpath(path));
    const QDateTime base = QDateTime::currentDateTime().addDays(-1);
    auto makeFile = [&](const QString& name, qint64 megabytes, int minutes) {
        QFile file(path + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(megabytes * 1024 * 1024)); // sparse: quick to make
        file.close();
        // The time is set after closing and opening the file again, so that no pending write can
        // change it afterwards.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(base.addSecs(minutes * 60), QFileDevice::FileModificationTime));
    };
    // The oldest file of all, but not named like a recording. Deleting by age alone would take it
    // first, and counting it would make the total 170 MB and cost two more recordings.
    makeFile(QStringLiteral("holiday.mp4"), 50, 0);
    makeFile(QStringLiteral("2025-01-01_10.00.00.mkv"), 20, 1);
    makeFile(QStringLiteral("2025-01-01_10.00.00.2.mkv"), 20, 2);
    makeFile(QStringLiteral("2025-01-02_10.00.00.mov"), 20, 3);
    makeFile(QStringLiteral("2025-01-03_10.00.00.mp4"), 20, 4);
    makeFile(QStringLiteral("2025-01-04_10.00.00.mp4"), 20, 5);
    makeFile(QStringLiteral("2025-01-05_10.00.00.mkv"), 20, 6);
    _video->enableStorageLimit()->setRawValue(true);
    // The six recordings add up to 120 MB. Deleting the oldest leaves 100, which is not below the
    // limit, so the next one goes too and 80 remain. The second deleted file has a thermal name,
    // which shows that those count as well.
    _video->maxVideoSize()->setRawValue(100);

    VideoManager& manager = _makeManager();
    manager.startRecording();
    QStringList left = QDir(path).entryList(QDir::Files, QDir::Name);
    QCOMPARE(left,
        QStringList({ QStringLiteral("2025-01-02_10.00.00.mov"), QStringLiteral("2025-01-03_10.00.00.mp4"),
            QStringLiteral("2025-01-04_10.00.00.mp4"), QStringLiteral("2025-01-05_10.00.00.mkv"),
            QStringLiteral("holiday.mp4") }));

    _video->enableStorageLimit()->setRawValue(false);
    _video->maxVideoSize()->setRawValue(100);
    manager.startRecording();
    QCOMPARE(QDir(path).entryList(QDir::Files, QDir::Name).count(), 5);
}

// Without a name the image goes to the photo directory under the current time with milliseconds; a
// name given by the caller is used unchanged. Each grab announces its file, hence two signals.
void tst_VideoManager::grabImageNames()
{
    VideoManager& manager = _makeManager();
    QSignalSpy changed(&manager, &VideoManager::imageFileChanged);
    manager.grabImage();
    QCOMPARE(manager.imageFile(),
        SettingsManager::instance()->appSettings()->photoSavePath() + QStringLiteral("/2025-03-03_14.05.09.123.jpg"));
    manager.grabImage(_saveDir->filePath(QStringLiteral("still.jpg")));
    QCOMPARE(manager.imageFile(), _saveDir->filePath(QStringLiteral("still.jpg")));
    QCOMPARE(changed.count(), 2);
}

// Full screen needs an active vehicle with a working connection. Without one the request is
// ignored silently, and losing the connection or the vehicle ends it.
void tst_VideoManager::fullScreen()
{
    VideoManager& manager = _makeManager();
    manager._setActiveVehicle(nullptr);
    QSignalSpy changed(&manager, &VideoManager::fullScreenChanged);
    manager.setFullScreen(true);
    QVERIFY(!manager.fullScreen());
    QCOMPARE(changed.count(), 0);

    Vehicle* const vehicle = _linkVehicleWithCamera(nullptr);
    QVERIFY(vehicle);
    manager._setActiveVehicle(vehicle);
    manager.setFullScreen(true);
    QVERIFY(manager.fullScreen());
    manager._communicationLostChanged(true);
    QVERIFY(!manager.fullScreen());
    manager.setFullScreen(true);
    manager._setActiveVehicle(nullptr);
    QVERIFY(!manager.fullScreen());
    // Two times on and two times off. The refused request at the start adds nothing.
    QCOMPARE(changed.count(), 4);
}

// The picture geometry comes from the camera's stream records, else from the settings.
void tst_VideoManager::streamRecords()
{
    VideoManager& manager = _makeManager();
    // Differs from the camera's 16:9, so the checks below can tell which of the two was used.
    _video->aspectRatio()->setRawValue(1.5);
    QCOMPARE(manager.aspectRatio(), 1.5);
    QCOMPARE(manager.hfov(), 1.0);
    QCOMPARE(manager.thermalAspectRatio(), 1.0);
    QCOMPARE(manager.thermalHfov(), 1.0);

    Vehicle* const vehicle
        = _linkVehicleWithCamera(new TestStreamingCamera({ 1, QStringLiteral("5600") }, { 1, QStringLiteral("5601") }));
    QVERIFY(vehicle);
    manager._setActiveVehicle(vehicle);
    QCOMPARE(manager.aspectRatio(), 1920.0 / 1080.0);
    // The main and thermal records carry different angles, 61 and 62, so that mixing up the two
    // streams would show.
    QCOMPARE(manager.hfov(), 61.0);
    QCOMPARE(manager.thermalAspectRatio(), 1920.0 / 1080.0);
    QCOMPARE(manager.thermalHfov(), 62.0);
}

QTEST_MAIN(tst_VideoManager)
#include "tst_VideoManager.moc"
