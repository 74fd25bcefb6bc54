/*
 * Forwards recording and still-image requests to the shared video manager and relays its change
 * signals as this object's own. The registered factory builds one adapter per vehicle. Each call
 * checks the weak pointer first, so once the manager is gone the queries answer false and the
 * commands do nothing.
 */
#include "VideoManagerCameraVideo.h"

#include "MultiVehicleManager.h"
#include "Vehicle.h"
#include "VideoManager.h"

VideoManagerCameraVideo::VideoManagerCameraVideo(VideoManager* videoManager, QObject* parent)
    : CameraVideo(parent)
    , _videoManager(videoManager)
{
    if (videoManager) {
        connect(videoManager, &VideoManager::hasVideoChanged, this, &CameraVideo::hasVideoChanged);
        connect(videoManager, &VideoManager::recordingChanged, this, &CameraVideo::recordingChanged);
    }
}

void VideoManagerCameraVideo::registerVehicleService(MultiVehicleManager& manager, VideoManager* videoManager)
{
    // The factory is kept and run later, so it captures a weak pointer: a vehicle added after the
    // video manager is destroyed gets an adapter built on null, which the constructor accepts.
    QPointer<VideoManager> video(videoManager);
    manager.registerVehicleService<CameraVideo>([video](Vehicle& vehicle) -> QObject* {
        return vehicle.isOfflineEditingVehicle() ? nullptr : new VideoManagerCameraVideo(video);
    });
}

bool VideoManagerCameraVideo::hasVideo() const
{
    return _videoManager && _videoManager->hasVideo();
}

bool VideoManagerCameraVideo::recording() const
{
    return _videoManager && _videoManager->recording();
}

void VideoManagerCameraVideo::startRecording(const QString& file)
{
    if (_videoManager) {
        _videoManager->startRecording(file);
    }
}

void VideoManagerCameraVideo::stopRecording()
{
    if (_videoManager) {
        _videoManager->stopRecording();
    }
}

void VideoManagerCameraVideo::grabImage(const QString& file)
{
    // A still of the live video: without pictures arriving there is nothing to grab, and the view's
    // grab would save an empty picture beside the camera's own photo.
    if (_videoManager && _videoManager->decoding()) {
        _videoManager->grabImage(file);
    }
}
