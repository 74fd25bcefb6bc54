// The operator's, the fly view's and the joystick's operations of a MAVLink camera, its getters and
// its shared photo and thermal choices.

#include "VehicleCameraControl.h"

#include "CameraVehicle.h"
#include "CameraVideo.h"
#include "Fact.h"
#include "KVXAppServices.h"
#include "KVXCameraManager.h"
#include "KVXLoggingCategory.h"
#include "KVXVideoStreamInfo.h"
#include "QmlObjectListModel.h"
#include "mavlink_enums.h"
#include "msgs/camera_tracking_image_status.h"

#include <QtCore/QSettings>

#include <algorithm>
#include <cmath>

KVX_DECLARE_LOGGING_CATEGORY(CameraControlLog)

namespace {

} // namespace

QString VehicleCameraControl::firmwareVersion()
{
    // The bits are split from the top down into 8, 8 and 16, so 0x01020003 reads "1.2.3".
    return QString::asprintf(
        "%d.%d.%d", int(_firmwareVersion >> 24), int((_firmwareVersion >> 16) & 0xff), int(_firmwareVersion & 0xffff));
}

QString VehicleCameraControl::storageFreeStr()
{
    return KVXAppServices::localizedMegabyteSize(_storageFree);
}

QString VehicleCameraControl::batteryRemainingStr()
{
    // A negative value stands for no reading and gives an empty string. It has to be caught before
    // the cast, since quint64 would turn -1 into a huge number.
    return _batteryRemaining < 0 ? QString()
                                 : KVXAppServices::localizedNumber(quint64(_batteryRemaining)) + QStringLiteral(" %");
}

bool VehicleCameraControl::autoStream()
{
    return hasVideoStream() && _streams->count() > 0;
}

KVXVideoStreamInfo* VehicleCameraControl::currentStreamInstance()
{
    // The index picks a label and the stream is then looked up by that name, so the order of
    // _streams does not matter. With no labels, 0 < 0 fails and the result is null, which the
    // stream methods below check for.
    return _currentStream < _streamLabels.count() ? _findStreamByName(_streamLabels.at(_currentStream)) : nullptr;
}

KVXVideoStreamInfo* VehicleCameraControl::thermalStreamInstance()
{
    // List order decides: the first thermal stream is returned, and null if there is none.
    for (int i = 0; i < _streams->count(); i++) {
        auto* const stream = qobject_cast<KVXVideoStreamInfo*>(_streams->get(i));
        if (stream && stream->isThermal()) {
            return stream;
        }
    }
    return nullptr;
}

Fact* VehicleCameraControl::_activeFact(const QString& name)
{
    // Null until the parameters are complete, and also while an exclusion keeps the setting off
    // the active list that _updateActiveList builds.
    return _paramComplete && _activeSettings.contains(name) ? getFact(name) : nullptr;
}

Fact* VehicleCameraControl::mode()
{
    const QString name = QStringLiteral("CAM_MODE");
    // Looked up by existence and not through the active list, so an exclusion does not hide it. A
    // null result makes _setCameraModeByFact fall back to the MAVLink command.
    return _paramComplete && factExists(name) ? getFact(name) : nullptr;
}

// --- Mode ---

void VehicleCameraControl::_setCameraModeByFact(int value, CameraMode mode)
{
    if (_resetting || !hasModes()) {
        return;
    }
    // The mode goes out by one of two routes: as a write to the CAM_MODE fact if there is one,
    // otherwise as a command. Both routes return early if the mode is already set, so nothing is
    // sent twice.
    if (Fact* const modeFact = this->mode()) {
        if (_cameraMode == mode) {
            return;
        }
        modeFact->setRawValue(value);
    } else {
        if (_cameraMode == mode) {
            return;
        }
        // Stored ahead of _applyCameraMode, which runs below without waiting for the camera's
        // answer to the command.
        _modeBeforeRequest = _cameraMode;
        _sendCommand(MAV_CMD_SET_CAMERA_MODE, true, 0, float(value));
    }
    _applyCameraMode(mode);
}

