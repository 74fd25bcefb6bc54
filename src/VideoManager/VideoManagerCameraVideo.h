#pragma once

// CameraVideo over the video manager: what a vehicle's cameras use of the live video (recording,
// image grabs). Each vehicle but the offline-editing one owns one as the vehicle service
// "CameraVideo" (registerVehicleService, called by the boot); the vehicle's camera adapter finds
// it there. Holds the video manager weakly: once it is gone there is no video.
//
// Threading: GUI thread only.

#include "CameraVideo.h"

#include <QtCore/QPointer>

class MultiVehicleManager;
class VideoManager;

class VideoManagerCameraVideo : public CameraVideo
{
    Q_OBJECT

public:
    explicit VideoManagerCameraVideo(VideoManager* videoManager, QObject* parent = nullptr);

    // Makes every vehicle of the manager own one over the video manager from now on.
    static void registerVehicleService(MultiVehicleManager& manager, VideoManager* videoManager);

    bool hasVideo() const override;
    bool recording() const override;
    void startRecording(const QString& file) override;
    void stopRecording() override;
    void grabImage(const QString& file) override;

private:
    QPointer<VideoManager> _videoManager;
};
