/*
 * Fills in the camera interface for a device that has only a trigger and a video picture. Most
 * overrides are fixed answers meaning "not there": null, zero, an empty text or an empty body. The
 * working part is small: capability getters that ask the vehicle, a mode that limits which capture
 * may start, and the photo and recording commands. The trigger's answer comes back through a
 * private slot, which uses a pending flag to recognise it.
 */
#pragma once

// The camera of a vehicle without a MAVLink camera: photos fire the vehicle's simple camera
// trigger, videos record the live video. The camera manager shows it while no MAVLink camera is
// there, so the camera panel and the joystick always have a camera. Photos need the fly-view
// setting "showSimpleCameraControl", video needs live video; modes need both.
//
// Threading: GUI thread only. Owned by its camera manager for the manager's whole life.

#include "MavlinkCameraControl.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>

class CameraVehicle;

// Has to override each pure virtual of the base to be creatable, hence the long run of empty
// bodies; a new operation in the base needs an answer here too.
class SimulatedCameraControl : public MavlinkCameraControl
{
    Q_OBJECT

public:
    // Keeps a reference to the vehicle, which must therefore outlive this object.
    SimulatedCameraControl(CameraVehicle& vehicle, QObject* parent = nullptr);

    void setCameraModeVideo() override;
    void setCameraModePhoto() override;
    void toggleCameraMode() override;
    bool takePhoto() override;
    // There is no running photo series to stop, so the answer is a plain refusal.
    bool stopTakePhoto() override { return false; }
    bool startVideoRecording() override;
    bool stopVideoRecording() override;
    bool toggleVideoRecording() override;
    // Nothing on this camera can be reset, so the inherited reset state stays at RESET_NONE.
    void resetSettings() override { }
    void formatCard(int) override { }
    void stepZoom(int) override { }
    void startZoom(int) override { }
    void stopZoom() override { }
    void stopStream() override { }
    void resumeStream() override { }
    void startTracking(QPointF, double) override { }
    void startTracking(QRectF) override { }
    void stopTracking() override { }

    int version() override { return 0; }
    QString modelName() override;
    QString vendor() override;
    QString firmwareVersion() override;
    double focalLength() override;
    QSizeF sensorSize() override;
    // Zero by zero stands for an unknown resolution; test for it before dividing by either side.
    QSize resolution() override { return QSize(0, 0); }
    bool capturesVideo() override;
    bool capturesPhotos() override;
    // Computed from the two capabilities at each call. With the photo setting on and no live video
    // it is false, and takePhoto() then skips its mode check; once video appears it turns true and
    // the mode counts.
    bool hasModes() override { return capturesPhotos() && capturesVideo(); }
    bool hasZoom() override { return false; }
    bool hasFocus() override { return false; }
    bool hasTracking() override { return false; }
    // Follows live video, although streams() is null: there is a picture to show but no list of
    // MAVLink streams to choose from.
    bool hasVideoStream() override { return capturesVideo(); }
    bool photosInVideoMode() override { return true; }
    // Matches startVideoRecording(), which refuses while the mode is photo.
    bool videoInPhotoMode() override { return false; }
    // In MAVLink 0 addresses all components, so it cannot be confused with the id of one real
    // camera.
    int componentId() override { return 0; }
    bool isBasic() override { return true; }
    VideoCaptureStatus videoCaptureStatus() override;
    PhotoCaptureStatus photoCaptureStatus() override { return _photoCaptureStatus; }
    PhotoCaptureMode photoCaptureMode() override { return _photoCaptureMode; }
    double photoLapse() override { return 1.0; }
    int photoLapseCount() override { return 0; }
    CameraMode cameraMode() override { return _cameraMode; }
    StorageStatus storageStatus() override { return STORAGE_NOT_SUPPORTED; }
    QStringList activeSettings() override { return QStringList(); }
    quint32 storageFree() override { return 0; }
    QString storageFreeStr() override { return QString(); }
    quint32 storageTotal() override { return 0; }
    // Negative by the base class's convention for a level that is not reported; 0 would read as an
    // empty battery.
    int batteryRemaining() override { return -1; }
    QString batteryRemainingStr() override { return QString(); }
    // There are no parameters to wait for, so a reader that waits for completion can go on at
    // once.
    bool paramComplete() override { return true; }
    double zoomLevel() override { return 1.0; }
    double focusLevel() override { return 1.0; }
    QmlObjectListModel* streams() override { return nullptr; }
    KVXVideoStreamInfo* currentStreamInstance() override { return nullptr; }
    KVXVideoStreamInfo* thermalStreamInstance() override { return nullptr; }
    int currentStream() override { return 0; }
    void setCurrentStream(int) override { }
    bool autoStream() override { return false; }
    quint32 recordTime() override;
    // Derived from recordTime(), so it shows "00:00:00" whenever no recording timer is running.
    QString recordTimeStr() override { return formatRecordTime(recordTime()); }
    Fact* exposureMode() override { return nullptr; }
    Fact* ev() override { return nullptr; }
    Fact* iso() override { return nullptr; }
    Fact* shutterSpeed() override { return nullptr; }
    Fact* aperture() override { return nullptr; }
    Fact* wb() override { return nullptr; }
    Fact* mode() override { return nullptr; }
    QStringList streamLabels() override { return QStringList(); }
    ThermalViewMode thermalMode() override { return THERMAL_OFF; }
    void setThermalMode(ThermalViewMode) override { }
    double thermalOpacity() override { return 0.0; }
    void setThermalOpacity(double) override { }
    void setZoomLevel(double) override { }
    void setFocusLevel(double) override { }
    void setCameraMode(CameraMode mode) override;
    void setPhotoCaptureMode(PhotoCaptureMode mode) override;
    void setPhotoLapse(double) override { }
    void setPhotoLapseCount(int) override { }
    bool trackingEnabled() override { return false; }
    void setTrackingEnabled(bool) override { }
    TrackingStatus trackingStatus() override { return TRACKING_UNKNOWN; }
    bool trackingImageStatus() override { return false; }
    QRectF trackingImageRect() override { return QRectF(); }