void VehicleCameraControl::setCameraModeVideo()
{
    // 1 serves both routes: it is the raw value written to CAM_MODE and the video mode of
    // MAV_CMD_SET_CAMERA_MODE. Photo is 0 in the same way.
    _setCameraModeByFact(1, CAM_MODE_VIDEO);
}

void VehicleCameraControl::setCameraModePhoto()
{
    _setCameraModeByFact(0, CAM_MODE_PHOTO);
}

void VehicleCameraControl::toggleCameraMode()
{
    if (_resetting) {
        return;
    }
    // Survey counts as a photo mode here, so it toggles to video. Any mode other than these three
    // is left as it is.
    if (_cameraMode == CAM_MODE_PHOTO || _cameraMode == CAM_MODE_SURVEY) {
        setCameraModeVideo();
    } else if (_cameraMode == CAM_MODE_VIDEO) {
        setCameraModePhoto();
    }
}

void VehicleCameraControl::setCameraMode(CameraMode mode)
{
    if (_resetting) {
        return;
    }
    // Only video and photo can be requested; another value, such as CAM_MODE_SURVEY, is ignored.
    if (mode == CAM_MODE_VIDEO) {
        setCameraModeVideo();
    } else if (mode == CAM_MODE_PHOTO) {
        setCameraModePhoto();
    }
}

// --- Photo and video ---

bool VehicleCameraControl::takePhoto()
{
    if (!capturesPhotos()) {
        qCWarning(CameraControlLog) << "Camera does not handle image capture";
        return false;
    }
    if (_cameraMode == CAM_MODE_VIDEO && !photosInVideoMode()) {
        qCWarning(CameraControlLog) << "Camera does not handle image capture while in video mode";
        return false;
    }
    // Only an idle camera may start. A running interval series therefore has to be ended with
    // stopTakePhoto before the next photo.
    if (_photoCaptureStatus != PHOTO_CAPTURE_IDLE) {
        qCWarning(CameraControlLog) << "Camera not idle";
        return false;
    }
    if (_resetting) {
        return false;
    }
    // The values after the leading 0 are interval and count. A single photo sends 0 and 1, while a
    // series with a lapse of 2 and a count of 5 sends 2 and 5.
    const bool single = _photoCaptureMode == PHOTO_CAPTURE_SINGLE;
    _sendCommand(MAV_CMD_IMAGE_START_CAPTURE, false, 0, single ? 0.0f : float(_photoLapse),
        single ? 1.0f : float(_photoLapseCount));
    // Set without waiting for the camera's answer, so that a second call right after this one
    // fails the idle check above.
    _updatePhotoCaptureStatus(PHOTO_CAPTURE_IN_PROGRESS);
    _captureInfoRetries = 0;
    // The vehicle may have no video. The photo has been requested from the camera by then, so the
    // result is true either way.
    if (CameraVideo* const video = _vehicle.video()) {
        video->grabImage(QString());
    }
    return true;
}

bool VehicleCameraControl::stopTakePhoto()
{
    // Only an interval series can be stopped. takePhoto sets PHOTO_CAPTURE_IN_PROGRESS for a
    // series too, so a stop takes effect only once the status has moved on to one of the interval
    // states.
    if (_resetting || !capturesPhotos()
        || (_photoCaptureStatus != PHOTO_CAPTURE_INTERVAL_IDLE
            && _photoCaptureStatus != PHOTO_CAPTURE_INTERVAL_IN_PROGRESS)) {
        return false;
    }
    _sendCommand(MAV_CMD_IMAGE_STOP_CAPTURE, false);
    _updatePhotoCaptureStatus(PHOTO_CAPTURE_IDLE);
    _captureInfoRetries = 0;
    return true;
}

// True means that the command was sent, not that the camera records. Until the status turns to
// running, toggleVideoRecording keeps choosing start.
bool VehicleCameraControl::startVideoRecording()
{
    if (_resetting || !capturesVideo() || (_cameraMode == CAM_MODE_PHOTO && !videoInPhotoMode())
        || _videoCaptureStatus == VIDEO_CAPTURE_STATUS_RUNNING) {
        return false;
    }
    // The status follows the camera's acceptance.
    _sendCommand(MAV_CMD_VIDEO_START_CAPTURE, false);
    return true;
}

