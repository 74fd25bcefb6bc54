/*
 * Runs each receiver as a small state machine: starts and stops are requests, and the completion
 * signals settle the record's flags and decide whether another start follows. startUp connects
 * settings and vehicles, makes the receivers and queues the render job that fetches their sinks.
 * Start and sink can be ready in either order, and decoding is asked for once both are there. A
 * change of the active vehicle or its camera stream leads to a new evaluation of the source.
 * shutDown releases sinks and receivers, after which requests to a record do nothing.
 */
#include "VideoManager.h"

#include "AppSettings.h"
#include "Fact.h"
#include "GStreamer.h"
#include "Gimbal.h"
#include "GimbalController.h"
#include "KVXAppServices.h"
#include "KVXCameraManager.h"
#include "KVXCorePlugin.h"
#include "KVXLoggingCategory.h"
#include "KVXProcessWide.h"
#include "KVXVideoStreamInfo.h"
#include "MavlinkCameraControl.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "SubtitleWriter.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "VideoSettings.h"

#include <QtCore/QPointer>
#include <QtCore/QRunnable>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

KVX_LOGGING_CATEGORY(VideoManagerLog, "kvx.videomanager.videomanager")
// A switch rather than a category: on, it turns on the debug output of the video categories.
static const KVXLoggingCategory videoAllLogRegistration("VideoAllLog");

// The render job that makes the sinks once the scene graph runs; the manager may be gone by then.
class FinishVideoInitialization : public QRunnable
{
public:
    explicit FinishVideoInitialization(VideoManager* manager)
        : _manager(manager)
    {
    }
    void run() override
    {
        if (_manager) {
            _manager->_initVideo();
        }
    }

private:
    QPointer<VideoManager> _manager;
};

