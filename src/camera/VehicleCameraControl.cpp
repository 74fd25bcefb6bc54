/*
 * Brings a MAVLink camera from its CAMERA_INFORMATION message to a working state, then turns
 * command results and status messages into property changes and signals. The constructor decodes
 * the message and either fetches the definition or goes straight to _completeInitialization, which
 * sends the first requests. Stream discovery starts after a delay on a basic camera, and otherwise
 * only once _paramDone finds the parameters read. Command results pass through _onCommandResult to
 * _commandAccepted or _commandFailed, which set state and re-arm timers, while the data itself
 * arrives separately in the on...Message methods. The timers and retry counters are shared between
 * these paths, so a change to one path can alter the pace of another.
 */
#include "VehicleCameraControl.h"

#include "CameraDefinitionCache.h"
#include "CameraVehicle.h"
#include "CameraVideo.h"
#include "Fact.h"
#include "KVXCameraManager.h"
#include "KVXCameraParamIO.h"
#include "KVXLoggingCategory.h"
#include "KVXVideoStreamInfo.h"
#include "QmlObjectListModel.h"
#include "mavlink_enums.h"
#include "mavlink_wire.h"
#include "msgs/battery_status.h"
#include "msgs/camera_capture_status.h"
#include "msgs/camera_information.h"
#include "msgs/camera_settings.h"
#include "msgs/camera_tracking_image_status.h"
#include "msgs/param_ext_ack.h"
#include "msgs/param_ext_request_list.h"
#include "msgs/param_ext_value.h"
#include "msgs/storage_information.h"
#include "msgs/video_stream_information.h"
#include "msgs/video_stream_status.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtNetwork/QNetworkAccessManager>
#include <QtQml/QQmlEngine>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

KVX_DECLARE_LOGGING_CATEGORY(CameraControlLog)

namespace {

// Failure counts are compared with this directly; for stream information it is multiplied by the
// number of announced streams.
constexpr int maxRetries = 5;
constexpr int trackingStatusIntervalUs = 500000; // 2 Hz

// A fixed-size character field: up to the first NUL or the field's end.
template <size_t N> QString fieldText(const uint8_t (&field)[N])
{
    // The terminator is optional: a parameter name of exactly 16 characters fills its field with
    // no NUL, so an ordinary C-string read would run on into the next member.
    const void* const nul = std::memchr(field, 0, N);
    const size_t length = nul ? size_t(static_cast<const uint8_t*>(nul) - field) : N;
    return QString::fromUtf8(reinterpret_cast<const char*>(field), qsizetype(length));
}

// Takes the fields declared as char; the cast keeps the array's size N, so the bound on the search
// stays the same.
template <size_t N> QString fieldText(const char (&field)[N])
{
    return fieldText(reinterpret_cast<const uint8_t(&)[N]>(field));
}

// A capacity in MiB as the camera sent it: truncated and held within 0..UINT32_MAX (converting a
// float beyond that is undefined); none for a value that is not a number or infinite, which tells
// nothing.
std::optional<quint32> mebibytes(float capacity)
{
    if (!std::isfinite(capacity)) {
        return std::nullopt;
    }
    constexpr double highest = std::numeric_limits<quint32>::max();
    // The bounds are doubles because UINT32_MAX, 4294967295, has no exact float. For example,
    // 1500.7 gives 1500, -3.0 gives 0 and 1e12 gives 4294967295.
    return quint32(std::clamp(std::trunc(double(capacity)), 0.0, highest));
}

} // namespace

const char* VehicleCameraControl::photoCaptureModeKey = "PhotoCaptureMode";
const char* VehicleCameraControl::photoLapseKey = "PhotoLapse";
const char* VehicleCameraControl::photoLapseCountKey = "PhotoLapseCount";
const char* VehicleCameraControl::thermalModeKey = "ThermalMode";
const char* VehicleCameraControl::thermalOpacityKey = "ThermalOpacity";