bool VehicleCameraControl::stopVideoRecording()
{
    if (_resetting || _videoCaptureStatus != VIDEO_CAPTURE_STATUS_RUNNING) {
        return false;
    }
    // The status is left alone here as well, so a repeated call sends the command again until the
    // status changes.
    _sendCommand(MAV_CMD_VIDEO_STOP_CAPTURE, false);
    return true;
}

bool VehicleCameraControl::toggleVideoRecording()
{
    if (_resetting) {
        return false;
    }
    return _videoCaptureStatus == VIDEO_CAPTURE_STATUS_RUNNING ? stopVideoRecording() : startVideoRecording();
}

void VehicleCameraControl::resetSettings()
{
    if (_resetting) {
        return;
    }
    // From here on the mode, photo, video and format operations and setPhotoCaptureMode do
    // nothing. Zoom, focus, stream and tracking calls do not look at this flag.
    _resetting = true;
    _setResetState(RESET_SENT);
    _sendCommand(MAV_CMD_RESET_CAMERA_SETTINGS, true, 1);
}

void VehicleCameraControl::formatCard(int id)
{
    if (_resetting) {
        return;
    }
    // The first value selects the storage and the 1 asks for the format itself.
    _sendCommand(MAV_CMD_STORAGE_FORMAT, true, float(id), 1);
}

// --- Zoom and focus ---

void VehicleCameraControl::stepZoom(int direction)
{
    if (hasZoom()) {
        _sendCommand(MAV_CMD_SET_CAMERA_ZOOM, false, float(ZOOM_TYPE_STEP), float(direction));
    }
}

void VehicleCameraControl::startZoom(int direction)
{
    if (hasZoom()) {
        // The movement goes on until stopZoom sends the same zoom type with a rate of 0; stepZoom,
        // in contrast, needs no stop.
        _sendCommand(MAV_CMD_SET_CAMERA_ZOOM, false, float(ZOOM_TYPE_CONTINUOUS), float(direction));
    }
}

void VehicleCameraControl::stopZoom()
{
    if (hasZoom()) {
        _sendCommand(MAV_CMD_SET_CAMERA_ZOOM, false, float(ZOOM_TYPE_CONTINUOUS), 0);
    }
}

void VehicleCameraControl::setZoomLevel(double level)
{
    // The property follows the camera's CAMERA_SETTINGS.
    if (hasZoom()) {
        // The level is a percentage of the zoom range, so 130 is sent as 100 and -5 as 0.
        _sendCommand(MAV_CMD_SET_CAMERA_ZOOM, false, float(ZOOM_TYPE_RANGE), float(std::clamp(level, 0.0, 100.0)));
    }
}

void VehicleCameraControl::setFocusLevel(double level)
{
    if (hasFocus()) {
        _sendCommand(MAV_CMD_SET_CAMERA_FOCUS, false, float(FOCUS_TYPE_RANGE), float(std::clamp(level, 0.0, 100.0)));
    }
}

// --- Streams ---

void VehicleCameraControl::stopStream()
{
    if (KVXVideoStreamInfo* const stream = currentStreamInstance()) {
        _sendCommand(MAV_CMD_VIDEO_STOP_STREAMING, false, float(stream->streamID()));
    }
}

void VehicleCameraControl::resumeStream()
{
    if (KVXVideoStreamInfo* const stream = currentStreamInstance()) {
        _sendCommand(MAV_CMD_VIDEO_START_STREAMING, false, float(stream->streamID()));
    }
}