namespace {

constexpr unsigned defaultTimeoutSeconds = 3;

// Searches the visual tree depth first, an item before its children, and returns the first match,
// so of two items with the same name the earlier one in that order wins. Null when nothing
// matches.
QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (!item) {
        return nullptr;
    }
    if (item->objectName() == name) {
        return item;
    }
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children) {
        if (QQuickItem* found = findItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

VideoManager::VideoManager()
{
    GStreamer::initialize();
    // Keeps the QML engine from taking ownership of the manager and deleting it in a garbage
    // collection.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    _subtitleWriter = new SubtitleWriter(this);
    SettingsManager* const settingsManager = SettingsManager::instance();
    _videoSettings = settingsManager ? settingsManager->videoSettings() : nullptr;
    // Read again at each source update (not at each property read: the views read them often).
    setVideoInputsProvider(&VideoSettings::cameraDeviceDescriptions);
    if (_videoSettings) {
        connect(_videoSettings, &VideoSettings::cameraSourcesChanged, this, &VideoManager::_videoInputsChanged);
    }
    for (unsigned i = 0; i < receiverCount; ++i) {
        // The lambdas here and in _connectReceiver hold on to this reference. That works because
        // _records is a fixed array whose elements stay in place as long as the manager lives.
        VideoReceiverData& record = _records[i];
        record.index = i;
        record.restartTimer.setSingleShot(true);
        connect(&record.restartTimer, &QTimer::timeout, this, [this, &record] {
            // _startReceiver does not look at held, so the check has to be made before calling it.
            if (!record.held) {
                _startReceiver(record.index);
            }
        });
    }
}

VideoManager::~VideoManager()
{
    shutDown();
}

VideoManager* VideoManager::instance()
{
    return KVXProcessWide<VideoManager>::instance();
}

void VideoManager::startUp()
{
    if (_initialized) {
        return;
    }
    if (_videoSettings) {
        for (Fact* fact : { _videoSettings->videoSource(), _videoSettings->udpPort(), _videoSettings->rtspUrl(),
                 _videoSettings->tcpUrl() }) {
            connect(fact, &Fact::rawValueChanged, this, &VideoManager::_videoSourceChanged);
        }
        connect(_videoSettings->aspectRatio(), &Fact::rawValueChanged, this, &VideoManager::aspectRatioChanged);
        connect(_videoSettings->lowLatencyMode(), &Fact::rawValueChanged, this, &VideoManager::_lowLatencyModeChanged);
    }
    if (MultiVehicleManager* vehicles = MultiVehicleManager::instance()) {
        connect(vehicles, &MultiVehicleManager::activeVehicleChanged, this, &VideoManager::_setActiveVehicle);
        // The quiet form, because there are no receivers yet; the source is evaluated further
        // down, once they exist.
        _setActiveVehicleQuietly(vehicles->activeVehicle());
        // Any vehicle's disarming stops the video, not only the active one's: the vehicle has no
        // way up to this manager, so the manager follows each one's arming.
        connect(vehicles, &MultiVehicleManager::vehicleAdded, this, &VideoManager::_followArming);
        QmlObjectListModel* const all = vehicles->vehicles();
        // vehicleAdded tells only of vehicles still to come, so those already known are followed
        // here.
        for (int i = 0; all && i < all->count(); i++) {
            _followArming(qobject_cast<Vehicle*>(all->get(i)));
        }
    }
    KVXCorePlugin* const plugin = KVXCorePlugin::instance();
    for (VideoReceiverData& record : _records) {
        record.receiver = plugin ? plugin->makeVideoReceiver(this) : nullptr;
        if (record.receiver) {
            // Also the objectName by which _initVideo finds the QML item to draw into.
            record.name = record.index == 0 ? QStringLiteral("videoContent") : QStringLiteral("thermalVideo");
            _connectReceiver(record);
        }
    }
    _initialized = true;
    _videoSourceChanged();
    if (_streamEnabled() && hasVideo()) {
        for (VideoReceiverData& record : _records) {
            // Takes only the records that are still idle after the source evaluation; running is
            // already true for a start under way.
            if (!record.running) {
                _startReceiver(record.index);
            }
        }
    }
    if (QQuickWindow* window = KVXAppServices::rootQuickWindow()) {
        // The window takes ownership of the job and runs it while rendering a frame, so the sinks
        // can arrive well after the receivers have started.
        window->scheduleRenderJob(new FinishVideoInitialization(this), QQuickWindow::BeforeSynchronizingStage);
    }
}

void VideoManager::shutDown()
{
    KVXCorePlugin* const plugin = KVXCorePlugin::instance();
    for (VideoReceiverData& record : _records) {
        record.restartTimer.stop();
        // Taking the sink and leaving null is one atomic step, so each sink is disposed of once
        // although the destructor calls shutDown again.
        if (void* sink = record.sink.exchange(nullptr); sink && plugin) {
            plugin->disposeVideoSink(sink);
        }
        delete record.receiver;
        // _startReceiver, _stopReceiver and the call queued by _initVideo all test this pointer,
        // so the null turns late requests into no-ops.
        record.receiver = nullptr;
        record.started = false;
        record.running = false;
    }
    _initialized = false;
}

void VideoManager::_initVideo()
{
    QQuickWindow* const window = KVXAppServices::rootQuickWindow();
    KVXCorePlugin* const plugin = KVXCorePlugin::instance();
    if (!window || !plugin) {
        qCDebug(VideoManagerLog) << "no root window: video is received but not drawn";
        return;
    }
    for (VideoReceiverData& record : _records) {
        QQuickItem* const item = findItem(window->contentItem(), record.name);
        // A record whose item is not in the scene stays without a sink, and its stream is never
        // asked to decode. One that already has a sink keeps it.
        if (!item || !record.receiver || record.sink) {
            continue;
        }
        void* const sink = plugin->makeVideoSink(this, item);
        if (!sink) {
            qCWarning(VideoManagerLog) << "No video sink for" << record.name;
            continue;
        }
        record.sink = sink;
        // The record's state belongs to the GUI thread: decoding starts there.
        QMetaObject::invokeMethod(
            this,
            [this, index = record.index] {
                // Checked again because shutDown may have run before this queued call. If the
                // start has not completed yet, nothing happens here and _onStartComplete finds the
                // sink instead.
                VideoReceiverData& started = _records[index];
                if (started.started && started.receiver && started.sink) {
                    started.receiver->startDecoding(started.sink);
                }
            },
            Qt::QueuedConnection);
    }
}

void VideoManager::_connectReceiver(VideoReceiverData& record)
{
    VideoReceiver* const receiver = record.receiver;
    connect(receiver, &VideoReceiver::onStartComplete, this,
        [this, &record](VideoReceiver::STATUS status) { _onStartComplete(record, status); });
    connect(receiver, &VideoReceiver::onStopComplete, this,
        [this, &record](VideoReceiver::STATUS status) { _onStopComplete(record, status); });
    connect(receiver, &VideoReceiver::streamingChanged, this,
        [this, &record](bool active) { _onStreamingChanged(record, active); });
    connect(receiver, &VideoReceiver::onTakeScreenshotComplete, this, [&record](VideoReceiver::STATUS status) {
        // The view takes the picture; a receiver that does not is no failure.
        if (status != VideoReceiver::STATUS_OK && status != VideoReceiver::STATUS_NOT_IMPLEMENTED) {
            qCWarning(VideoManagerLog) << "Video" << record.index << "screenshot failed";
        }
    });
    // The thermal receiver's connections end here, so its recording signals neither change the
    // properties nor start or stop the subtitle file.
    if (record.index != 0) {
        return;
    }
    connect(receiver, &VideoReceiver::decodingChanged, this, [this](bool active) {
        _decoding = active;
        emit decodingChanged();
    });
    connect(receiver, &VideoReceiver::recordingChanged, this, [this](bool active) {
        _recording = active;
        if (!active) {
            // Tied to the receiver's signal rather than to a request, so the subtitles also end
            // when the recording stops by itself.
            _subtitleWriter->stopCapture();
        }
        emit recordingChanged();
    });
    // _videoFile is read when the signal arrives, so it must already name the recording by then.
    connect(receiver, &VideoReceiver::recordingStarted, this, [this] { _subtitleWriter->startCapture(_videoFile); });
    connect(receiver, &VideoReceiver::videoSizeChanged, this, [this](QSize size) {
        // Keeps the low 16 bits of each side: 1920 passes unchanged, 65537 would become 1.
        _videoSize = QSize(size.width() & 0xffff, size.height() & 0xffff);
        emit videoSizeChanged();
    });
}

// Success alone sets started. An invalid state leaves the flags as they are; an invalid URL clears
// running without a retry, which would only use the same URI again; other failures are retried
// after the restart delay.
void VideoManager::_onStartComplete(VideoReceiverData& record, VideoReceiver::STATUS status)
{
    switch (status) {
    case VideoReceiver::STATUS_OK:
        record.started = true;
        if (void* sink = record.sink.load()) {
            record.receiver->startDecoding(sink);
        }
        break;
    case VideoReceiver::STATUS_INVALID_STATE:
        break;
    case VideoReceiver::STATUS_INVALID_URL:
        record.running = false;
        break;
    default:
        record.running = false;
        _scheduleRestart(record);
        break;
    }
}

void VideoManager::_onStopComplete(VideoReceiverData& record, VideoReceiver::STATUS status)
{
    // Cleared before the decision below, because _startReceiver sets running again and a later
    // reset would hide the new start.
    record.started = false;
    record.running = false;
    if (status == VideoReceiver::STATUS_INVALID_URL) {
        return;
    }
    if (record.restartWhenStopped) {
        // Reset before the start, so that the next stop counts as a lost stream unless another
        // restart is asked for.
        record.restartWhenStopped = false;
        _startReceiver(record.index);
    } else if (!record.held) {
        // The receiver stopped by itself (the stream was lost): try again, more slowly each time.
        _scheduleRestart(record);
    }
}

void VideoManager::_onStreamingChanged(VideoReceiverData& record, bool active)
{
    record.streaming = active;
    if (active) {
        // Zero means that no delay has been used yet, so the next loss begins again with
        // _firstRestartDelayMs.
        record.restartDelayMs = 0;
    }
    if (record.index == 0) {
        _streaming = active;
        emit streamingChanged();
    }
}

void VideoManager::_scheduleRestart(VideoReceiverData& record)
{
    // _startReceiver tests the URI and the switch again when the timer fires, since both can
    // change during the wait.
    if (record.held || record.uri.isEmpty() || !_streamEnabled()) {
        return;
    }
    const int delay = record.restartDelayMs > 0 ? record.restartDelayMs : _firstRestartDelayMs;
    // The delay for the attempt after this one. With the default bounds the waits are 1000, 2000,
    // 4000, 8000 and then 10000 ms, as 16000 is cut to the upper bound.
    record.restartDelayMs = qMin(delay * 2, _maxRestartDelayMs);
    qCDebug(VideoManagerLog) << "Video" << record.index << "restarts in" << delay << "ms";
    record.restartTimer.start(delay);
}

void VideoManager::setRestartDelays(int firstMs, int maxMs)
{
    // At least 1, because _scheduleRestart reads 0 as "not set" and doubling would never raise it.
    // The upper bound cannot fall below the first delay: (500, 100) becomes 500 and 500.
    _firstRestartDelayMs = qMax(1, firstMs);
    _maxRestartDelayMs = qMax(_firstRestartDelayMs, maxMs);
}

void VideoManager::_startReceiver(unsigned index)
{
    if (index >= receiverCount) {
        return;
    }
    VideoReceiverData& record = _records[index];
    if (!record.receiver || record.uri.isEmpty()) {
        return;
    }
    // Also the null check for what follows: without settings _streamEnabled returns false, so
    // _videoSettings can be used below.
    if (!_streamEnabled()) {
        qCDebug(VideoManagerLog) << "Video" << index << "not started: streaming is switched off";
        return;
    }
    // A start from elsewhere replaces a waiting restart, which would otherwise fire as a second
    // start.
    record.restartTimer.stop();
    const bool rtsp
        = _videoSettings && _videoSettings->videoSource()->rawValue().toString() == VideoSettings::rtspVideoSource;
    // Only the RTSP source has a timeout setting; the others use the fixed 3.
    const unsigned timeout = rtsp ? _videoSettings->rtspTimeout()->rawValue().toUInt() : defaultTimeoutSeconds;
    // Set with the request, not on completion, so a stop or restart asked for while the start is
    // pending still reaches the receiver.
    record.running = true;
    record.receiver->start(record.uri, timeout, record.lowLatencyStreaming ? -1 : 0);
}

void VideoManager::_stopReceiver(unsigned index)
{
    if (index >= receiverCount) {
        return;
    }
    VideoReceiverData& record = _records[index];
    // Needed even when the receiver is already down: a lost stream may be waiting for its next
    // attempt. The flags stay as they are until _onStopComplete.
    record.restartTimer.stop();
    if (record.receiver && record.running) {
        record.receiver->stop();
    }
}

void VideoManager::_restartVideo(unsigned index)
{
    if (index >= receiverCount) {
        qCWarning(VideoManagerLog) << "Video receiver index out of range:" << index;
        return;
    }
    VideoReceiverData& record = _records[index];
    // A new source or an explicit restart lifts the hold that stopVideo has set.
    record.held = false;
    if (record.running) {
        // The receiver cannot be started before its stop has completed, so the flag hands the
        // start over to _onStopComplete.
        record.restartWhenStopped = true;
        _stopReceiver(index);
    } else {
        _startReceiver(index);
    }
}

void VideoManager::_restartAllVideos()
{
    for (unsigned i = 0; i < receiverCount; ++i) {
        _restartVideo(i);
    }
}

void VideoManager::_lowLatencyModeChanged()
{
    _restartAllVideos();
}

void VideoManager::startVideo()
{
    if (!_streamEnabled() || !hasVideo()) {
        return;
    }
    for (VideoReceiverData& record : _records) {
        record.held = false;
        record.restartDelayMs = 0;
        // After a stopVideo whose stop is still pending, running is true and nothing starts here.
        // With held cleared, _onStopComplete then schedules a restart, after the first delay
        // because restartDelayMs was set to 0.
        if (!record.running) {
            _startReceiver(record.index);
        }
    }
}

void VideoManager::stopVideo()
{
    for (VideoReceiverData& record : _records) {
        record.held = true;
        // Drops a restart that is waiting for its stop to complete; otherwise _onStopComplete
        // would start the receiver again despite the hold.
        record.restartWhenStopped = false;
        _stopReceiver(record.index);
    }
}

bool VideoManager::_streamEnabled() const
{
    return _videoSettings && _videoSettings->streamEnabled()->rawValue().toBool();
}

QString VideoManager::uri(int index) const
{
    return index >= 0 && index < receiverCount ? _records[size_t(index)].uri : QString();
}

// --- Vehicle ---

void VideoManager::_setActiveVehicle(Vehicle* vehicle)
{
    _setActiveVehicleQuietly(vehicle);
    emit autoStreamConfiguredChanged();
    // The new vehicle's camera stream, or the settings' source without one: held URIs would play
    // the old vehicle's stream.
    _videoSourceChanged();
}

void VideoManager::_setActiveVehicleQuietly(Vehicle* vehicle)
{
    // Done even when the same vehicle is set again, so its connections are not doubled. Full
    // screen survives a change to another vehicle and ends only when there is none.
    if (_activeVehicle) {
        _disconnectVehicle(_activeVehicle);
    }
    _activeVehicle = vehicle;
    if (_activeVehicle) {
        _connectVehicle(_activeVehicle);
    } else if (_fullScreen) {
        _fullScreen = false;
        emit fullScreenChanged();
    }
}

void VideoManager::_connectVehicle(Vehicle* vehicle)
{
    connect(vehicle->vehicleLinkManager(), &VehicleLinkManager::communicationLostChanged, this,
        &VideoManager::_communicationLostChanged);
    // destroyed is emitted from the QObject destructor, when the Vehicle part is already gone, so
    // the pointer may only be compared here, not used.
    connect(vehicle, &QObject::destroyed, this, [this, vehicle] {
        if (_activeVehicle == vehicle) {
            _activeVehicle = nullptr;
        }
    });
    if (KVXCameraManager* cameras = vehicle->cameraManager()) {
        connect(cameras, &KVXCameraManager::streamChanged, this, &VideoManager::_cameraStreamChanged);
        if (MavlinkCameraControl* camera = cameras->currentCameraInstance()) {
            // The counterpart of stopStream in _disconnectVehicle: only the active vehicle's
            // camera is asked to stream.
            camera->resumeStream();
        }
    }
}

void VideoManager::_cameraStreamChanged()
{
    // hasThermal has no signal of its own and is announced with this one; the field of view and
    // thermal ratio properties likewise go with aspectRatioChanged.
    emit autoStreamConfiguredChanged();
    emit aspectRatioChanged();
    // Evaluated again now: a stream announced after start-up, or another stream chosen, would
    // otherwise wait for a change of the video settings, and the receivers would play nothing or
    // the stream the camera has just stopped.
    _videoSourceChanged();
}

void VideoManager::_disconnectVehicle(Vehicle* vehicle)
{
    disconnect(vehicle->vehicleLinkManager(), nullptr, this, nullptr);
    // The null signal and slot match every connection from the vehicle to this manager, including
    // the destroyed handler, so a vehicle left behind can no longer clear _activeVehicle.
    disconnect(vehicle, nullptr, this, nullptr);
    if (KVXCameraManager* cameras = vehicle->cameraManager()) {
        if (MavlinkCameraControl* camera = cameras->currentCameraInstance()) {
            camera->stopStream();
        }
        disconnect(cameras, nullptr, this, nullptr);
    }
}

void VideoManager::_followArming(Vehicle* vehicle)
{
    if (!vehicle) {
        return;
    }
    // Through a context of its own: leaving the active vehicle cuts that vehicle's connections to
    // this manager, not this one.
    connect(vehicle, &Vehicle::armedChanged, &_armingWatch, [this](bool armed) { _vehicleArmedChanged(armed); });
}

void VideoManager::_vehicleArmedChanged(bool armed)
{
    if (armed || !_videoSettings || !_videoSettings->disableWhenDisarmed()->rawValue().toBool()) {
        return;
    }
    // Switched off before the stop, so that neither a restart timer nor a completed stop can bring
    // the video back. It stays off after the next arming until the setting is turned on again.
    _videoSettings->streamEnabled()->setRawValue(false);
    stopVideo();
}

void VideoManager::setFullScreen(bool fullScreen)
{
    // A request that cannot be met turns into a request to leave, so it ends a full screen already
    // shown and emits nothing when there was none.
    if (fullScreen && (!_activeVehicle || _activeVehicle->vehicleLinkManager()->communicationLost())) {
        fullScreen = false;
    }
    if (fullScreen != _fullScreen) {
        _fullScreen = fullScreen;
        emit fullScreenChanged();
    }
}

void VideoManager::_communicationLostChanged(bool communicationLost)
{
    // The return of the link does not bring full screen back; it has to be asked for again.
    if (communicationLost && _fullScreen) {
        _fullScreen = false;
        emit fullScreenChanged();
    }
}

// --- Stream records ---

bool VideoManager::autoStreamConfigured() const
{
    KVXCameraManager* const cameras = _activeVehicle ? _activeVehicle->cameraManager() : nullptr;
    KVXVideoStreamInfo* const stream = cameras ? cameras->currentStreamInstance() : nullptr;
    // A stream the camera lists without a URI does not count, as there would be nothing to play.
    return stream && !stream->uri().isEmpty();
}

bool VideoManager::hasThermal() const
{
    KVXCameraManager* const cameras = _activeVehicle ? _activeVehicle->cameraManager() : nullptr;
    return cameras && cameras->thermalStreamInstance();
}

double VideoManager::aspectRatio() const
{
    KVXCameraManager* const cameras = _activeVehicle ? _activeVehicle->cameraManager() : nullptr;
    // The camera's own figure comes first, then the setting, and 1.0 only when there are no
    // settings either.
    if (KVXVideoStreamInfo* stream = cameras ? cameras->currentStreamInstance() : nullptr) {
        return stream->aspectRatio();
    }
    return _videoSettings ? _videoSettings->aspectRatio()->rawValue().toDouble() : 1.0;
}

double VideoManager::hfov() const
{
    KVXCameraManager* const cameras = _activeVehicle ? _activeVehicle->cameraManager() : nullptr;
    KVXVideoStreamInfo* const stream = cameras ? cameras->currentStreamInstance() : nullptr;
    // Unlike aspectRatio there is no setting to fall back on, so without a stream this is 1.0 at
    // once.
    return stream ? stream->hfov() : 1.0;
}

double VideoManager::thermalAspectRatio() const
{
    KVXCameraManager* const cameras = _activeVehicle ? _activeVehicle->cameraManager() : nullptr;
    KVXVideoStreamInfo* const stream = cameras ? cameras->thermalStreamInstance() : nullptr;
    return stream ? stream->aspectRatio() : 1.0;
}

double VideoManager::thermalHfov() const
{
    KVXCameraManager* const cameras = _activeVehicle ? _activeVehicle->cameraManager() : nullptr;
    KVXVideoStreamInfo* const stream = cameras ? cameras->thermalStreamInstance() : nullptr;
    return stream ? stream->hfov() : 1.0;
}

// --- QML ---

void registerVideoQmlTypes()
{
    // Uncreatable types let QML name the class and its enums and hold references made in C++,
    // while an attempt to instantiate one fails with the given text.
    qmlRegisterUncreatableType<VideoManager>(
        "Korvane.VideoManager", 1, 0, "VideoManager", QStringLiteral("Reference only"));
    qmlRegisterUncreatableType<VideoReceiver>("Korvane", 1, 0, "VideoReceiver", QStringLiteral("Reference only"));
}

void registerCameraQmlTypes()
{
    // The module name, version and type name together are what QML imports and uses, so a change
    // here breaks the views that rely on them.
    qmlRegisterUncreatableType<MavlinkCameraControl>(
        "Korvane.Vehicle", 1, 0, "MavlinkCameraControl", QStringLiteral("Reference only"));
    qmlRegisterUncreatableType<KVXCameraManager>(
        "Korvane.Vehicle", 1, 0, "KVXCameraManager", QStringLiteral("Reference only"));
    qmlRegisterUncreatableType<KVXVideoStreamInfo>(
        "Korvane.Vehicle", 1, 0, "KVXVideoStreamInfo", QStringLiteral("Reference only"));
    qmlRegisterUncreatableType<GimbalController>(
        "Korvane.Vehicle", 1, 0, "GimbalController", QStringLiteral("Reference only"));
    qmlRegisterUncreatableType<Gimbal>("Korvane.Vehicle", 1, 0, "Gimbal", QStringLiteral("Reference only"));
}
