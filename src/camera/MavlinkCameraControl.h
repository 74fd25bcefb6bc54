/*
 * Defines the contract between a camera and its users. Commands and setters go in through virtual
 * calls, decoded MAVLink payloads come in through the on...Message hooks, and results go out
 * through properties whose notify signals make QML read the getters again. Several properties
 * share one signal, so an implementation has to finish updating the whole group before it emits.
 * The only state held here is the progress of a settings reset, which implementations change
 * through a protected setter.
 */
#pragma once

// One camera of one vehicle as everything outside a camera implementation sees it: the camera
// manager routes the camera's messages to it, the video manager reads its streams, the fly view's
// camera panel binds to its properties and the definition-file parameter I/O calls its hooks. A
// FactGroup so an implementation can publish definition-file parameters as facts by name. Every
// operation is pure virtual; the implementations emit the signals.
//
// Threading: GUI thread only. Owned by its camera manager; QML never takes ownership.

#include "FactGroup.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtCore/QSizeF>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

// Pointers to these types are enough for the declarations below, so their headers stay out of each
// file that includes this one.
class Fact;
class KVXVideoStreamInfo;
class QmlObjectListModel;

// The struct tags of the generated MAVLink types. Declaring the tags lets the hooks below take
// references without pulling the MAVLink headers in here; a source that reads a payload's fields
// has to include the matching message header itself.
struct __mavlink_camera_settings_t;
struct __mavlink_camera_capture_status_t;
struct __mavlink_param_ext_ack_t;
struct __mavlink_param_ext_value_t;
struct __mavlink_storage_information_t;
struct __mavlink_battery_status_t;
struct __mavlink_camera_tracking_image_status_t;
struct __mavlink_video_stream_information_t;
struct __mavlink_video_stream_status_t;

// The meta-object code needs the complete types behind the pointer properties, while this header
// only forward declares them. These lines put the includes into the moc output alone; a new
// pointer property of another forward-declared class needs its own line.
Q_MOC_INCLUDE("Fact.h")
Q_MOC_INCLUDE("KVXVideoStreamInfo.h")
Q_MOC_INCLUDE("QmlObjectListModel.h")

class MavlinkCameraControl : public FactGroup
{
    Q_OBJECT

public:
    // The parent is passed on to FactGroup and is the QObject parent. The constructor also marks
    // the object as owned by C++, so the QML garbage collector leaves it alone even when it has no
    // parent.
    explicit MavlinkCameraControl(QObject* parent = nullptr);
    ~MavlinkCameraControl() override;

    // Photo, video and survey equal MAVLink's CAMERA_MODE values.
    enum CameraMode { CAM_MODE_UNDEFINED = -1, CAM_MODE_PHOTO = 0, CAM_MODE_VIDEO = 1, CAM_MODE_SURVEY = 2 };
    // Q_ENUM registers the names with the meta-object system. QML can then use the enumerators,
    // and SimulatedCameraControl can turn a rejected mode into its name through QMetaEnum for a
    // log line.
    Q_ENUM(CameraMode)
    enum VideoCaptureStatus {
        VIDEO_CAPTURE_STATUS_STOPPED = 0,
        VIDEO_CAPTURE_STATUS_RUNNING = 1,
        VIDEO_CAPTURE_STATUS_LAST = 2,
        // Equals the largest value of an unsigned byte, well apart from the consecutive values
        // above, so code that indexes a table by this status has to handle it separately.
        VIDEO_CAPTURE_STATUS_UNDEFINED = 255,
    };
    Q_ENUM(VideoCaptureStatus)
    enum PhotoCaptureStatus {
        PHOTO_CAPTURE_IDLE = 0,
        PHOTO_CAPTURE_IN_PROGRESS = 1,
        PHOTO_CAPTURE_INTERVAL_IDLE = 2,
        PHOTO_CAPTURE_INTERVAL_IN_PROGRESS = 3,
        PHOTO_CAPTURE_LAST = 4,
        PHOTO_CAPTURE_STATUS_UNDEFINED = 255,
    };
    Q_ENUM(PhotoCaptureStatus)
    enum PhotoCaptureMode { PHOTO_CAPTURE_SINGLE = 0, PHOTO_CAPTURE_TIMELAPSE = 1 };
    Q_ENUM(PhotoCaptureMode)
    // Equal to MAVLink's STORAGE_STATUS values.
    enum StorageStatus { STORAGE_EMPTY = 0, STORAGE_UNFORMATTED = 1, STORAGE_READY = 2, STORAGE_NOT_SUPPORTED = 3 };
    Q_ENUM(StorageStatus)
    enum ThermalViewMode { THERMAL_OFF = 0, THERMAL_BLEND = 1, THERMAL_FULL = 2, THERMAL_PIP = 3 };
    Q_ENUM(ThermalViewMode)
    enum TrackingStatus {
        // The values above zero are separate bits and can be combined: supported and enabled
        // together are 1 | 2 = 3. Test them with a bitwise and, since a comparison for equality
        // fails as soon as a second bit is set.
        TRACKING_UNKNOWN = 0,
        TRACKING_SUPPORTED = 1,
        TRACKING_ENABLED = 2,
        TRACKING_RECTANGLE = 4,
        TRACKING_POINT = 8,
    };
    Q_ENUM(TrackingStatus)
    // The last "reset all settings" asked for: none yet, sent and waiting, done, or refused.
    enum ResetState { RESET_NONE = 0, RESET_SENT = 1, RESET_DONE = 2, RESET_REFUSED = 3 };
    Q_ENUM(ResetState)

