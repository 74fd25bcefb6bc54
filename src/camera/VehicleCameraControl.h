#pragma once

// The camera a CAMERA_INFORMATION message describes. A placeholder that keeps the message and the
// component and answers every operation with "nothing there" (no streams, no capabilities, every
// request refused); the MAVLink camera control fills it in.
//
// Threading: GUI thread only.

#include "MavlinkCameraControl.h"
#include "mavlink_types.h"

class Vehicle;

class VehicleCameraControl : public MavlinkCameraControl
{
    Q_OBJECT

public:
    VehicleCameraControl(
        const mavlink_message_t& cameraInformation, Vehicle* vehicle, int componentId, QObject* parent = nullptr);

    Vehicle* vehicle() const { return _vehicle; }
    const mavlink_message_t& cameraInformation() const { return _cameraInformation; }

    void setCameraModeVideo() override { }
    void setCameraModePhoto() override { }
    void toggleCameraMode() override { }
    bool takePhoto() override { return false; }
    bool stopTakePhoto() override { return false; }
    bool startVideoRecording() override { return false; }
    bool stopVideoRecording() override { return false; }
    bool toggleVideoRecording() override { return false; }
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
    QString modelName() override { return QString(); }
    QString vendor() override { return QString(); }
    QString firmwareVersion() override { return QString(); }
    double focalLength() override { return 0; }
    QSizeF sensorSize() override { return QSizeF(); }
    QSize resolution() override { return QSize(); }
    bool capturesVideo() override { return false; }
    bool capturesPhotos() override { return false; }
    bool hasModes() override { return false; }
    bool hasZoom() override { return false; }
    bool hasFocus() override { return false; }
    bool hasTracking() override { return false; }
    bool hasVideoStream() override { return false; }
    bool photosInVideoMode() override { return false; }
    bool videoInPhotoMode() override { return false; }
    int componentId() override { return _componentId; }
    bool isBasic() override { return true; }
    VideoCaptureStatus videoCaptureStatus() override { return VIDEO_CAPTURE_STATUS_UNDEFINED; }
    PhotoCaptureStatus photoCaptureStatus() override { return PHOTO_CAPTURE_STATUS_UNDEFINED; }
    PhotoCaptureMode photoCaptureMode() override { return PHOTO_CAPTURE_SINGLE; }
    double photoLapse() override { return 1.0; }
    int photoLapseCount() override { return 0; }
    CameraMode cameraMode() override { return CAM_MODE_UNDEFINED; }
    StorageStatus storageStatus() override { return STORAGE_NOT_SUPPORTED; }
    QStringList activeSettings() override { return QStringList(); }
    quint32 storageFree() override { return 0; }
    QString storageFreeStr() override { return QString(); }
    quint32 storageTotal() override { return 0; }
    int batteryRemaining() override { return -1; }
    QString batteryRemainingStr() override { return QString(); }
    bool paramComplete() override { return false; }
    double zoomLevel() override { return 0; }
    double focusLevel() override { return 0; }
    QmlObjectListModel* streams() override { return nullptr; }
    KVXVideoStreamInfo* currentStreamInstance() override { return nullptr; }
    KVXVideoStreamInfo* thermalStreamInstance() override { return nullptr; }
    int currentStream() override { return 0; }
    void setCurrentStream(int) override { }
    bool autoStream() override { return false; }
    quint32 recordTime() override { return 0; }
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
    double thermalOpacity() override { return 0; }
    void setThermalOpacity(double) override { }
    void setZoomLevel(double) override { }
    void setFocusLevel(double) override { }
    void setCameraMode(CameraMode) override { }
    void setPhotoCaptureMode(PhotoCaptureMode) override { }
    void setPhotoLapse(double) override { }
    void setPhotoLapseCount(int) override { }
    bool trackingEnabled() override { return false; }
    void setTrackingEnabled(bool) override { }
    TrackingStatus trackingStatus() override { return TRACKING_UNKNOWN; }
    bool trackingImageStatus() override { return false; }
    QRectF trackingImageRect() override { return QRectF(); }

    void parameterFactChanged(Fact*) override { }
    bool acceptIncomingValue(Fact*, QVariant&) override { return false; }
    bool acceptAckedValue(Fact*, QVariant&) override { return false; }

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
    mavlink_message_t _cameraInformation;
    Vehicle* _vehicle = nullptr; // not owned
    int _componentId = 0;
};