void VehicleCameraControl::setCurrentStream(int stream)
{
    // Choosing the current stream again does not restart it, and an index without a label is
    // refused, which keeps the lookup in currentStreamInstance within the list.
    if (stream == _currentStream || stream < 0 || stream >= _streamLabels.count()) {
        return;
    }
    // The old stream must be fetched and stopped before the index changes, because
    // currentStreamInstance reads _currentStream.
    if (KVXVideoStreamInfo* const old = currentStreamInstance()) {
        _sendCommand(MAV_CMD_VIDEO_STOP_STREAMING, false, float(old->streamID()));
    }
    _currentStream = stream;
    if (KVXVideoStreamInfo* const current = currentStreamInstance()) {
        _sendCommand(MAV_CMD_VIDEO_START_STREAMING, false, float(current->streamID()));
        _requestStreamStatus(uint8_t(current->streamID()));
    }
    // Announced after the index has changed, so a listener that asks for currentStreamInstance
    // gets the new stream.
    emit currentStreamChanged();
    _emitManagerStreamChanged();
}

// --- Tracking ---

void VehicleCameraControl::startTracking(QPointF point, double radius)
{
    if (point == _trackingPoint && radius == _trackingRadius) {
        return;
    }
    _trackingPoint = point;
    _trackingRadius = radius;
    _sendCommand(MAV_CMD_CAMERA_TRACK_POINT, true, float(point.x()), float(point.y()), float(radius));
}

void VehicleCameraControl::startTracking(QRectF rec)
{
    if (rec.topLeft() == _trackingRect.topLeft() && rec.size() == _trackingRect.size()) {
        return;
    }
    _trackingRect = rec;
    // The command takes two corners instead of a corner and a size: a rectangle at (0.25, 0.25),
    // 0.5 wide and 0.25 high, is sent as 0.25, 0.25, 0.75, 0.5.
    _sendCommand(MAV_CMD_CAMERA_TRACK_RECTANGLE, true, float(rec.left()), float(rec.top()),
        float(rec.left() + rec.width()), float(rec.top() + rec.height()));
}

void VehicleCameraControl::stopTracking()
{
    _sendCommand(MAV_CMD_CAMERA_STOP_TRACKING, true);
    // An interval of -1 turns the message off, so the camera no longer reports the tracked image
    // area. The last reported rectangle is cleared below, as it would otherwise stay on display.
    _sendCommand(MAV_CMD_SET_MESSAGE_INTERVAL, true, MAVLINK_MSG_ID_CAMERA_TRACKING_IMAGE_STATUS, -1);
    _trackingImageRect = QRectF();
}

void VehicleCameraControl::setTrackingEnabled(bool set)
{
    // Only the enabled bit changes and the other status bits are kept. Nothing is sent to the
    // camera; that is left to startTracking and stopTracking.
    _trackingStatus
        = TrackingStatus(set ? (_trackingStatus | TRACKING_ENABLED) : (_trackingStatus & ~TRACKING_ENABLED));
    emit trackingEnabledChanged();
}

// --- The shared choices ---

void VehicleCameraControl::setThermalMode(ThermalViewMode mode)
{
    _writeSetting(thermalModeKey, int(mode));
    _thermalMode = mode;
    emit thermalModeChanged();
}

void VehicleCameraControl::setThermalOpacity(double opacity)
{
    const double value = std::clamp(opacity, 0.0, 100.0);
    // Compared with the last accepted value, so small steps add up: from 50, a change to 50.05 is
    // dropped, but a following 50.2 is taken.
    if (std::fabs(value - _thermalOpacity) > 0.1) {
        _thermalOpacity = value;
        _writeSetting(thermalOpacityKey, value);
        emit thermalOpacityChanged();
    }
}

void VehicleCameraControl::setPhotoCaptureMode(PhotoCaptureMode mode)
{
    // The choice is held fixed during a settings reset, unlike the lapse and its count below.
    if (_resetting) {
        return;
    }
    _photoCaptureMode = mode;
    _writeSetting(photoCaptureModeKey, int(mode));
    emit photoCaptureModeChanged();
}

void VehicleCameraControl::setPhotoLapse(double interval)
{
    // Used by the next takePhoto; a series that is already running keeps the interval it was
    // started with.
    _photoLapse = interval;
    _writeSetting(photoLapseKey, interval);
    emit photoLapseChanged();
}

void VehicleCameraControl::setPhotoLapseCount(int count)
{
    _photoLapseCount = count;
    _writeSetting(photoLapseCountKey, count);
    emit photoLapseCountChanged();
}