    // Units: focalLength and sensorSize in mm, resolution in pixels, storage in MiB (meaningful
    // when STORAGE_READY), batteryRemaining in percent (negative: not reported), recordTime in ms,
    // zoom, focus and thermal opacity 0 to 100, photoLapse in seconds.
    Q_PROPERTY(int version READ version NOTIFY infoChanged)
    Q_PROPERTY(QString modelName READ modelName NOTIFY infoChanged)
    Q_PROPERTY(QString vendor READ vendor NOTIFY infoChanged)
    Q_PROPERTY(QString firmwareVersion READ firmwareVersion NOTIFY infoChanged)
    Q_PROPERTY(double focalLength READ focalLength NOTIFY infoChanged)
    Q_PROPERTY(QSizeF sensorSize READ sensorSize NOTIFY infoChanged)
    Q_PROPERTY(QSize resolution READ resolution NOTIFY infoChanged)
    Q_PROPERTY(bool capturesVideo READ capturesVideo NOTIFY infoChanged)
    Q_PROPERTY(bool capturesPhotos READ capturesPhotos NOTIFY infoChanged)
    Q_PROPERTY(bool hasModes READ hasModes NOTIFY infoChanged)
    Q_PROPERTY(bool hasZoom READ hasZoom NOTIFY infoChanged)
    Q_PROPERTY(bool hasFocus READ hasFocus NOTIFY infoChanged)
    Q_PROPERTY(bool hasVideoStream READ hasVideoStream NOTIFY infoChanged)
    Q_PROPERTY(bool hasTracking READ hasTracking NOTIFY infoChanged)
    Q_PROPERTY(bool photosInVideoMode READ photosInVideoMode NOTIFY infoChanged)
    Q_PROPERTY(bool videoInPhotoMode READ videoInPhotoMode NOTIFY infoChanged)
    Q_PROPERTY(bool isBasic READ isBasic NOTIFY infoChanged)
    Q_PROPERTY(quint32 storageFree READ storageFree NOTIFY storageFreeChanged)
    Q_PROPERTY(QString storageFreeStr READ storageFreeStr NOTIFY storageFreeChanged)
    Q_PROPERTY(quint32 storageTotal READ storageTotal NOTIFY storageTotalChanged)
    Q_PROPERTY(int batteryRemaining READ batteryRemaining NOTIFY batteryRemainingChanged)
    Q_PROPERTY(QString batteryRemainingStr READ batteryRemainingStr NOTIFY batteryRemainingChanged)
    Q_PROPERTY(bool paramComplete READ paramComplete NOTIFY parametersReady)
    Q_PROPERTY(double zoomLevel READ zoomLevel WRITE setZoomLevel NOTIFY zoomLevelChanged)
    Q_PROPERTY(double focusLevel READ focusLevel WRITE setFocusLevel NOTIFY focusLevelChanged)
    Q_PROPERTY(QStringList activeSettings READ activeSettings NOTIFY activeSettingsChanged)
    Q_PROPERTY(VideoCaptureStatus videoCaptureStatus READ videoCaptureStatus NOTIFY videoCaptureStatusChanged)
    Q_PROPERTY(PhotoCaptureStatus photoCaptureStatus READ photoCaptureStatus NOTIFY photoCaptureStatusChanged)
    Q_PROPERTY(CameraMode cameraMode READ cameraMode WRITE setCameraMode NOTIFY cameraModeChanged)
    Q_PROPERTY(StorageStatus storageStatus READ storageStatus NOTIFY storageStatusChanged)
    Q_PROPERTY(double photoLapse READ photoLapse WRITE setPhotoLapse NOTIFY photoLapseChanged)
    Q_PROPERTY(int photoLapseCount READ photoLapseCount WRITE setPhotoLapseCount NOTIFY photoLapseCountChanged)
    Q_PROPERTY(PhotoCaptureMode photoCaptureMode READ photoCaptureMode WRITE setPhotoCaptureMode NOTIFY
            photoCaptureModeChanged)
    Q_PROPERTY(int currentStream READ currentStream WRITE setCurrentStream NOTIFY currentStreamChanged)
    Q_PROPERTY(bool autoStream READ autoStream NOTIFY autoStreamChanged)
    Q_PROPERTY(QmlObjectListModel* streams READ streams NOTIFY streamsChanged)
    Q_PROPERTY(KVXVideoStreamInfo* currentStreamInstance READ currentStreamInstance NOTIFY currentStreamChanged)
    Q_PROPERTY(KVXVideoStreamInfo* thermalStreamInstance READ thermalStreamInstance NOTIFY thermalStreamChanged)
    Q_PROPERTY(quint32 recordTime READ recordTime NOTIFY recordTimeChanged)
    Q_PROPERTY(QString recordTimeStr READ recordTimeStr NOTIFY recordTimeChanged)
    Q_PROPERTY(QStringList streamLabels READ streamLabels NOTIFY streamLabelsChanged)
    Q_PROPERTY(ThermalViewMode thermalMode READ thermalMode WRITE setThermalMode NOTIFY thermalModeChanged)
    Q_PROPERTY(double thermalOpacity READ thermalOpacity WRITE setThermalOpacity NOTIFY thermalOpacityChanged)
    Q_PROPERTY(bool trackingEnabled READ trackingEnabled WRITE setTrackingEnabled NOTIFY trackingEnabledChanged)
    Q_PROPERTY(TrackingStatus trackingStatus READ trackingStatus CONSTANT)
    Q_PROPERTY(bool trackingImageStatus READ trackingImageStatus NOTIFY trackingImageStatusChanged)
    Q_PROPERTY(QRectF trackingImageRect READ trackingImageRect NOTIFY trackingImageStatusChanged)
    Q_PROPERTY(Fact* exposureMode READ exposureMode NOTIFY parametersReady)
    Q_PROPERTY(Fact* ev READ ev NOTIFY parametersReady)
    Q_PROPERTY(Fact* iso READ iso NOTIFY parametersReady)
    Q_PROPERTY(Fact* shutterSpeed READ shutterSpeed NOTIFY parametersReady)
    Q_PROPERTY(Fact* aperture READ aperture NOTIFY parametersReady)
    Q_PROPERTY(Fact* wb READ wb NOTIFY parametersReady)
    Q_PROPERTY(Fact* mode READ mode NOTIFY parametersReady)
    Q_PROPERTY(ResetState resetState READ resetState NOTIFY resetStateChanged)

