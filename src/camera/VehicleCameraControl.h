#pragma once

// A camera that speaks the MAVLink camera protocol, described by its CAMERA_INFORMATION. It runs the
// start-up requests (settings, capture status, storage, video streams) with their delays, alternating
// the dedicated commands with MAV_CMD_REQUEST_MESSAGE and retrying the failed ones; follows capture
// status, storage, battery, streams and tracking from the messages its manager routes to it; and
// turns the operator's and the joystick's operations into commands. The photo and thermal-view
// choices are kept at the root of the settings file, shared by every camera.
//
// A camera whose information names a definition file gets it once: from the cache in the parameter
// directory, over http(s) or from the camera over MAVLink FTP (".xz"/".lzma" decompressed). It is
// parsed, localised in the parsed document for the user's language, and each of its parameters
// becomes a fact of this group with a KVXCameraParamIO that keeps it in step with the camera. The
// rules the options carry (exclusions, ranges, updates) then follow every change of those facts.
// Whatever goes wrong on the way is logged and the camera goes on as a basic one.
//
// Threading: GUI thread only. Owned by its camera manager; QML never takes ownership.

#include "MavlinkCameraControl.h"
#include "mavlink_types.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMap>
#include <QtCore/QTimer>

class CameraVehicle;
class KVXCameraManager;
class KVXCameraOptionExclusion;
class KVXCameraOptionRange;
class KVXCameraParamIO;
class QDomDocument;
class QDomElement;
class QDomNodeList;
class QFile;
class QNetworkAccessManager;

class VehicleCameraControl : public MavlinkCameraControl
{
    Q_OBJECT

public:
    VehicleCameraControl(
        const mavlink_message_t& cameraInformation, CameraVehicle& vehicle, int componentId, QObject* parent = nullptr);
    ~VehicleCameraControl() override;

    const mavlink_message_t& cameraInformation() const { return _cameraInformation; }

    // Makes the fact (which this camera then owns) a definition parameter: a fact of the group under
    // its name, read and written by a parameter I/O of its own, which is returned. A second fact of
    // a name already taken is refused (null, the fact is left to the caller).
    KVXCameraParamIO* addParameter(Fact* fact);
    // The parameter I/O of that name; null when there is none.
    KVXCameraParamIO* paramIO(const QString& name) const { return _paramIO.value(name); }
    QString definitionUri() const { return _definitionUri; }
    // The definition's cache file; empty when the camera's names give none.
    QString cacheFile() const { return _cacheFile; }
    // Names of the definition parameters that are settings, in file order.
    QStringList settings() const { return _settings; }

    // The root keys of the shared camera choices.
    static const char* photoCaptureModeKey;
    static const char* photoLapseKey;
    static const char* photoLapseCountKey;
    static const char* thermalModeKey;
    static const char* thermalOpacityKey;

    void setCameraModeVideo() override;
    void setCameraModePhoto() override;
    void toggleCameraMode() override;
    bool takePhoto() override;
    bool stopTakePhoto() override;
    bool startVideoRecording() override;
    bool stopVideoRecording() override;
    bool toggleVideoRecording() override;
    void resetSettings() override;
    void formatCard(int id = 1) override;
    void stepZoom(int direction) override;
    void startZoom(int direction) override;
    void stopZoom() override;
    void stopStream() override;
    void resumeStream() override;
    void startTracking(QPointF point, double radius) override;
    void startTracking(QRectF rec) override;
    void stopTracking() override;