VehicleCameraControl::VehicleCameraControl(
    const mavlink_message_t& cameraInformation, CameraVehicle& vehicle, int componentId, QObject* parent)
    : MavlinkCameraControl(parent)
    , _vehicle(vehicle)
    , _componentId(componentId)
    , _cameraInformation(cameraInformation)
    , _streams(new QmlObjectListModel(this))
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    mavlink_camera_information_t info {};
    mavlink_decode_camera_information(&cameraInformation, &info);
    _flags = info.flags;
    _firmwareVersion = info.firmware_version;
    _focalLength = info.focal_length;
    _sensorSize = QSizeF(info.sensor_size_h, info.sensor_size_v);
    _resolution = QSize(info.resolution_h, info.resolution_v);
    _vendor = fieldText(info.vendor_name);
    _modelName = fieldText(info.model_name);
    _definitionUri = fieldText(info.cam_definition_uri);
    // Connected before the fetch below, because a cached definition emits dataReady while the
    // constructor is still running and the signal would otherwise be missed.
    connect(this, &MavlinkCameraControl::dataReady, this, &VehicleCameraControl::_onDefinitionData);

    // Choices not stored yet fall back to a single photo, a lapse of 1.0, a count of 0, the
    // blended thermal view and an opacity of 85.
    const QSettings settings;
    _photoCaptureMode = PhotoCaptureMode(settings.value(photoCaptureModeKey, int(PHOTO_CAPTURE_SINGLE)).toInt());
    _photoLapse = settings.value(photoLapseKey, 1.0).toDouble();
    _photoLapseCount = settings.value(photoLapseCountKey, 0).toInt();
    _thermalMode = ThermalViewMode(settings.value(thermalModeKey, int(THERMAL_BLEND)).toInt());
    _thermalOpacity = settings.value(thermalOpacityKey, 85.0).toDouble();

    // One start gives one status request. The timeout is connected only in
    // _startStreamInfoRequests, so until then, or on a camera without video streams, starting this
    // timer has no effect.
    _streamStatusTimer.setSingleShot(true);
    _recordTimer.setInterval(_vehicle.timing().recordTimeTickMs);
    connect(&_recordTimer, &QTimer::timeout, this, &VehicleCameraControl::_updateRecordTime);

    // Settled before the manager hands the camera out: trackingStatus is constant.
    int tracking = TRACKING_UNKNOWN;
    // The two capabilities add up: flags holding 512 + 1024 = 1536 end with the supported, point
    // and rectangle bits set, while a camera with neither flag stays at TRACKING_UNKNOWN.
    if (_hasFlag(hasTrackingPointFlag)) {
        tracking |= TRACKING_SUPPORTED | TRACKING_POINT;
    }
    if (_hasFlag(hasTrackingRectangleFlag)) {
        tracking |= TRACKING_SUPPORTED | TRACKING_RECTANGLE;
    }
    _trackingStatus = TrackingStatus(tracking);

    if (!_definitionUri.isEmpty()) {
        const QString name = CameraDefinitionCache::fileName(_vendor, _modelName, info.cam_definition_version);
        _cacheFile = CameraDefinitionCache::pathInside(_vehicle.parameterSavePath(), name);
        // An empty path costs only the cache; the definition is still fetched below.
        if (_cacheFile.isEmpty()) {
            qCWarning(CameraControlLog).noquote()
                << "Camera definition is not cached for vendor" << _vendor << "model" << _modelName;
        }
        // Ends in dataReady: at once from the cache, later after a download.
        _fetchDefinition(_definitionUri);
    } else {
        _completeInitialization();
    }
}

VehicleCameraControl::~VehicleCameraControl() = default;

// Expects the definition to be loaded or given up already, since isBasic() looks at the settings
// it produced. A basic camera is declared ready at once; any other becomes ready through
// _paramDone, after its parameters have been read. Must run only once per camera: a second run
// would connect commandResult twice and handle each result twice.
void VehicleCameraControl::_completeInitialization()
{
    const CameraTiming& timing = _vehicle.timing();
    if (isBasic()) {
        _requestCameraSettings();
        QTimer::singleShot(timing.streamStartMs, this, &VehicleCameraControl::_startStreamInfoRequests);
        _paramComplete = true;
        emit parametersReady();
    } else {
        _requestAllParameters();
        QTimer::singleShot(timing.settingsAfterParamsMs, this, &VehicleCameraControl::_requestCameraSettings);
    }
    connect(&_vehicle, &CameraVehicle::commandResult, this, &VehicleCameraControl::_onCommandResult);
    // Being single-shot and shared, a new start replaces the pending one, so several reasons to
    // ask for the capture status end in one request at the latest delay set.
    _captureStatusTimer.setSingleShot(true);
    connect(&_captureStatusTimer, &QTimer::timeout, this, &VehicleCameraControl::_requestCaptureStatus);
    QTimer::singleShot(timing.storageMs, this, &VehicleCameraControl::_requestStorageInfo);
    _captureStatusTimer.start(timing.captureStatusMs);
    emit infoChanged();
    if (_netManager) {
        // Possibly inside its reply's finished signal.
        _netManager->deleteLater();
        _netManager = nullptr;
    }
}

