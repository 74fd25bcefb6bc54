/*
 * Imitates a camera on top of the vehicle's simple trigger and its live video. Capabilities and
 * recording status are read from the vehicle's objects whenever they are asked for, while mode and
 * photo status are kept here. A photo runs on two independent paths: a timer returns the status to
 * idle, and the vehicle's command result decides between photoTaken and captureRefused. Recording
 * is handed to the video object, with two local timers supplying the elapsed time.
 */
#include "SimulatedCameraControl.h"

#include "CameraVehicle.h"
#include "CameraVideo.h"
#include "Fact.h"
#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "mavlink_enums.h"

#include <QtCore/QMetaEnum>
#include <QtQml/QQmlEngine>

#include <cmath>

// The category is defined in MavlinkCameraControl.cpp, so both sources log under one switch.
KVX_DECLARE_LOGGING_CATEGORY(CameraControlLog)

namespace {

constexpr int recordTimeIntervalMs = 1000;

} // namespace

SimulatedCameraControl::SimulatedCameraControl(CameraVehicle& vehicle, QObject* parent)
    : MavlinkCameraControl(parent)
    , _vehicle(vehicle)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    // A vehicle may have no video object. Its signals are forwarded directly because the getters
    // compute their answers afresh; infoChanged makes QML read capturesVideo, hasVideoStream and
    // hasModes again.
    if (CameraVideo* const video = _vehicle.video()) {
        connect(video, &CameraVideo::recordingChanged, this, &MavlinkCameraControl::videoCaptureStatusChanged);
        connect(video, &CameraVideo::hasVideoChanged, this, &MavlinkCameraControl::infoChanged);
    }
    if (Fact* const setting = _vehicle.showSimpleCameraControl()) {
        connect(setting, &Fact::rawValueChanged, this, &MavlinkCameraControl::infoChanged);
    }
    // The trigger's answer tells the panel whether the photo was taken.
    connect(&_vehicle, &CameraVehicle::commandResult, this, &SimulatedCameraControl::_onCommandResult);
    _recordTimeUpdateTimer.setInterval(recordTimeIntervalMs);
    // The tick only tells readers to ask again. The time itself comes from the elapsed timer, so
    // late ticks do not add up to an error.
    connect(&_recordTimeUpdateTimer, &QTimer::timeout, this, &MavlinkCameraControl::recordTimeChanged);
}

QString SimulatedCameraControl::modelName()
{
    return QStringLiteral("Simulated Camera");
}

QString SimulatedCameraControl::vendor()
{
    return QStringLiteral("Korvane");
}

QString SimulatedCameraControl::firmwareVersion()
{
    return QStringLiteral("1.0");
}

double SimulatedCameraControl::focalLength()
{
    // NaN marks the length as unknown. It compares unequal even to itself, so test for it with
    // std::isnan.
    return std::nan("");
}

QSizeF SimulatedCameraControl::sensorSize()
{
    return QSizeF(std::nan(""), std::nan(""));
}

bool SimulatedCameraControl::capturesVideo()
{
    CameraVideo* const video = _vehicle.video();
    return video && video->hasVideo();
}

bool SimulatedCameraControl::capturesPhotos()
{
    Fact* const setting = _vehicle.showSimpleCameraControl();
    return setting && setting->rawValue().toBool();
}

MavlinkCameraControl::VideoCaptureStatus SimulatedCameraControl::videoCaptureStatus()
{
    CameraVideo* const video = _vehicle.video();
    // Asks the video object at each call, so a recording started or ended elsewhere shows up too;
    // no video object counts as stopped.
    _videoCaptureStatus = video && video->recording() ? VIDEO_CAPTURE_STATUS_RUNNING : VIDEO_CAPTURE_STATUS_STOPPED;
    return _videoCaptureStatus;
}

quint32 SimulatedCameraControl::recordTime()
{
    // The running update timer marks a recording made through this class. Without it the elapsed
    // timer may never have been started, so its value is not read.
    return _recordTimeUpdateTimer.isActive() ? quint32(_recordTimeElapsedTimer.elapsed()) : 0;
}

void SimulatedCameraControl::setCameraModeVideo()
{
    if (!hasModes()) {
        qCWarning(CameraControlLog) << "setCameraModeVideo: Camera does not support modes";
        return;
    }
    _setCameraMode(CAM_MODE_VIDEO);
}

void SimulatedCameraControl::setCameraModePhoto()
{
    if (!hasModes()) {
        qCWarning(CameraControlLog) << "setCameraModePhoto: Camera does not support modes";
        return;
    }
    _setCameraMode(CAM_MODE_PHOTO);
}

void SimulatedCameraControl::toggleCameraMode()
{
    // Survey counts as a photo mode here. An undefined mode matches neither branch and stays as it
    // is.
    if (_cameraMode == CAM_MODE_PHOTO || _cameraMode == CAM_MODE_SURVEY) {
        setCameraModeVideo();
    } else if (_cameraMode == CAM_MODE_VIDEO) {
        setCameraModePhoto();
    }
}