    int version() override { return _version; }
    QString modelName() override { return _modelName; }
    QString vendor() override { return _vendor; }
    QString firmwareVersion() override;
    double focalLength() override { return _focalLength; }
    QSizeF sensorSize() override { return _sensorSize; }
    QSize resolution() override { return _resolution; }
    bool capturesVideo() override { return _hasFlag(captureVideoFlag); }
    bool capturesPhotos() override { return _hasFlag(captureImageFlag); }
    bool hasModes() override { return _hasFlag(hasModesFlag); }
    bool hasZoom() override { return _hasFlag(hasZoomFlag); }
    bool hasFocus() override { return _hasFlag(hasFocusFlag); }
    bool hasTracking() override { return (_trackingStatus & TRACKING_SUPPORTED) != 0; }
    bool hasVideoStream() override { return _hasFlag(hasVideoStreamFlag); }
    bool photosInVideoMode() override { return _hasFlag(photoInVideoModeFlag); }
    bool videoInPhotoMode() override { return _hasFlag(videoInPhotoModeFlag); }
    int componentId() override { return _componentId; }
    bool isBasic() override { return _settings.isEmpty(); }
    VideoCaptureStatus videoCaptureStatus() override { return _videoCaptureStatus; }
    PhotoCaptureStatus photoCaptureStatus() override { return _photoCaptureStatus; }
    PhotoCaptureMode photoCaptureMode() override { return _photoCaptureMode; }
    double photoLapse() override { return _photoLapse; }
    int photoLapseCount() override { return _photoLapseCount; }
    CameraMode cameraMode() override { return _cameraMode; }
    StorageStatus storageStatus() override { return _storageStatus; }
    QStringList activeSettings() override { return _activeSettings; }
    quint32 storageFree() override { return _storageFree; }
    QString storageFreeStr() override;
    quint32 storageTotal() override { return _storageTotal; }
    int batteryRemaining() override { return _batteryRemaining; }
    QString batteryRemainingStr() override;
    bool paramComplete() override { return _paramComplete; }
    double zoomLevel() override { return _zoomLevel; }
    double focusLevel() override { return _focusLevel; }
    QmlObjectListModel* streams() override { return _streams; }
    KVXVideoStreamInfo* currentStreamInstance() override;
    KVXVideoStreamInfo* thermalStreamInstance() override;
    int currentStream() override { return _currentStream; }
    void setCurrentStream(int stream) override;
    bool autoStream() override;
    quint32 recordTime() override { return _recordTime; }
    QString recordTimeStr() override { return formatRecordTime(_recordTime); }
    Fact* exposureMode() override { return _activeFact(QStringLiteral("CAM_EXPMODE")); }
    Fact* ev() override { return _activeFact(QStringLiteral("CAM_EV")); }
    Fact* iso() override { return _activeFact(QStringLiteral("CAM_ISO")); }
    Fact* shutterSpeed() override { return _activeFact(QStringLiteral("CAM_SHUTTERSPD")); }
    Fact* aperture() override { return _activeFact(QStringLiteral("CAM_APERTURE")); }
    Fact* wb() override { return _activeFact(QStringLiteral("CAM_WBMODE")); }
    Fact* mode() override;
    QStringList streamLabels() override { return _streamLabels; }
    ThermalViewMode thermalMode() override { return _thermalMode; }
    void setThermalMode(ThermalViewMode mode) override;
    double thermalOpacity() override { return _thermalOpacity; }
    void setThermalOpacity(double opacity) override;
    void setZoomLevel(double level) override;
    void setFocusLevel(double level) override;
    void setCameraMode(CameraMode mode) override;
    void setPhotoCaptureMode(PhotoCaptureMode mode) override;
    void setPhotoLapse(double interval) override;
    void setPhotoLapseCount(int count) override;
    bool trackingEnabled() override { return (_trackingStatus & TRACKING_ENABLED) != 0; }
    void setTrackingEnabled(bool set) override;
    TrackingStatus trackingStatus() override { return _trackingStatus; }
    bool trackingImageStatus() override { return _trackingImageActive; }
    QRectF trackingImageRect() override { return _trackingImageRect; }

    void parameterFactChanged(Fact* fact) override;
    bool acceptIncomingValue(Fact*, QVariant&) override { return true; }
    bool acceptAckedValue(Fact*, QVariant&) override { return true; }