// Runs whenever a parameter I/O reports, and gets past the loop only when none is still waiting;
// null entries do not hold it up. It can reach the end more than once, for instance when a
// parameter reports again later, so what follows has to bear repetition.
void VehicleCameraControl::_paramDone()
{
    for (const KVXCameraParamIO* const io : std::as_const(_paramIO)) {
        if (io && !io->paramDone()) {
            return;
        }
    }
    _paramComplete = true;
    emit parametersReady();
    _startStreamInfoRequests();
}

// --- Definition parameters ---

KVXCameraParamIO* VehicleCameraControl::addParameter(Fact* fact)
{
    // Checks the parameter map and the group's facts, as a fact may exist without a parameter I/O.
    // The check comes before setParent, so a refused fact keeps its old parent.
    if (!fact || _paramIO.contains(fact->name()) || factExists(fact->name())) {
        return nullptr;
    }
    fact->setParent(this);
    QQmlEngine::setObjectOwnership(fact, QQmlEngine::CppOwnership);
    auto* const io = new KVXCameraParamIO(this, fact, &_vehicle);
    _paramIO.insert(fact->name(), io);
    _addFact(fact, fact->name());
    return io;
}

// Puts each parameter I/O into its requesting state first and sends the list request afterwards,
// so the answers find them already expecting a value.
void VehicleCameraControl::_requestAllParameters()
{
    for (auto it = _paramIO.cbegin(); it != _paramIO.cend(); ++it) {
        if (!it.value()) {
            qCCritical(CameraControlLog).noquote() << "KVXParamIO is NULL" << it.key();
            continue;
        }
        it.value()->setParamRequest();
    }
    const auto targetSystem = uint8_t(_vehicle.vehicleId());
    const auto targetComponent = uint8_t(_componentId);
    // The packer captures copies of the two target ids and not this object; the sender's own ids
    // and the channel are supplied by the vehicle when it calls the packer.
    _vehicle.sendMessage([targetSystem, targetComponent](
                             mavlink_message_t& message, uint8_t systemId, uint8_t componentId, uint8_t channel) {
        mavlink_pack_param_ext_request_list(systemId, componentId, channel, &message, targetSystem, targetComponent);
    });
}

void VehicleCameraControl::_sendCommand(
    int command, bool showError, float param1, float param2, float param3, float param4)
{
    _vehicle.sendCommand(_componentId, command, showError, param1, param2, param3, param4);
}

// --- Requests ---

void VehicleCameraControl::_requestCameraSettings()
{
    // The count is tested before it is raised: the first call (0) uses MAV_CMD_REQUEST_MESSAGE,
    // the second (1) the dedicated command, the third (2) the generic one again. A camera that
    // knows only one of the two is thus reached by the second attempt.
    if (_cameraSettingsRequestCount++ % 2 == 0) {
        _sendCommand(MAV_CMD_REQUEST_MESSAGE, false, MAVLINK_MSG_ID_CAMERA_SETTINGS);
    } else {
        _sendCommand(MAV_CMD_REQUEST_CAMERA_SETTINGS, false, 1);
    }
}

void VehicleCameraControl::_requestCaptureStatus()
{
    _sendCommand(MAV_CMD_REQUEST_CAMERA_CAPTURE_STATUS, false, 1);
}

void VehicleCameraControl::_requestStorageInfo()
{
    if (_storageInfoRetries++ % 2 == 0) {
        _sendCommand(MAV_CMD_REQUEST_MESSAGE, false, MAVLINK_MSG_ID_STORAGE_INFORMATION);
    } else {
        _sendCommand(MAV_CMD_REQUEST_STORAGE_INFORMATION, false, 0, 1);
    }
}

void VehicleCameraControl::_requestStreamInfo(uint8_t streamId)
{
    if (_streamInfoRequestCount++ % 2 == 0) {
        _sendCommand(MAV_CMD_REQUEST_MESSAGE, false, MAVLINK_MSG_ID_VIDEO_STREAM_INFORMATION, streamId);
    } else {
        _sendCommand(MAV_CMD_REQUEST_VIDEO_STREAM_INFORMATION, false, streamId);
    }
}

void VehicleCameraControl::_requestStreamStatus(uint8_t streamId)
{
    if (_streamInfoRetryCount % 2 == 0) {
        _sendCommand(MAV_CMD_REQUEST_MESSAGE, false, MAVLINK_MSG_ID_VIDEO_STREAM_STATUS, streamId);
    } else {
        _sendCommand(MAV_CMD_REQUEST_VIDEO_STREAM_STATUS, false, streamId);
    }
    // Arms the repeat: unless onVideoStreamStatusMessage stops the timer first, its timeout leads
    // through _requestCurrentStreamStatus back to here and the status is asked again.
    _streamStatusTimer.start(_vehicle.timing().streamStatusMs);
}