    ResetState resetState() const { return _resetState; }

    // For log lines: the enumerator's name, "Unknown" for any other value.
    static QString cameraModeName(CameraMode mode);
    // recordTime as "hh:mm:ss", the one formatting every implementation shows.
    static QString formatRecordTime(quint32 recordTimeMs);

    // The mode commands return nothing. A caller learns of a change from cameraModeChanged, and a
    // camera may refuse: SimulatedCameraControl logs a warning and keeps its mode when it has no
    // modes.
    Q_INVOKABLE virtual void setCameraModeVideo() = 0;
    Q_INVOKABLE virtual void setCameraModePhoto() = 0;
    Q_INVOKABLE virtual void toggleCameraMode() = 0;
    // The result tells only whether the request was taken up, not whether a picture exists. In
    // SimulatedCameraControl false means it was refused on the spot; after a trigger was sent, the
    // outcome arrives later as photoTaken or captureRefused.
    Q_INVOKABLE virtual bool takePhoto() = 0;
    Q_INVOKABLE virtual bool stopTakePhoto() = 0;
    Q_INVOKABLE virtual bool startVideoRecording() = 0;
    Q_INVOKABLE virtual bool stopVideoRecording() = 0;
    // Lets a caller with a single button leave the choice between start and stop to the camera,
    // which decides by its own capture status instead of a copy that the caller might hold.
    Q_INVOKABLE virtual bool toggleVideoRecording() = 0;
    Q_INVOKABLE virtual void resetSettings() = 0;
    Q_INVOKABLE virtual void formatCard(int id = 1) = 0;
    Q_INVOKABLE virtual void stepZoom(int direction) = 0;
    Q_INVOKABLE virtual void startZoom(int direction) = 0;
    Q_INVOKABLE virtual void stopZoom() = 0;
    Q_INVOKABLE virtual void stopStream() = 0;
    Q_INVOKABLE virtual void resumeStream() = 0;
    // The two overloads differ in their argument count, which is how a call from QML is resolved:
    // a point with a radius selects this one, a single rectangle the next.
    Q_INVOKABLE virtual void startTracking(QPointF point, double radius) = 0;
    Q_INVOKABLE virtual void startTracking(QRectF rec) = 0;
    Q_INVOKABLE virtual void stopTracking() = 0;