    void onCameraSettingsMessage(const __mavlink_camera_settings_t& settings) override;
    void onCaptureStatusMessage(const __mavlink_camera_capture_status_t& status) override;
    void onParamExtAckMessage(const __mavlink_param_ext_ack_t& ack) override;
    void onParamExtValueMessage(const __mavlink_param_ext_value_t& value) override;
    void onStorageInformationMessage(const __mavlink_storage_information_t& storage) override;
    void onBatteryStatusMessage(const __mavlink_battery_status_t& battery) override;
    void onTrackingImageStatusMessage(const __mavlink_camera_tracking_image_status_t& tracking) override;
    void onVideoStreamInformationMessage(const __mavlink_video_stream_information_t& info) override;
    void onVideoStreamStatusMessage(const __mavlink_video_stream_status_t& status) override;

protected slots:
    void _paramDone() override;

protected:
    virtual void _updateVideoCaptureStatus(VideoCaptureStatus status);
    virtual void _updatePhotoCaptureStatus(PhotoCaptureStatus status);
    virtual void _applyCameraMode(CameraMode mode);
    virtual void _requestStreamInfo(uint8_t streamId);
    virtual void _requestStreamStatus(uint8_t streamId);
    virtual void _requestTrackingStatus();
    virtual KVXVideoStreamInfo* _findStreamByName(const QString& name);
    virtual KVXVideoStreamInfo* _findStreamById(int streamId, bool report = true);
    virtual void _completeInitialization();
    virtual void _requestCameraSettings();

protected slots:
    // Every parameter expects its value from one PARAM_EXT_REQUEST_LIST.
    virtual void _requestAllParameters();
    // The re-reads the update rules gathered.
    virtual void _requestQueuedParameters();

protected:
    virtual void _requestCaptureStatus();
    virtual void _requestStorageInfo();
    virtual void _onCommandResult(int vehicleId, int targetComponent, int command, int ackResult, int failureCode);
    // The definition file's bytes, empty when none could be had; loads them, then completes the
    // set-up.
    virtual void _onDefinitionData(const QByteArray& data);
    virtual void _streamInfoRetryTick();
    virtual void _requestCurrentStreamStatus();
    virtual void _updateRecordTime();
    virtual void _startStreamInfoRequests();

    // Obtaining and loading the definition file.
    void _fetchDefinition(const QString& uri);
    void _httpRequest(const QString& uri);
    // The sender is the network reply.
    virtual void _onDefinitionDownloadFinished();
    void _onFtpDownloadComplete(const QString& localFile, const QString& errorMsg);
    bool _loadCameraDefinitionFile(const QByteArray& bytes);
    bool _handleLocalization(QDomDocument& document);
    bool _replaceLocaleStrings(const QDomElement& locale, QDomDocument& document);
    bool _loadSettings(const QDomNodeList& parameters);
    bool _loadNameValue(const QDomElement& option, const QString& factName, const FactMetaData& metaData,
        QString& optName, QString& optValue, QVariant& optVariant);
    QStringList _loadExclusions(const QDomElement& option);
    bool _loadRanges(const QDomElement& option, const QString& factName, const QString& paramValue);
    QStringList _loadUpdates(const QDomElement& parameter);

    // The option rules.
    void _updateActiveList();
    void _updateRanges(Fact* fact);
    bool _processConditionTest(const QString& conditionTest);
    bool _processCondition(const QString& condition);
    void _loadRangeValues();

private:
    friend class KVXCameraParamIO; // reports through _paramDone

    // CAMERA_CAP_FLAGS.
    static constexpr quint32 captureVideoFlag = 1;
    static constexpr quint32 captureImageFlag = 2;
    static constexpr quint32 hasModesFlag = 4;
    static constexpr quint32 photoInVideoModeFlag = 8;
    static constexpr quint32 videoInPhotoModeFlag = 16;
    static constexpr quint32 hasZoomFlag = 64;
    static constexpr quint32 hasFocusFlag = 128;
    static constexpr quint32 hasVideoStreamFlag = 256;
    static constexpr quint32 hasTrackingPointFlag = 512;
    static constexpr quint32 hasTrackingRectangleFlag = 1024;