void VehicleCameraControl::_requestCurrentStreamStatus()
{
    // Without a current stream nothing is sent and the single-shot timer is not restarted, so the
    // polling ends here.
    if (KVXVideoStreamInfo* const stream = currentStreamInstance()) {
        _requestStreamStatus(uint8_t(stream->streamID()));
    }
}

void VehicleCameraControl::_requestTrackingStatus()
{
    _sendCommand(
        MAV_CMD_SET_MESSAGE_INTERVAL, true, MAVLINK_MSG_ID_CAMERA_TRACKING_IMAGE_STATUS, trackingStatusIntervalUs);
}

// --- Command results ---

void VehicleCameraControl::_onCommandResult(
    int vehicleId, int targetComponent, int command, int ackResult, int failureCode)
{
    // The vehicle's signal also carries results for other components, which must not touch this
    // camera's counters or state.
    if (vehicleId != _vehicle.vehicleId() || targetComponent != _componentId) {
        return;
    }
    // A command still in progress is not refused, since its final result is yet to come. A
    // non-zero failure code counts as a refusal even beside MAV_RESULT_ACCEPTED, because the
    // result then holds no real consent from the camera.
    const bool refused = (failureCode != 0 || ackResult != MAV_RESULT_ACCEPTED) && ackResult != MAV_RESULT_IN_PROGRESS;
    if (command == MAV_CMD_SET_CAMERA_MODE && refused) {
        _cameraModeRefused();
        return;
    }
    // Sent without the vehicle's own error message: the panel says it instead.
    if ((command == MAV_CMD_IMAGE_START_CAPTURE || command == MAV_CMD_VIDEO_START_CAPTURE) && refused) {
        // There is no return here: the refused capture still has to reach the branches below,
        // which ask for the capture status or set the photo state to idle.
        emit captureRefused(command == MAV_CMD_VIDEO_START_CAPTURE);
    }
    // Any refusal ends the reset: a denied one would otherwise hold every camera operation off for good.
    if (command == MAV_CMD_RESET_CAMERA_SETTINGS && refused) {
        _resetting = false;
        _setResetState(RESET_REFUSED);
        return;
    }
    // An in-progress result without a failure code matches none of these branches and changes
    // nothing. Denied and unsupported requests are not repeated, as the camera would only give the
    // same answer; temporary rejections and failures go to the retry logic.
    if (failureCode == 0 && ackResult == MAV_RESULT_ACCEPTED) {
        _commandAccepted(command);
    } else if (failureCode != 0 || ackResult == MAV_RESULT_TEMPORARILY_REJECTED || ackResult == MAV_RESULT_FAILED) {
        _commandFailed(command);
    } else if ((ackResult == MAV_RESULT_DENIED || ackResult == MAV_RESULT_UNSUPPORTED)
        && command == MAV_CMD_IMAGE_START_CAPTURE) {
        // A refusal is final and no capture status follows it: left in progress, the shutter would
        // stay locked for as long as the camera is connected.
        _updatePhotoCaptureStatus(PHOTO_CAPTURE_IDLE);
    }
}

// Acceptance only confirms the command. For the information requests it just clears the retry
// count, and the values follow in a message of their own.
void VehicleCameraControl::_commandAccepted(int command)
{
    const CameraTiming& timing = _vehicle.timing();
    switch (command) {
    case MAV_CMD_REQUEST_STORAGE_INFORMATION:
        _storageInfoRetries = 0;
        break;
    case MAV_CMD_REQUEST_CAMERA_CAPTURE_STATUS:
        _captureInfoRetries = 0;
        break;
    case MAV_CMD_RESET_CAMERA_SETTINGS:
        _resetting = false;
        _setResetState(RESET_DONE);
        // A basic camera has no definition parameters to read back, so its settings are requested
        // at once. Otherwise parameters and settings are re-read after separate delays, since a
        // reset may have changed any of them.
        if (isBasic()) {
            _requestCameraSettings();
        } else {
            QTimer::singleShot(timing.resetParamsMs, this, &VehicleCameraControl::_requestAllParameters);
            QTimer::singleShot(timing.resetSettingsMs, this, &VehicleCameraControl::_requestCameraSettings);
        }
        break;
    case MAV_CMD_IMAGE_START_CAPTURE:
        emit photoTaken();
        // The acknowledgement does not tell when the photo is finished. The status asked for here
        // does, and onCaptureStatusMessage keeps asking in single-photo mode until the camera
        // reports idle.
        _captureStatusTimer.start(timing.captureRetryMs);
        break;
    case MAV_CMD_VIDEO_START_CAPTURE:
        // Set from the acknowledgement so the recording clock starts without waiting for a status
        // message; the status requested next brings the camera's own recording time.
        _updateVideoCaptureStatus(VIDEO_CAPTURE_STATUS_RUNNING);
        _captureStatusTimer.start(timing.captureRetryMs);
        break;
    case MAV_CMD_VIDEO_STOP_CAPTURE:
        _updateVideoCaptureStatus(VIDEO_CAPTURE_STATUS_STOPPED);
        _captureStatusTimer.start(timing.captureRetryMs);
        break;
    default:
        break;
    }
}

