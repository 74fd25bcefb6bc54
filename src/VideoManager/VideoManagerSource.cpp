// Which URI each receiver plays: the active vehicle's camera stream when it announces one, else for
// the main video the source the operator chose in the video settings; and the local (UVC) camera,
// which the views show through Qt Multimedia instead of a receiver.

#include "VideoManager.h"

#include "Fact.h"
#include "KVXAppServices.h"
#include "KVXCameraManager.h"
#include "KVXLoggingCategory.h"
#include "KVXVideoStreamInfo.h"
#include "Vehicle.h"
#include "VideoSettings.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QtGlobal>
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
#include <QtCore/QPermissions>
#endif

KVX_DECLARE_LOGGING_CATEGORY(VideoManagerLog)

namespace {

// MAVLink VIDEO_STREAM_TYPE.
enum StreamType { StreamRtsp = 0, StreamRtpUdp = 1, StreamTcpMpeg = 2, StreamMpegTsH264 = 3 };

// The names isStreamSource counts, in the order of the settings' source table.
const QStringList& streamSourceNames()
{
    static const QStringList names
        = { VideoSettings::udp264VideoSource, VideoSettings::udp265VideoSource, VideoSettings::mpegtsVideoSource,
              VideoSettings::rtspVideoSource, VideoSettings::tcpVideoSource, VideoSettings::solo3drVideoSource,
              VideoSettings::parrotDiscoveryVideoSource, VideoSettings::yuneecMantisGVideoSource,
              VideoSettings::herelinkAirUnitVideoSource, VideoSettings::herelinkHotspotVideoSource };
    return names;
}

// A camera announces only the port for UDP streams; anything else there is no stream we can open.
bool isPort(const QString& text)
{
    // toUInt fails on text that is not wholly a number, so a full URL is refused, as are "0" and
    // "65536".
    bool ok = false;
    const uint port = text.toUInt(&ok);
    return ok && port > 0 && port <= 65535;
}

struct AutoStreamUri {
    QString uri; // empty: the stream record cannot be played
    QString source; // the "videoSource" the stream stands for; empty for none
};

// Translates a camera's stream record into a URI and the matching settings source. A UDP port of
// "5600" becomes a listening URI on port 5600, while "70000" fails isPort and yields an empty URI,
// which makes _updateAutoStream keep what is playing.
AutoStreamUri autoStreamUri(const KVXVideoStreamInfo& stream, bool thermal)
{
    const QString text = stream.uri();
    const QString wildcard = QStringLiteral("udp://0.0.0.0:%1");
    switch (stream.type()) {
    case StreamRtsp:
        return { text, VideoSettings::rtspVideoSource };
    case StreamRtpUdp:
        if (!thermal && text.contains(QLatin1String("udp://"))) {
            return { text, VideoSettings::udp264VideoSource };
        }
        return { isPort(text) ? wildcard.arg(text.toUInt()) : QString(), VideoSettings::udp264VideoSource };
    case StreamTcpMpeg:
        return { text, VideoSettings::tcpVideoSource };
    case StreamMpegTsH264:
        return { isPort(text) ? QStringLiteral("mpegts://0.0.0.0:%1").arg(text.toUInt()) : QString(),
            VideoSettings::mpegtsVideoSource };
    default:
        return {};
    }
}

} // namespace

void VideoManager::setVideoInputsProvider(std::function<QStringList()> provider)
{
    // Reads the list at once, so the queries below work from the new provider straight away, but
    // emits nothing. An empty provider counts as no local cameras.
    _videoInputs = std::move(provider);
    _videoInputList = _videoInputs ? _videoInputs() : QStringList();
}

// Reacts to cameras being plugged in or removed. It compares against the cached list, so a
// notification that leaves the list the same, order included, has no effect.
void VideoManager::_videoInputsChanged()
{
    const QStringList before = _videoInputList;
    _videoInputList = _videoInputs ? _videoInputs() : QStringList();
    if (_videoInputList == before || !_videoSettings || isStreamSource()) {
        return;
    }
    // Here known is also true for the disabled and no-video sources, so only a source name outside
    // the table, which stands for a local camera, leads to a refresh.
    bool known = false;
    (void)_settingsUri(known);
    // Only a chosen local camera is touched: a stream that plays is not restarted for a webcam.
    if (!known) {
        _videoSourceChanged();
    }
}