    bool _hasFlag(quint32 flag) const { return (_flags & flag) != 0; }
    Fact* _activeFact(const QString& name);
    // The parameter I/O a PARAM_EXT message names; null, with a log line, for none.
    KVXCameraParamIO* _routeParamExt(const char (&paramId)[16], const char* unknownText) const;
    void _sendCommand(
        int command, bool showError, float param1 = 0, float param2 = 0, float param3 = 0, float param4 = 0);
    void _commandAccepted(int command);
    void _commandFailed(int command);
    void _cameraModeRefused();
    void _setCameraModeByFact(int value, CameraMode mode);
    void _emitManagerStreamChanged();
    void _grabLocalPhoto();
    static QRectF _trackingRectFromStatus(const __mavlink_camera_tracking_image_status_t& tracking);
    static void _writeSetting(const char* key, const QVariant& value);
    // A fact of the definition; null when it names none.
    Fact* _definitionFact(const QString& name) const { return _nameToFactMap.value(name, nullptr); }
    // At most the size cap; false (logged) when unreadable or larger.
    bool _readDefinitionFile(QFile& file, QByteArray& bytes, const char* readError);
    bool _loadParameter(const QDomElement& parameter, const QString& factName);

    CameraVehicle& _vehicle;
    int _componentId = 0;
    mavlink_message_t _cameraInformation;
    quint32 _flags = 0;
    quint32 _firmwareVersion = 0;
    double _focalLength = 0;
    QSizeF _sensorSize;
    QSize _resolution;
    QString _definitionUri;

    int _version = 0;
    bool _paramComplete = false;
    double _zoomLevel = 0;
    double _focusLevel = 0;
    quint32 _storageFree = 0;
    quint32 _storageTotal = 0;
    int _batteryRemaining = -1;
    QString _modelName;
    QString _vendor;
    CameraMode _cameraMode = CAM_MODE_UNDEFINED;
    // The mode shown before the last MAV_CMD_SET_CAMERA_MODE, restored when the camera refuses it.
    CameraMode _modeBeforeRequest = CAM_MODE_UNDEFINED;
    StorageStatus _storageStatus = STORAGE_NOT_SUPPORTED;
    PhotoCaptureMode _photoCaptureMode = PHOTO_CAPTURE_SINGLE;
    double _photoLapse = 1.0;
    int _photoLapseCount = 0;
    VideoCaptureStatus _videoCaptureStatus = VIDEO_CAPTURE_STATUS_UNDEFINED;
    PhotoCaptureStatus _photoCaptureStatus = PHOTO_CAPTURE_STATUS_UNDEFINED;
    QStringList _activeSettings;
    QStringList _settings; // the definition's controllable parameters
    QString _cacheFile;
    bool _cached = false; // the definition came from the cache, which is not written again
    QNetworkAccessManager* _netManager = nullptr; // child, only while a definition download runs
    QMap<QString, KVXCameraParamIO*> _paramIO; // by parameter name; children of this camera
    QMap<QString, QStringList> _originalOptNames;
    QMap<QString, QVariantList> _originalOptValues;
    QList<KVXCameraOptionExclusion*> _valueExclusions; // children
    QList<KVXCameraOptionRange*> _optionRanges; // children
    QMap<QString, QStringList> _requestUpdates;
    QStringList _updatesToRequest;
    QTimer _captureStatusTimer;
    int _cameraSettingsRequestCount = 0;
    int _storageInfoRetries = 0;
    int _captureInfoRetries = 0;
    bool _resetting = false;
    QTimer _recordTimer;
    // Monotonic, so a recording across midnight keeps counting.
    QElapsedTimer _recordClock;
    qint64 _recordBaseMs = 0;
    quint32 _recordTime = 0;
    int _streamInfoRetryCount = 0;
    int _streamInfoRequestCount = 0;
    int _currentStream = 0;
    int _expectedStreamCount = 1;
    QTimer _streamInfoTimer;
    QTimer _streamStatusTimer;
    QmlObjectListModel* _streams = nullptr; // child; the records are children too
    QStringList _streamLabels;
    ThermalViewMode _thermalMode = THERMAL_BLEND;
    double _thermalOpacity = 85.0;
    TrackingStatus _trackingStatus = TRACKING_UNKNOWN;
    QRectF _trackingRect;
    QPointF _trackingPoint;
    double _trackingRadius = 0;
    bool _trackingImageActive = false;
    QRectF _trackingImageRect;
};