    // The getters are not const, because an implementation may refresh its state while it answers.
    // SimulatedCameraControl::videoCaptureStatus(), for example, stores the status it has just
    // worked out.
    virtual int version() = 0;
    virtual QString modelName() = 0;
    virtual QString vendor() = 0;
    virtual QString firmwareVersion() = 0;
    virtual double focalLength() = 0;
    virtual QSizeF sensorSize() = 0;
    virtual QSize resolution() = 0;
    // The capability answers need not be fixed for the life of the camera. Their properties notify
    // through infoChanged, so an implementation whose answer depends on a setting or on live video
    // must emit that signal when the source changes, or the bindings keep the old answer.
    virtual bool capturesVideo() = 0;
    virtual bool capturesPhotos() = 0;
    virtual bool hasModes() = 0;
    virtual bool hasZoom() = 0;
    virtual bool hasFocus() = 0;
    virtual bool hasTracking() = 0;
    virtual bool hasVideoStream() = 0;
    virtual bool photosInVideoMode() = 0;
    virtual bool videoInPhotoMode() = 0;
    // The camera's MAVLink component; the manager routes messages by it.
    virtual int componentId() = 0;
    virtual bool isBasic() = 0;
    // The enum types of these getters must match the property declarations above, since moc
    // generates code that reads each property through its getter.
    virtual VideoCaptureStatus videoCaptureStatus() = 0;
    virtual PhotoCaptureStatus photoCaptureStatus() = 0;
    virtual PhotoCaptureMode photoCaptureMode() = 0;
    virtual double photoLapse() = 0;
    virtual int photoLapseCount() = 0;
    virtual CameraMode cameraMode() = 0;
    virtual StorageStatus storageStatus() = 0;
    virtual QStringList activeSettings() = 0;
    virtual quint32 storageFree() = 0;
    virtual QString storageFreeStr() = 0;
    virtual quint32 storageTotal() = 0;
    virtual int batteryRemaining() = 0;
    virtual QString batteryRemainingStr() = 0;
    // Shares parametersReady with the parameter facts below. The implementation has to have the
    // facts in place and return true here before it emits, because a binding reads them again
    // during the signal.
    virtual bool paramComplete() = 0;
    virtual double zoomLevel() = 0;
    virtual double focusLevel() = 0;
    virtual QmlObjectListModel* streams() = 0;
    // May be null, as may the thermal stream and the stream list: SimulatedCameraControl returns
    // null for the three of them. Callers have to test before they read a stream's properties.
    virtual KVXVideoStreamInfo* currentStreamInstance() = 0;
    virtual KVXVideoStreamInfo* thermalStreamInstance() = 0;
    virtual int currentStream() = 0;
    virtual void setCurrentStream(int stream) = 0;
    virtual bool autoStream() = 0;
    // The number and its text below share recordTimeChanged. One emission refreshes both, so the
    // text should be derived from the same reading, as SimulatedCameraControl does by passing
    // recordTime() to formatRecordTime().
    virtual quint32 recordTime() = 0;
    virtual QString recordTimeStr() = 0;
    // The fact getters return null for a parameter the camera does not have, so a control bound to
    // one of them must cope with null before it touches the value.
    virtual Fact* exposureMode() = 0;
    virtual Fact* ev() = 0;
    virtual Fact* iso() = 0;
    virtual Fact* shutterSpeed() = 0;
    virtual Fact* aperture() = 0;
    virtual Fact* wb() = 0;
    virtual Fact* mode() = 0;
    virtual QStringList streamLabels() = 0;
    virtual ThermalViewMode thermalMode() = 0;
    virtual void setThermalMode(ThermalViewMode mode) = 0;
    virtual double thermalOpacity() = 0;
    virtual void setThermalOpacity(double opacity) = 0;
    virtual void setZoomLevel(double level) = 0;
    virtual void setFocusLevel(double level) = 0;
    // Also the write accessor of the cameraMode property, so QML can call it with a value a camera
    // does not take. SimulatedCameraControl accepts photo and video here and ignores undefined and
    // survey with a warning.
    virtual void setCameraMode(CameraMode mode) = 0;
    virtual void setPhotoCaptureMode(PhotoCaptureMode mode) = 0;
    virtual void setPhotoLapse(double interval) = 0;
    virtual void setPhotoLapseCount(int count) = 0;
    virtual bool trackingEnabled() = 0;
    virtual void setTrackingEnabled(bool set) = 0;
    // The property is declared CONSTANT and has no notify signal, so bindings do not follow a
    // later change. An implementation must return the same value for the whole life of the object.
    virtual TrackingStatus trackingStatus() = 0;
    virtual bool trackingImageStatus() = 0;
    // Announced by the same signal as trackingImageStatus. Store the rectangle and the status
    // first and emit afterwards, or a binding can pair a new status with an old rectangle.
    virtual QRectF trackingImageRect() = 0;