// The panel switched when the mode was asked for; a camera that refused (or never answered) stays in
// its old mode, so the panel goes back to it and then shows whatever the camera reports.
void VehicleCameraControl::_cameraModeRefused()
{
    _applyCameraMode(_modeBeforeRequest);
    _requestCameraSettings();
}

void VehicleCameraControl::_commandFailed(int command)
{
    const CameraTiming& timing = _vehicle.timing();
    switch (command) {
    case MAV_CMD_REQUEST_STORAGE_INFORMATION:
        if (++_storageInfoRetries < maxRetries) {
            QTimer::singleShot(timing.retryMs, this, &VehicleCameraControl::_requestStorageInfo);
        }
        break;
    case MAV_CMD_REQUEST_CAMERA_CAPTURE_STATUS:
        // Failures one to four schedule another request and the fifth schedules none. An accepted
        // status request sets the count back to 0.
        if (++_captureInfoRetries < maxRetries) {
            _captureStatusTimer.start(timing.retryMs);
        }
        break;
    case MAV_CMD_RESET_CAMERA_SETTINGS:
        _resetting = false;
        break;
    case MAV_CMD_IMAGE_START_CAPTURE:
    case MAV_CMD_IMAGE_STOP_CAPTURE:
        // Shares its count with the status requests above. After a failed start or stop the
        // camera's real state is in doubt, so it is asked for; once the count reaches the limit,
        // idle is assumed so that the photo state cannot stay busy.
        if (++_captureInfoRetries < maxRetries) {
            _captureStatusTimer.start(timing.captureRetryMs);
        } else {
            _updatePhotoCaptureStatus(PHOTO_CAPTURE_IDLE);
        }
        break;
    default:
        break;
    }
}

// --- Status messages ---

void VehicleCameraControl::_applyCameraMode(CameraMode mode)
{
    // Camera settings messages repeat the current mode, so without this check each of them would
    // emit a change and push the pending stream status request further back.
    if (mode == _cameraMode) {
        return;
    }
    _cameraMode = mode;
    emit cameraModeChanged();
    _streamStatusTimer.start(_vehicle.timing().streamStatusMs);
}

void VehicleCameraControl::_updatePhotoCaptureStatus(PhotoCaptureStatus status)
{
    if (status != _photoCaptureStatus) {
        _photoCaptureStatus = status;
        emit photoCaptureStatusChanged();
    }
}

void VehicleCameraControl::_updateVideoCaptureStatus(VideoCaptureStatus status)
{
    if (status == _videoCaptureStatus) {
        return; // a repeated status keeps the running clock
    }
    _videoCaptureStatus = status;
    emit videoCaptureStatusChanged();
    // A new recording starts from zero. When a status message caused the change,
    // onCaptureStatusMessage puts the camera's own time back right after this call.
    if (status == VIDEO_CAPTURE_STATUS_RUNNING) {
        _recordTime = 0;
        _recordBaseMs = 0;
        _recordClock.start();
        _recordTimer.start();
    } else {
        _recordTimer.stop();
        _recordTime = 0;
        emit recordTimeChanged();
    }
}

void VehicleCameraControl::_updateRecordTime()
{
    // Worked out afresh from the base and the clock instead of adding a step per tick, so late
    // ticks cause no drift: a base of 12000 ms and 3500 ms elapsed give 15500.
    _recordTime = quint32(_recordBaseMs + (_recordClock.isValid() ? _recordClock.elapsed() : 0));
    emit recordTimeChanged();
}

