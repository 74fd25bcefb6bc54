#include "VideoManager.h"

#include "Fact.h"
#include "GStreamer.h"
#include "KVXLoggingCategory.h"
#include "KVXProcessWide.h"
#include "SettingsManager.h"
#include "VideoSettings.h"

#include <QtQml/QQmlEngine>

KVX_LOGGING_CATEGORY(VideoManagerLog, "kvx.videomanager.videomanager")

namespace {

// The video source values the manager treats as network streams.
const QStringList streamSources = {
    QStringLiteral("UDP h.264 Video Stream"),
    QStringLiteral("UDP h.265 Video Stream"),
    QStringLiteral("RTSP Video Stream"),
    QStringLiteral("TCP-MPEG2 Video Stream"),
    QStringLiteral("MPEG-TS (h.264) Video Stream"),
    QStringLiteral("3DR Solo (requires restart)"),
    QStringLiteral("Parrot Discovery"),
    QStringLiteral("Yuneec Mantis G"),
    QStringLiteral("Herelink AirUnit"),
    QStringLiteral("Herelink Hotspot"),
};

Fact* videoSourceFact()
{
    SettingsManager* settingsManager = SettingsManager::instance();
    return settingsManager && settingsManager->videoSettings() ? settingsManager->videoSettings()->videoSource()
                                                               : nullptr;
}

} // namespace

VideoManager::VideoManager()
{
    GStreamer::initialize();
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    if (Fact* source = videoSourceFact()) {
        connect(source, &Fact::rawValueChanged, this, &VideoManager::isStreamSourceChanged);
    }
}

VideoManager* VideoManager::instance()
{
    return KVXProcessWide<VideoManager>::instance();
}

void VideoManager::startUp()
{
    _started = true;
    qCDebug(VideoManagerLog) << "started; receivers come with the video views";
}

void VideoManager::shutDown()
{
    _started = false;
}

bool VideoManager::isStreamSource() const
{
    const Fact* source = videoSourceFact();
    return autoStreamConfigured() || (source && streamSources.contains(source->rawValue().toString()));
}

void registerVideoQmlTypes()
{
    qmlRegisterUncreatableType<VideoManager>(
        "Korvane.VideoManager", 1, 0, "VideoManager", QStringLiteral("Reference only"));
}

void registerCameraQmlTypes()
{
    // MavlinkCameraControl, KVXCameraManager and KVXVideoStreamInfo join here with the cameras.
}