void VideoManager::_videoSourceChanged()
{
    // Refreshed first because _updateUVC, hasVideo and isUvc, all used below, judge the source by
    // this cached list.
    _videoInputList = _videoInputs ? _videoInputs() : QStringList();
    for (unsigned i = 0; i < receiverCount; ++i) {
        _updateSettings(i);
    }
    // Emitted after both records are updated, so a slot that reads these properties gets the new
    // state. This happens even before initialisation; only the receivers are left alone until
    // then.
    emit hasVideoChanged();
    emit isStreamSourceChanged();
    emit isUvcChanged();
    emit isAutoStreamChanged();
    if (!_initialized) {
        return;
    }
    if (hasVideo()) {
        _restartAllVideos();
    } else {
        for (VideoReceiverData& record : _records) {
            record.held = true;
            _stopReceiver(record.index);
        }
    }
}

// Brings one receiver's record in line with the settings and the active vehicle, and returns
// whether something changed. It starts or stops no receiver itself. A current camera stream takes
// precedence over the chosen source.
bool VideoManager::_updateSettings(unsigned index)
{
    if (!_videoSettings) {
        return false;
    }
    if (index >= receiverCount) {
        qCWarning(VideoManagerLog) << "Video receiver index out of range:" << index;
        return false;
    }
    VideoReceiverData& record = _records[index];
    bool changed = false;
    const bool lowLatency = _videoSettings->lowLatencyMode()->rawValue().toBool();
    if (lowLatency != record.lowLatencyStreaming) {
        record.lowLatencyStreaming = lowLatency;
        changed = true;
    }
    // Must precede the isUvc test below, which reads the ID set here. The |= form also runs the
    // call when changed is already true.
    changed |= _updateUVC();
    KVXCameraManager* const cameras = _activeVehicle ? _activeVehicle->cameraManager() : nullptr;
    if (cameras && cameras->currentStreamInstance()) {
        // The call stands on the left of || so that it runs even when changed is already true;
        // swapped, a low-latency change would skip the URI update.
        return _updateAutoStream(index) || changed;
    }
    // The settings describe a source for the main video only, so without a camera stream receiver
    // 1 keeps the URI it has.
    if (index != 0) {
        return changed;
    }
    bool known = false;
    const QString uri = _settingsUri(known);
    changed |= _updateVideoUri(0, uri);
    if (!known && !isUvc()) {
        qCCritical(VideoManagerLog).noquote()
            << QStringLiteral("Video source URI \"%1\" is not supported. Please add support!")
                   .arg(_videoSettings->videoSource()->rawValue().toString());
    }
    return changed;
}

// Maps the chosen source to a URI. Since an empty result can mean either no video or a local
// camera, known tells them apart: true for every source in the table, including the disabled ones,
// and false otherwise. It dereferences _videoSettings unchecked, so callers test it first.
QString VideoManager::_settingsUri(bool& known) const
{
    known = true;
    const QString source = _videoSettings->videoSource()->rawValue().toString();
    const QString port = QString::number(_videoSettings->udpPort()->rawValue().toUInt());
    if (source == VideoSettings::udp264VideoSource) {
        return QStringLiteral("udp://0.0.0.0:%1").arg(port);
    }
    if (source == VideoSettings::udp265VideoSource) {
        return QStringLiteral("udp265://0.0.0.0:%1").arg(port);
    }
    if (source == VideoSettings::mpegtsVideoSource) {
        return QStringLiteral("mpegts://0.0.0.0:%1").arg(port);
    }
    if (source == VideoSettings::rtspVideoSource) {
        return _videoSettings->rtspUrl()->rawValue().toString();
    }
    if (source == VideoSettings::tcpVideoSource) {
        return QStringLiteral("tcp://%1").arg(_videoSettings->tcpUrl()->rawValue().toString());
    }
    if (source == VideoSettings::solo3drVideoSource) {
        return QStringLiteral("udp://0.0.0.0:5600");
    }
    if (source == VideoSettings::parrotDiscoveryVideoSource) {
        return QStringLiteral("udp://0.0.0.0:8888");
    }
    // The vendors' fixed addresses on their own networks.
    if (source == VideoSettings::yuneecMantisGVideoSource) {
        return QStringLiteral("rtsp://192.168.42.1:554/live");
    }
    if (source == VideoSettings::herelinkAirUnitVideoSource) {
        return QStringLiteral("rtsp://192.168.0.10:8554/H264Video");
    }
    if (source == VideoSettings::herelinkHotspotVideoSource) {
        return QStringLiteral("rtsp://192.168.43.1:8554/fpv_stream");
    }
    known = source == VideoSettings::disabledVideoSource || source == VideoSettings::noVideoSource;
    return QString();
}