void VehicleCameraControl::onCameraSettingsMessage(const mavlink_camera_settings_t& settings)
{
    _applyCameraMode(CameraMode(settings.mode_id));
    // NaN compares unequal to everything, itself included, so without the finite check a camera
    // that sends NaN would store it and emit a change with each message.
    if (std::isfinite(settings.zoomLevel) && double(settings.zoomLevel) != _zoomLevel) {
        _zoomLevel = settings.zoomLevel;
        emit zoomLevelChanged();
    }
    if (!std::isfinite(settings.focusLevel)) {
        return;
    }
    if (double(settings.focusLevel) != _focusLevel) {
        _focusLevel = settings.focusLevel;
        emit focusLevelChanged();
    }
}

void VehicleCameraControl::onCaptureStatusMessage(const mavlink_camera_capture_status_t& status)
{
    const std::optional<quint32> free = mebibytes(status.available_capacity);
    // An unusable capacity leaves the last known figure in place.
    if (free && *free != _storageFree) {
        _storageFree = *free;
        emit storageFreeChanged();
    }
    // Needed when the recording is already known to run, as _updateVideoCaptureStatus then returns
    // early and leaves the clock alone. A report of 61000 ms becomes the new base, and a tick 500
    // ms later shows 61500.
    if (status.recording_time_ms != 0) {
        _recordTime = status.recording_time_ms;
        _recordBaseMs = status.recording_time_ms;
        _recordClock.start();
        emit recordTimeChanged();
    }
    _updateVideoCaptureStatus(
        status.video_status > 1 ? VIDEO_CAPTURE_STATUS_UNDEFINED : VideoCaptureStatus(status.video_status));
    _updatePhotoCaptureStatus(
        status.image_status > 3 ? PHOTO_CAPTURE_STATUS_UNDEFINED : PhotoCaptureStatus(status.image_status));
    if (status.recording_time_ms != 0 && _videoCaptureStatus == VIDEO_CAPTURE_STATUS_RUNNING) {
        // The status just restarted the clock at zero; the camera's own time holds.
        _recordTime = status.recording_time_ms;
        _recordBaseMs = status.recording_time_ms;
        emit recordTimeChanged();
    }
    const CameraTiming& timing = _vehicle.timing();
    // Decides whether to go on polling, so it must follow both status updates above. Recording has
    // its own interval; an unfinished single photo, or an undefined photo status, is asked about
    // at the capture interval. In other cases no new request is scheduled here.
    if (_videoCaptureStatus == VIDEO_CAPTURE_STATUS_RUNNING) {
        _captureStatusTimer.start(timing.recordingStatusMs);
    } else if (_photoCaptureStatus != PHOTO_CAPTURE_IDLE && _photoCaptureMode == PHOTO_CAPTURE_SINGLE) {
        _captureStatusTimer.start(timing.captureRetryMs);
    }
    // One local picture is requested per status message received during an interval sequence, so
    // their number follows the messages and not the camera's shots.
    if (_photoCaptureStatus == PHOTO_CAPTURE_INTERVAL_IDLE
        || _photoCaptureStatus == PHOTO_CAPTURE_INTERVAL_IN_PROGRESS) {
        _grabLocalPhoto();
    }
}