    void parameterFactChanged(Fact*) override { }
    // Refuses and leaves the value untouched, as there are no parameter facts here that could take
    // it.
    bool acceptIncomingValue(Fact*, QVariant&) override { return false; }
    bool acceptAckedValue(Fact*, QVariant&) override { return false; }

    // No MAVLink camera component stands behind this object, so a payload that reaches it changes
    // nothing.
    void onCameraSettingsMessage(const __mavlink_camera_settings_t&) override { }
    void onCaptureStatusMessage(const __mavlink_camera_capture_status_t&) override { }
    void onParamExtAckMessage(const __mavlink_param_ext_ack_t&) override { }
    void onParamExtValueMessage(const __mavlink_param_ext_value_t&) override { }
    void onStorageInformationMessage(const __mavlink_storage_information_t&) override { }
    void onBatteryStatusMessage(const __mavlink_battery_status_t&) override { }
    void onTrackingImageStatusMessage(const __mavlink_camera_tracking_image_status_t&) override { }
    void onVideoStreamInformationMessage(const __mavlink_video_stream_information_t&) override { }
    void onVideoStreamStatusMessage(const __mavlink_video_stream_status_t&) override { }

protected slots:
    void _paramDone() override { }

private:
    // Stores and announces without checking; the public setters test hasModes() and the allowed
    // values first.
    void _setCameraMode(CameraMode mode);
    // Receives the vehicle's command results, including those of other commands, and filters them
    // itself.
    void _onCommandResult(int vehicleId, int targetComponent, int command, int ackResult, int failureCode);

    CameraVehicle& _vehicle;
    // Undefined until a setter succeeds, which needs photos and video together. It is not cleared
    // when one of them goes away, which is why takePhoto() looks at hasModes() before it looks at
    // the mode.
    CameraMode _cameraMode = CAM_MODE_UNDEFINED;
    VideoCaptureStatus _videoCaptureStatus = VIDEO_CAPTURE_STATUS_STOPPED;
    // Moves only between idle and in progress. The way back to idle is timed and says nothing
    // about whether the vehicle accepted the trigger.
    PhotoCaptureStatus _photoCaptureStatus = PHOTO_CAPTURE_IDLE;
    PhotoCaptureMode _photoCaptureMode = PHOTO_CAPTURE_SINGLE;
    bool _triggerPending = false; // a trigger went out and its answer has not come yet
    // Does two jobs: it repeats the notification each second and, by being active, tells
    // recordTime() that the elapsed timer below is valid.
    QTimer _recordTimeUpdateTimer;
    // Restarted with each recording, so the count begins at zero again.
    QElapsedTimer _recordTimeElapsedTimer;
};