    // Hooks of the definition-file parameter I/O for this camera's parameter facts.
    virtual void parameterFactChanged(Fact* fact) = 0;
    // The value comes by non-const reference, so an implementation can replace it as well as judge
    // it through the returned bool. The same holds for the acknowledged value below.
    virtual bool acceptIncomingValue(Fact* fact, QVariant& value) = 0;
    virtual bool acceptAckedValue(Fact* fact, QVariant& value) = 0;

    // The decoded payload of a message from this camera's component.
    virtual void onCameraSettingsMessage(const __mavlink_camera_settings_t& settings) = 0;
    // The payloads are passed by reference. An implementation that needs a field after the call
    // should copy it, since nothing here promises that the struct outlives the hook.
    virtual void onCaptureStatusMessage(const __mavlink_camera_capture_status_t& status) = 0;
    virtual void onParamExtAckMessage(const __mavlink_param_ext_ack_t& ack) = 0;
    virtual void onParamExtValueMessage(const __mavlink_param_ext_value_t& value) = 0;
    virtual void onStorageInformationMessage(const __mavlink_storage_information_t& storage) = 0;
    virtual void onBatteryStatusMessage(const __mavlink_battery_status_t& battery) = 0;
    virtual void onTrackingImageStatusMessage(const __mavlink_camera_tracking_image_status_t& tracking) = 0;
    virtual void onVideoStreamInformationMessage(const __mavlink_video_stream_information_t& info) = 0;
    virtual void onVideoStreamStatusMessage(const __mavlink_video_stream_status_t& status) = 0;

signals:
    // Notifies the identity and capability properties together. One emission makes QML read the
    // whole group again, so emit it once after a set of changes instead of once per field.
    void infoChanged();
    void videoCaptureStatusChanged();
    void photoCaptureStatusChanged();
    void photoCaptureModeChanged();
    void photoLapseChanged();
    void photoLapseCountChanged();
    void cameraModeChanged();
    void activeSettingsChanged();
    void storageFreeChanged();
    void storageTotalChanged();
    void batteryRemainingChanged();
    // The raw bytes of the camera's definition file.
    void dataReady(QByteArray data);
    // Covers paramComplete and the seven fact properties, so controls that found null earlier bind
    // again when it fires.
    void parametersReady();
    void zoomLevelChanged();
    void focusLevelChanged();
    void streamsChanged();
    void currentStreamChanged();
    void thermalStreamChanged();
    void autoStreamChanged();
    void recordTimeChanged();
    void streamLabelsChanged();
    void trackingEnabledChanged();
    void trackingImageStatusChanged();
    void thermalModeChanged();
    void thermalOpacityChanged();
    void storageStatusChanged();
    // The camera accepted a photo; it refused (or never answered) a photo or a recording start.
    void photoTaken();
    // The argument tells the two cases apart: true for a recording start, false for a photo.
    // SimulatedCameraControl passes false when its trigger fails.
    void captureRefused(bool video);
    void resetStateChanged();

protected:
    // The one way for an implementation to move the private reset state, which keeps the value and
    // its signal together.
    void _setResetState(ResetState state)
    {
        // Setting the same state again is silent. Going from RESET_SENT to RESET_DONE emits once,
        // and a repeated RESET_DONE emits nothing.
        if (state != _resetState) {
            // Stored before the signal, because slots read resetState() while it is being emitted.
            _resetState = state;
            emit resetStateChanged();
        }
    }

protected slots:
    // Every definition-file parameter has arrived.
    virtual void _paramDone() = 0;

private:
    // Starts at RESET_NONE and stays there in an implementation that never calls the setter.
    ResetState _resetState = RESET_NONE;
};