void VehicleCameraControl::_grabLocalPhoto()
{
    CameraVideo* const video = _vehicle.video();
    const QString directory = _vehicle.photoSavePath();
    // Local pictures are an extra: with no video or no photo directory they are skipped silently.
    if (!video || directory.isEmpty()) {
        return;
    }
    QDir().mkpath(directory);
    // The milliseconds in the name keep pictures taken within the same second from sharing a file.
    video->grabImage(directory + QLatin1Char('/')
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hh.mm.ss.zzz")) + QStringLiteral(".jpg"));
}

void VehicleCameraControl::onStorageInformationMessage(const mavlink_storage_information_t& storage)
{
    // Capacities count only while the storage is ready; in any other state the last figures stay.
    // The status is updated last, so listeners to storageStatusChanged already see the matching
    // capacities.
    if (storage.status == STORAGE_STATUS_READY) {
        const std::optional<quint32> total = mebibytes(storage.total_capacity);
        const std::optional<quint32> free = mebibytes(storage.available_capacity);
        if (total && *total != _storageTotal) {
            _storageTotal = *total;
            emit storageTotalChanged();
        }
        if (free && *free != _storageFree) {
            _storageFree = *free;
            emit storageFreeChanged();
        }
    }
    if (StorageStatus(storage.status) != _storageStatus) {
        _storageStatus = StorageStatus(storage.status);
        emit storageStatusChanged();
    }
}

void VehicleCameraControl::onBatteryStatusMessage(const mavlink_battery_status_t& battery)
{
    // MAVLink sends -1 when the charge is not known. It is ignored, so the last real percentage
    // stays, and the field reads -1 until a first one arrives.
    if (battery.battery_remaining >= 0 && battery.battery_remaining != _batteryRemaining) {
        _batteryRemaining = battery.battery_remaining;
        emit batteryRemainingChanged();
    }
}

KVXCameraParamIO* VehicleCameraControl::_routeParamExt(const char (&paramId)[16], const char* unknownText) const
{
    const QString name = fieldText(paramId);
    const auto it = _paramIO.constFind(name);
    // Looking up the entry itself, not just its value, keeps an unknown name apart from a known
    // name with a null entry; each gets its own log line, and both return null for the callers to
    // check.
    if (it == _paramIO.cend()) {
        qCWarning(CameraControlLog).noquote() << unknownText << name;
        return nullptr;
    }
    if (!it.value()) {
        qCCritical(CameraControlLog).noquote() << "KVXParamIO is NULL" << name;
    }
    return it.value();
}

void VehicleCameraControl::onParamExtValueMessage(const mavlink_param_ext_value_t& value)
{
    if (KVXCameraParamIO* const io = _routeParamExt(value.param_id, "Received PARAM_EXT_VALUE for unknown param:")) {
        io->handleParamValue(value);
    }
}

void VehicleCameraControl::onParamExtAckMessage(const mavlink_param_ext_ack_t& ack)
{
    if (KVXCameraParamIO* const io = _routeParamExt(ack.param_id, "Received PARAM_EXT_ACK for unknown param:")) {
        io->handleParamAck(ack);
    }
}

void VehicleCameraControl::onTrackingImageStatusMessage(const mavlink_camera_tracking_image_status_t& tracking)
{
    // Active and visible are decided separately: a status that is neither zero nor active clears
    // the flag but still yields a rectangle while tracking is enabled.
    _trackingImageActive = tracking.tracking_status == CAMERA_TRACKING_STATUS_FLAGS_ACTIVE;
    if (tracking.tracking_status == 0 || !trackingEnabled()) {
        _trackingImageRect = QRectF();
    } else {
        _trackingImageRect = _trackingRectFromStatus(tracking);
    }
    emit trackingImageStatusChanged();
}

QRectF VehicleCameraControl::_trackingRectFromStatus(const mavlink_camera_tracking_image_status_t& tracking)
{
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    // A rectangle arrives as two corners, while other modes give a centre and a radius. With the
    // point at (0.5, 0.4) and no usable radius, 0.05 is taken: left 0.45, top 0.35, right 0.55.
    if (tracking.tracking_mode == CAMERA_TRACKING_MODE_RECTANGLE) {
        left = tracking.rec_top_x;
        top = tracking.rec_top_y;
        right = tracking.rec_bottom_x;
        bottom = tracking.rec_bottom_y;
    } else {
        double radius = tracking.radius;
        if (std::isnan(radius) || radius <= 0) {
            radius = 0.05;
        }
        left = tracking.point_x - radius;
        top = tracking.point_y - radius;
        right = tracking.point_x + radius;
        bottom = std::nan(""); // the view draws a square as high as it is wide
    }
    // NaN stays NaN: both comparisons are false.
    const auto limit = [](double value) { return value < 0 ? 0.0 : (value > 1 ? 1.0 : value); };
    QRectF rect;
    // Coordinates are fractions of the picture, so a right edge of 1.03 is cut to 1. QRectF stores
    // width and height, so a NaN bottom turns into a NaN height.
    rect.setCoords(limit(left), limit(top), limit(right), limit(bottom));
    return rect;
}

// --- Video streams ---

void VehicleCameraControl::_startStreamInfoRequests()
{
    if (!hasVideoStream()) {
        return;
    }
    // The connections are unique because _paramDone can come here repeatedly; a second connection
    // would run the slot twice per timeout and use up the retries twice as fast.
    connect(
        &_streamInfoTimer, &QTimer::timeout, this, &VehicleCameraControl::_streamInfoRetryTick, Qt::UniqueConnection);
    connect(&_streamStatusTimer, &QTimer::timeout, this, &VehicleCameraControl::_requestCurrentStreamStatus,
        Qt::UniqueConnection);
    // Stream ids start at 1, and 0 asks for all streams at once. The repeating timer then goes
    // after those that did not answer.
    _requestStreamInfo(0);
    _streamInfoTimer.start(_vehicle.timing().streamInfoRetryMs);
}

void VehicleCameraControl::_streamInfoRetryTick()
{
    _streamInfoRetryCount++;
    // The allowance grows with the number of streams: with one expected, five ticks send requests
    // and the sixth gives up; with three, the sixteenth does. The streams found so far are still
    // announced, so a partial list remains usable.
    if (_streamInfoRetryCount > maxRetries * _expectedStreamCount) {
        qCWarning(CameraControlLog) << "Giving up requesting video stream info";
        _streamInfoTimer.stop();
        if (_streams->count() > 0) {
            emit autoStreamChanged();
            _emitManagerStreamChanged();
        }
        return;
    }
    // Asks for one missing stream per tick, the lowest id first: with 1 and 3 of three known, it
    // requests 2.
    for (int id = 1; id <= _expectedStreamCount; id++) {
        if (!_findStreamById(id, false)) {
            _requestStreamInfo(uint8_t(id));
            return;
        }
    }
}

void VehicleCameraControl::onVideoStreamInformationMessage(const mavlink_video_stream_information_t& info)
{
    if (info.count == 0 || info.stream_id == 0 || info.stream_id > info.count) {
        // A stream must be one of those announced: ids run from 1 to count.
        qCWarning(CameraControlLog) << "Ignoring VIDEO_STREAM_INFORMATION with stream id" << info.stream_id << "of"
                                    << info.count;
        return;
    }
    _expectedStreamCount = info.count;
    // A repeated message for a known stream adds no second record. It still goes through the
    // completion check below.
    if (!_findStreamById(info.stream_id, false)) {
        auto* const stream = new KVXVideoStreamInfo(info, this);
        QQmlEngine::setObjectOwnership(stream, QQmlEngine::CppOwnership);
        _streams->append(stream);
        // Thermal streams are kept in _streams but get no label, so the two lists can differ in
        // length and a label's index is not an index into _streams.
        if (stream->isThermal()) {
            emit thermalStreamChanged();
        } else {
            _streamLabels.append(stream->name());
            emit streamsChanged();
            emit streamLabelsChanged();
        }
    }
    // Restarting the timer gives streams already on their way time to arrive before the next tick
    // asks for a missing one.
    if (_streams->count() < _expectedStreamCount) {
        _streamInfoTimer.start(_vehicle.timing().streamInfoNextMs);
        return;
    }
    _streamInfoTimer.stop();
    // Cleared so that a later round of discovery starts with its full allowance of retries.
    _streamInfoRetryCount = 0;
    emit autoStreamChanged();
    _emitManagerStreamChanged();
}

void VehicleCameraControl::onVideoStreamStatusMessage(const mavlink_video_stream_status_t& status)
{
    // Any stream status stops the repeat timer, even one whose id is not found below.
    _streamStatusTimer.stop();
    if (KVXVideoStreamInfo* const stream = _findStreamById(status.stream_id)) {
        stream->update(status);
    }
    _streamInfoRequestCount = 0;
}

// Callers that only test whether a stream is already known pass report as false, since a missing
// one is normal during discovery and should not be logged.
KVXVideoStreamInfo* VehicleCameraControl::_findStreamById(int streamId, bool report)
{
    for (int i = 0; i < _streams->count(); i++) {
        auto* const stream = qobject_cast<KVXVideoStreamInfo*>(_streams->get(i));
        if (!stream) {
            qCCritical(CameraControlLog) << "Null KVXVideoStreamInfo instance";
            continue;
        }
        if (stream->streamID() == streamId) {
            return stream;
        }
    }
    if (report) {
        qCWarning(CameraControlLog) << "Stream id not found:" << streamId;
    }
    return nullptr;
}

KVXVideoStreamInfo* VehicleCameraControl::_findStreamByName(const QString& name)
{
    for (int i = 0; i < _streams->count(); i++) {
        auto* const stream = qobject_cast<KVXVideoStreamInfo*>(_streams->get(i));
        if (!stream) {
            qCCritical(CameraControlLog) << "Null KVXVideoStreamInfo instance";
            continue;
        }
        // The first match wins when several streams have the same name.
        if (stream->name() == name) {
            return stream;
        }
    }
    return nullptr;
}

void VehicleCameraControl::_emitManagerStreamChanged()
{
    // The parent may be null or some other object; the cast then gives null and only this camera's
    // own signals are emitted.
    if (auto* const manager = qobject_cast<KVXCameraManager*>(parent())) {
        emit manager->streamChanged();
    }
}

void VehicleCameraControl::_writeSetting(const char* key, const QVariant& value)
{
    QSettings settings;
    settings.setValue(key, value);
}