void SimulatedCameraControl::setCameraMode(CameraMode mode)
{
    if (!hasModes()) {
        qCWarning(CameraControlLog) << "setCameraMode called when camera does not support modes";
        return;
    }
    if (mode != CAM_MODE_PHOTO && mode != CAM_MODE_VIDEO) {
        qCWarning(CameraControlLog) << "setCameraMode invalid mode"
                                    << QMetaEnum::fromType<CameraMode>().valueToKey(mode);
        return;
    }
    _setCameraMode(mode);
}

void SimulatedCameraControl::_setCameraMode(CameraMode mode)
{
    // Emitting only on a real change keeps a two-way QML binding from triggering itself.
    if (_cameraMode != mode) {
        _cameraMode = mode;
        emit cameraModeChanged();
    }
}

void SimulatedCameraControl::setPhotoCaptureMode(PhotoCaptureMode mode)
{
    if (_photoCaptureMode != mode) {
        _photoCaptureMode = mode;
        emit photoCaptureModeChanged();
    }
}

bool SimulatedCameraControl::takePhoto()
{
    if (!capturesPhotos()) {
        qCWarning(CameraControlLog) << "takePhoto: Camera does not handle image capture";
        return false;
    }
    // One photo at a time: the status stays in progress until the single-shot timer below has
    // fired.
    if (_photoCaptureStatus != PHOTO_CAPTURE_IDLE) {
        qCWarning(CameraControlLog) << "Camera not idle";
        return false;
    }
    // Without video there are no modes to pick, and the mode stays undefined: the camera is a photo
    // camera then, and refusing on the mode would leave it unable ever to take a picture.
    if (hasModes() && _cameraMode != CAM_MODE_PHOTO && _cameraMode != CAM_MODE_SURVEY) {
        qCWarning(CameraControlLog).noquote()
            << "takePhoto: Camera not in correct mode:" << cameraModeName(_cameraMode);
        return false;
    }
    if (_photoCaptureMode == PHOTO_CAPTURE_SINGLE) {
        // Set before the trigger goes out, because _onCommandResult() drops an answer that arrives
        // while this is false, even one delivered during the call.
        _triggerPending = true;
        _vehicle.triggerSimpleCamera();
        _photoCaptureStatus = PHOTO_CAPTURE_IN_PROGRESS;
        emit photoCaptureStatusChanged();
        // Passing this as context cancels the callback if the camera is destroyed first. The delay
        // comes from the vehicle's timing and does not wait for the command result.
        QTimer::singleShot(_vehicle.timing().simulatedPhotoMs, this, [this] {
            _photoCaptureStatus = PHOTO_CAPTURE_IDLE;
            emit photoCaptureStatusChanged();
        });
    } else {
        KVXAppServices::showAppMessage(tr("Time lapse capture not supported by this camera"));
    }
    return true;
}

void SimulatedCameraControl::_onCommandResult(int vehicleId, int, int command, int ackResult, int failureCode)
{
    // The signal reports other commands as well, so an answer counts only for this vehicle, for
    // the trigger command and while one is awaited.
    if (!_triggerPending || vehicleId != _vehicle.vehicleId() || command != MAV_CMD_DO_DIGICAM_CONTROL) {
        return;
    }
    if (failureCode == 0 && ackResult == MAV_RESULT_IN_PROGRESS) {
        return; // the final answer follows
    }
    _triggerPending = false;
    // Both values must be good: a non-zero failureCode leads to captureRefused whatever ackResult
    // holds.
    if (failureCode == 0 && ackResult == MAV_RESULT_ACCEPTED) {
        emit photoTaken();
    } else {
        emit captureRefused(false);
    }
}

bool SimulatedCameraControl::startVideoRecording()
{
    if (!capturesVideo()) {
        qCWarning(CameraControlLog) << "startVideoRecording: Camera does not handle video capture";
        return false;
    }
    // Only photo mode is refused. An undefined mode passes, so a camera with video but without
    // photos can record.
    if (_cameraMode == CAM_MODE_PHOTO) {
        qCWarning(CameraControlLog) << "startVideoRecording: Camera does not take video in photo mode";
        return false;
    }
    if (videoCaptureStatus() == VIDEO_CAPTURE_STATUS_RUNNING) {
        qCWarning(CameraControlLog) << "startVideoRecording: Camera already recording";
        return false;
    }
    _recordTimeUpdateTimer.start();
    _recordTimeElapsedTimer.start();
    // No null test is needed: capturesVideo() returned true above, which requires a video object.
    // The timers already run, so a slot that reads recordTime during this call gets a live count.
    _vehicle.video()->startRecording(QString());
    return true;
}

bool SimulatedCameraControl::stopVideoRecording()
{
    if (videoCaptureStatus() != VIDEO_CAPTURE_STATUS_RUNNING) {
        qCWarning(CameraControlLog) << "stopVideoRecording: Camera not recording";
        return false;
    }
    _recordTimeUpdateTimer.stop();
    // The running status checked above implies that the video object exists.
    _vehicle.video()->stopRecording();
    return true;
}

bool SimulatedCameraControl::toggleVideoRecording()
{
    return videoCaptureStatus() == VIDEO_CAPTURE_STATUS_RUNNING ? stopVideoRecording() : startVideoRecording();
}