bool VideoManager::_updateAutoStream(unsigned index)
{
    KVXCameraManager* const cameras = _activeVehicle ? _activeVehicle->cameraManager() : nullptr;
    if (!cameras || !cameras->currentStreamInstance() || index >= receiverCount) {
        return false;
    }
    // Receiver 0 follows the camera's current stream and receiver 1 its thermal stream. A camera
    // without a thermal stream leaves record 1 untouched.
    KVXVideoStreamInfo* const stream = index == 0 ? cameras->currentStreamInstance() : cameras->thermalStreamInstance();
    if (!stream) {
        return false;
    }
    const AutoStreamUri chosen = autoStreamUri(*stream, index == 1);
    if (chosen.uri.isEmpty()) {
        qCWarning(VideoManagerLog) << "Camera stream" << stream->streamID() << "of type" << stream->type() << "with URI"
                                   << stream->uri() << "cannot be played; video source unchanged";
        return false;
    }
    // The URI has to be stored before the setting is written: the nested _videoSourceChanged then
    // gets false from this call and does not write the setting again, which ends the recursion.
    const bool changed = _updateVideoUri(index, chosen.uri);
    if (changed && index == 0 && _videoSettings && !chosen.source.isEmpty()) {
        // Raises _videoSourceChanged again, which then finds the URI unchanged.
        _videoSettings->videoSource()->setRawValue(chosen.source);
    }
    return changed;
}

bool VideoManager::_updateVideoUri(unsigned index, const QString& uri)
{
    if (index >= receiverCount) {
        qCWarning(VideoManagerLog) << "Video receiver index out of range:" << index;
        return false;
    }
    if (_records[index].uri == uri) {
        return false;
    }
    _records[index].uri = uri;
    return true;
}

// Keeps the ID of the local camera in step with the settings. A stream source, or no video at all,
// clears it; otherwise the source is taken as the ID when it matches a listed camera description.
// Returns true only if the ID changed.
bool VideoManager::_updateUVC()
{
    const QString previous = _uvcVideoSourceID;
    if (!hasVideo() || isStreamSource()) {
        _uvcVideoSourceID.clear();
    } else if (_videoSettings) {
        const QString source = _videoSettings->videoSource()->rawValue().toString();
        if (_videoInputDescriptions().contains(source)) {
            _uvcVideoSourceID = source;
        }
    }
    if (_uvcVideoSourceID == previous) {
        return false;
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    QCameraPermission permission;
    // The system is asked only while the user has not yet decided. The answer arrives later
    // through the callback, so the signals below go out without waiting for it, and a grant asks
    // for a restart. Passing this as context drops the callback if the manager is destroyed first.
    if (qApp->checkPermission(permission) == Qt::PermissionStatus::Undetermined) {
        qApp->requestPermission(permission, this, [](const QPermission& answer) {
            if (answer.status() == Qt::PermissionStatus::Granted) {
                KVXAppServices::showRebootAppMessage(tr("Restart application for changes to take effect."));
            }
        });
    }
#endif
    // Before Qt 6.5 there is no permission to ask: the camera counts as granted.
    emit uvcVideoSourceIDChanged();
    emit isUvcChanged();
    return true;
}

QStringList VideoManager::_videoInputDescriptions() const
{
    return _videoInputList;
}

// Names the chosen local camera when it is not plugged in, and is empty in every other case.
QString VideoManager::missingLocalCamera() const
{
    if (!_videoSettings || isStreamSource()) {
        return QString();
    }
    bool known = false;
    (void)_settingsUri(known);
    // The whole || chain is the condition of the ?: operator. A source "Webcam" gives "Webcam"
    // while it is absent from the list and an empty string once it is present.
    const QString source = _videoSettings->videoSource()->rawValue().toString();
    // Any name the source table does not know is a local camera's description.
    return known || source.isEmpty() || _videoInputList.contains(source) ? QString() : source;
}

bool VideoManager::uvcEnabled() const
{
    return !_videoInputDescriptions().isEmpty();
}

bool VideoManager::hasVideo() const
{
    // A camera's own stream counts as video whatever source is chosen, and even without settings.
    if (autoStreamConfigured()) {
        return true;
    }
    if (!_videoSettings) {
        return false;
    }
    // The settings' own test asks the operating system for local cameras; the list in use here may
    // be another (tests inject theirs).
    return _videoSettings->streamConfigured()
        || _videoInputDescriptions().contains(_videoSettings->videoSource()->rawValue().toString());
}

bool VideoManager::isStreamSource() const
{
    return autoStreamConfigured()
        || (_videoSettings && streamSourceNames().contains(_videoSettings->videoSource()->rawValue().toString()));
}

bool VideoManager::isUvc() const
{
    // uvcEnabled says only that some camera is attached. With a webcam plugged in but an RTSP
    // source chosen, _updateUVC has cleared the ID, so this is false.
    return uvcEnabled() && hasVideo() && !_uvcVideoSourceID.isEmpty();
}
