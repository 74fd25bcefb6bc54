/*
 * Keeps the list of cameras of one vehicle, from discovery by MAVLink messages to removal after
 * silence. The first heartbeat of a camera component creates a record and a request for
 * CAMERA_INFORMATION; the answer makes a camera control, and later messages are decoded and handed
 * to the control with the sender's component id. A timer compares each answered record's last
 * heartbeat with the timeout and drops silent cameras. A simulated camera fills the list whenever
 * no real one is there, so the current index has something to point at. Joystick actions go to the
 * current camera, but only while this vehicle holds the joystick.
 */
#include "KVXCameraManager.h"

#include "CameraJoystick.h"
#include "CameraMetaData.h"
#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "KVXVideoStreamInfo.h"
#include "MavlinkCameraControl.h"
#include "QmlObjectListModel.h"
#include "SimulatedCameraControl.h"
#include "mavlink_enums.h"
#include "mavlink_wire.h"
#include "msgs/battery_status.h"
#include "msgs/camera_capture_status.h"
#include "msgs/camera_information.h"
#include "msgs/camera_settings.h"
#include "msgs/camera_tracking_image_status.h"
#include "msgs/heartbeat.h"
#include "msgs/param_ext_ack.h"
#include "msgs/param_ext_value.h"
#include "msgs/storage_information.h"
#include "msgs/video_stream_information.h"
#include "msgs/video_stream_status.h"

#include <QtQml/QQmlEngine>

#include <atomic>

// The category is defined in CameraMetaData.cpp, which logs under it too.
KVX_DECLARE_LOGGING_CATEGORY(KVXCameraManagerLog)

namespace {

constexpr int autopilotComponent = 1; // MAV_COMP_ID_AUTOPILOT1
constexpr int firstCameraComponent = 100; // MAV_COMP_ID_CAMERA
constexpr int lastCameraComponent = 105; // MAV_COMP_ID_CAMERA6

// One switch for all managers of the process, atomic so that it can be read and set without a
// lock.
std::atomic<bool> autopilotDiscovery { true };

// A request held back by another one to the same component is asked again this often, each a
// retry interval later; the other request ends well within that (its tries and message wait).
constexpr int maxBusyRetries = 20;

bool isCameraComponent(int componentId)
{
    // The autopilot counts as a camera only while the switch is on; ids 100 to 105 count
    // regardless of it.
    return (componentId == autopilotComponent && autopilotDiscovery)
        || (componentId >= firstCameraComponent && componentId <= lastCameraComponent);
}

} // namespace

KVXCameraManager::KVXCameraManager(std::unique_ptr<CameraVehicle> vehicle, QObject* parent)
    : QObject(parent)
    , _vehicle(std::move(vehicle))
    , _cameras(new QmlObjectListModel(this))
{
    _vehicle->setParent(nullptr); // held by the unique_ptr, deleted after the cameras that use it
    qRegisterMetaType<CameraMetaData*>("CameraMetaData");
    // Without this, the QML engine could take ownership of an object handed to it from an
    // invokable method and garbage-collect it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);

    _simulatedCamera = new SimulatedCameraControl(*_vehicle, this);
    _cameras->append(_simulatedCamera);
    _cameraLabels.append(_simulatedCamera->modelName());
    emit camerasChanged();
    emit cameraLabelsChanged();

    connect(
        _vehicle.get(), &CameraVehicle::parameterReadyVehicleAvailableChanged, this, &KVXCameraManager::_vehicleReady);
    connect(_vehicle.get(), &CameraVehicle::activeVehicleChanged, this, &KVXCameraManager::_activeVehicleChanged);
    connect(_vehicle.get(), &CameraVehicle::messageReceived, this, &KVXCameraManager::_mavlinkMessageReceived);
    connect(&_camerasLostHeartbeatTimer, &QTimer::timeout, this, &KVXCameraManager::_checkForLostCameras);
    // Both clocks must run before the first joystick step reads them, as elapsed() on a clock
    // never started is undefined. A side effect is that a step arriving within the first interval
    // after construction is dropped.
    _lastZoomChange.start();
    _lastCameraChange.start();
    _camerasLostHeartbeatTimer.start(_vehicle->timing().lostCheckIntervalMs);
}

KVXCameraManager::~KVXCameraManager()
{
    // The cameras use the vehicle interface until they go; it goes last.
    _camerasLostHeartbeatTimer.stop();
    // Takes the cameras off the list before they are deleted, so that the list is not left with
    // pointers to deleted objects.
    _cameras->clear();
    // Deletes the cameras here and not in the QObject destructor, which runs only after the
    // members, the vehicle interface among them, are gone. Searching the children also finds
    // cameras outside the list: the simulated one while a real one replaces it, and a dropped one
    // still waiting for deleteLater().
    qDeleteAll(findChildren<MavlinkCameraControl*>(Qt::FindDirectChildrenOnly));
}

bool KVXCameraManager::autopilotDiscoveryEnabled()
{
    return autopilotDiscovery;
}

void KVXCameraManager::setAutopilotDiscoveryEnabled(bool enabled)
{
    // Switching off also affects an autopilot camera already listed: its heartbeats are no longer
    // handled, so it is dropped as lost once the timeout has passed.
    autopilotDiscovery = enabled;
}

void KVXCameraManager::setTiming(const CameraTiming& timing)
{
    _vehicle->setTiming(timing);
    // Starting a running QTimer restarts it with the new interval; the other delays are read from
    // the vehicle when they are needed.
    _camerasLostHeartbeatTimer.start(timing.lostCheckIntervalMs);
}

MavlinkCameraControl* KVXCameraManager::simulatedCameraInstance() const
{
    return _simulatedCamera;
}

MavlinkCameraControl* KVXCameraManager::currentCameraInstance()
{
    // The index can briefly lie past the end, because _dropCamera() announces the shorter list
    // before it resets the index. Readers called in between get null.
    if (_currentCamera < _cameras->count() && _cameras->count() > 0) {
        return qobject_cast<MavlinkCameraControl*>(_cameras->get(_currentCamera));
    }
    return nullptr;
}

void KVXCameraManager::setCurrentCamera(int index)
{
    // Joystick steps rely on this check too: with a single camera the stepped index equals the
    // current one and nothing is announced.
    if (index == _currentCamera || index < 0 || index >= _cameras->count()) {
        return;
    }
    _currentCamera = index;
    emit currentCameraChanged();
    // The streams belong to the camera, so another camera means other streams as well.
    emit streamChanged();
}

KVXVideoStreamInfo* KVXCameraManager::currentStreamInstance()
{
    MavlinkCameraControl* camera = currentCameraInstance();
    return camera ? camera->currentStreamInstance() : nullptr;
}

KVXVideoStreamInfo* KVXCameraManager::thermalStreamInstance()
{
    MavlinkCameraControl* camera = currentCameraInstance();
    return camera ? camera->thermalStreamInstance() : nullptr;
}

const QVariantList& KVXCameraManager::cameraMetaDataList()
{
    return CameraMetaData::list();
}

void KVXCameraManager::_addCamera(MavlinkCameraControl* camera)
{
    QQmlEngine::setObjectOwnership(camera, QQmlEngine::CppOwnership);
    // The destructor deletes only direct children, so a camera made with another parent has to be
    // moved here.
    if (camera->parent() != this) {
        camera->setParent(this);
    }
    // The simulated camera is connected once, at construction.
    if (camera != _simulatedCamera) {
        connect(camera, &MavlinkCameraControl::currentStreamChanged, this, &KVXCameraManager::streamChanged);
        connect(camera, &MavlinkCameraControl::thermalStreamChanged, this, &KVXCameraManager::streamChanged);
    }
    _cameras->append(camera);
    _cameraLabels.append(camera->modelName());
    emit camerasChanged();
    emit cameraLabelsChanged();

    // The first real camera replaces the simulated one: [simulated, real] becomes [real]. An index
    // of 0 keeps its value but now names the real camera, hence the change signal without an
    // assignment. When _dropCamera() brings the simulated camera back it sits at position 1, so
    // this branch is not taken.
    if (_cameras->count() == 2 && _cameras->get(0) == _simulatedCamera) {
        // The simulated camera stays alive outside the list, to come back when this one goes.
        _cameras->removeAt(0);
        _cameraLabels.removeFirst();
        emit camerasChanged();
        emit cameraLabelsChanged();
        emit currentCameraChanged();
        // The current camera is another one now, and so may be its streams.
        emit streamChanged();
    }
}

void KVXCameraManager::_mavlinkMessageReceived(const mavlink_message_t& message)
{
    // Component ids repeat from one vehicle to the next, so the system id must match as well.
    if (message.sysid != _vehicle->vehicleId() || !isCameraComponent(message.compid)) {
        return;
    }
    switch (message.msgid) {
    case MAVLINK_MSG_ID_HEARTBEAT:
        _handleHeartbeat(message);
        break;
    case MAVLINK_MSG_ID_CAMERA_INFORMATION:
        _onCameraInformation(message);
        break;
    case MAVLINK_MSG_ID_CAMERA_SETTINGS:
        _forward(message, &mavlink_decode_camera_settings, &MavlinkCameraControl::onCameraSettingsMessage);
        break;
    case MAVLINK_MSG_ID_STORAGE_INFORMATION:
        _forward(message, &mavlink_decode_storage_information, &MavlinkCameraControl::onStorageInformationMessage);
        break;
    case MAVLINK_MSG_ID_CAMERA_CAPTURE_STATUS:
        _forward(message, &mavlink_decode_camera_capture_status, &MavlinkCameraControl::onCaptureStatusMessage);
        break;
    case MAVLINK_MSG_ID_VIDEO_STREAM_INFORMATION:
        _forward(
            message, &mavlink_decode_video_stream_information, &MavlinkCameraControl::onVideoStreamInformationMessage);
        break;
    case MAVLINK_MSG_ID_VIDEO_STREAM_STATUS:
        _forward(message, &mavlink_decode_video_stream_status, &MavlinkCameraControl::onVideoStreamStatusMessage);
        break;
    case MAVLINK_MSG_ID_CAMERA_TRACKING_IMAGE_STATUS:
        _forward(
            message, &mavlink_decode_camera_tracking_image_status, &MavlinkCameraControl::onTrackingImageStatusMessage);
        break;
    case MAVLINK_MSG_ID_PARAM_EXT_VALUE:
        _forward(message, &mavlink_decode_param_ext_value, &MavlinkCameraControl::onParamExtValueMessage);
        break;
    case MAVLINK_MSG_ID_PARAM_EXT_ACK:
        _forward(message, &mavlink_decode_param_ext_ack, &MavlinkCameraControl::onParamExtAckMessage);
        break;
    case MAVLINK_MSG_ID_BATTERY_STATUS:
        _forward(message, &mavlink_decode_battery_status, &MavlinkCameraControl::onBatteryStatusMessage);
        break;
    default:
        break;
    }
}

// Joins one decoder and one camera handler through their common payload type, so a mismatched pair
// in the switch does not compile. Messages from a component that has no camera in the list yet,
// for example before its CAMERA_INFORMATION, are dropped and not kept for later.
template <typename Payload>
void KVXCameraManager::_forward(const mavlink_message_t& message, void (*decode)(const mavlink_message_t*, Payload*),
    void (MavlinkCameraControl::*handler)(const Payload&))
{
    MavlinkCameraControl* const camera = _cameraForComponent(message.compid);
    if (!camera) {
        qCDebug(KVXCameraManagerLog) << "Message" << message.msgid << "from component" << message.compid
                                     << "without a camera";
        return;
    }
    Payload payload {};
    decode(&message, &payload); // zero-extends a trimmed payload
    (camera->*handler)(payload);
}

MavlinkCameraControl* KVXCameraManager::_cameraForComponent(int componentId)
{
    // Searches the list itself, so a camera outside it receives no messages.
    for (int i = 0; i < _cameras->count(); i++) {
        QObject* const entry = _cameras->get(i);
        if (!entry) {
            continue;
        }
        auto* const camera = qobject_cast<MavlinkCameraControl*>(entry);
        if (!camera) {
            qCCritical(KVXCameraManagerLog) << "Null MavlinkCameraControl instance";
            continue;
        }
        if (camera->componentId() == componentId) {
            return camera;
        }
    }
    return nullptr;
}

void KVXCameraManager::_handleHeartbeat(const mavlink_message_t& message)
{
    const QString key = QString::number(message.compid);
    const auto found = _cameraInfoRequest.constFind(key);
    // A known component is not asked again by its heartbeats, even while its answer is
    // outstanding; the retries belong to _requestCameraInformation(). The silence clock restarts
    // only after the answer, since _checkForLostCameras() skips unanswered records.
    if (found != _cameraInfoRequest.constEnd()) {
        CameraStruct* const record = found.value();
        if (!record) {
            qCWarning(KVXCameraManagerLog) << Q_FUNC_INFO << "_cameraInfoRequest[" << key << "] is null";
        } else if (record->infoReceived) {
            record->lastHeartbeat.start();
        }
        return;
    }
    auto* const record = new CameraStruct(message.compid, this);
    record->lastHeartbeat.start();
    // Inserted before the request goes out, so that an answer finds its record;
    // _onCameraInformation() ignores components without one.
    _cameraInfoRequest.insert(key, record);
    _requestCameraInformation(record);
}

void KVXCameraManager::_requestCameraInformation(CameraStruct* record)
{
    const int componentId = record->compID;
    qCDebug(KVXCameraManagerLog) << "Requesting CAMERA_INFORMATION from component" << componentId;
    // The record is the context: a camera dropped meanwhile hears nothing.
    _vehicle->requestMessage(
        record,
        [this, record, componentId](int result, int failureCode) {
            if (result == MAV_RESULT_ACCEPTED) {
                return; // the message itself arrives through the normal routing
            }
            // Only a request that was held back is repeated. With the default retry delay of 500
            // ms, 20 retries cover about 10 seconds; after that a busy result takes the same
            // fallback as a refusal or a missing answer.
            if (failureCode == CameraVehicle::RequestBusy && record->busyRetries < maxBusyRetries) {
                // Another MAV_CMD_REQUEST_MESSAGE to this component (the gimbal manager's, say)
                // held ours back unsent: the camera has said nothing yet, so ask it again once
                // that one has had time to end rather than fall back to the deprecated command,
                // which a camera that speaks only MAV_CMD_REQUEST_MESSAGE never answers.
                record->busyRetries++;
                // The record is the timer's context, so deleting it cancels the retry. The answer
                // may have arrived during the wait, through another request for instance, and then
                // no further one is sent.
                QTimer::singleShot(_vehicle->timing().retryMs, record, [this, record] {
                    if (!record->infoReceived) {
                        _requestCameraInformation(record);
                    }
                });
                return;
            }
            qCDebug(KVXCameraManagerLog) << "CAMERA_INFORMATION request failed with" << result << failureCode
                                         << "- asking with MAV_CMD_REQUEST_CAMERA_INFORMATION";
            // Neither request answered: the panel can offer no more than the autopilot's simple
            // trigger, and the operator is told which component that is.
            _vehicle->sendCommandWithHandler(
                this,
                [record = QPointer<CameraStruct>(record), componentId](int fallbackResult, int) {
                    // This handler's context is the manager, so it can run after the record was
                    // deleted; the QPointer is then null and the operator is not bothered. The
                    // same holds if the information arrived in spite of the failed command.
                    if (fallbackResult != MAV_RESULT_ACCEPTED && record && !record->infoReceived) {
                        KVXAppServices::showAppMessage(
                            tr("Camera component %1 does not answer its information requests: only the simple "
                               "camera trigger is offered.")
                                .arg(componentId));
                    }
                },
                componentId, MAV_CMD_REQUEST_CAMERA_INFORMATION, 1);
        },
        componentId, MAVLINK_MSG_ID_CAMERA_INFORMATION);
}

void KVXCameraManager::_onCameraInformation(const mavlink_message_t& message)
{
    CameraStruct* const record = _cameraInfoRequest.value(QString::number(message.compid));
    // Each record accepts one CAMERA_INFORMATION. A repeated one, such as the answers to both
    // kinds of request, would otherwise list the same camera twice.
    if (!record || record->infoReceived) {
        return;
    }
    mavlink_camera_information_t info {};
    mavlink_decode_camera_information(&message, &info);
    if (!memchr(info.vendor_name, 0, sizeof(info.vendor_name))
        || !memchr(info.model_name, 0, sizeof(info.model_name))) {
        // A name that fills its field is taken whole (the camera reads it up to the field's end).
        qCDebug(KVXCameraManagerLog) << "CAMERA_INFORMATION with an unterminated name from" << message.compid;
    }
    // Set before the camera is made, and kept even when the factory returns null. From here on,
    // heartbeats restart the silence clock and the lost-camera check covers the record.
    record->infoReceived = true;
    // The camera has just answered: its silence counts from here. (From its first heartbeat, an
    // answer that took longer than the timeout would drop the camera the moment it is listed.)
    record->lastHeartbeat.start();
    qCDebug(KVXCameraManagerLog) << "CAMERA_INFORMATION from component" << message.compid;
    MavlinkCameraControl* const camera = _vehicle->makeCameraControl(message, message.compid, this);
    if (camera) {
        _addCamera(camera);
    }
}

void KVXCameraManager::_checkForLostCameras()
{
    const int timeoutMs = _vehicle->timing().lostTimeoutMs;
    const QStringList keys = _cameraInfoRequest.keys();
    for (const QString& key : keys) {
        CameraStruct* const record = _cameraInfoRequest.value(key);
        // The comparison is strict: with the default timeout, 5000 ms of silence keeps the camera
        // and 5001 ms drops it. As the check runs every 500 ms, the loss is normally noticed up to
        // half a second later.
        if (!record || !record->infoReceived || record->lastHeartbeat.elapsed() <= timeoutMs) {
            continue;
        }
        _dropCamera(key, record);
        // Of two cameras lost together, the second goes on the next tick.
        return; // at most one camera per tick
    }
}

void KVXCameraManager::_dropCamera(const QString& key, CameraStruct* record)
{
    // Null when the firmware plugin made no control for this component; then only the record is
    // removed.
    MavlinkCameraControl* const camera = _cameraForComponent(record->compID);
    if (camera) {
        // The simulated camera joins before the last real one leaves, so the list is never
        // announced empty: [lost] becomes [lost, simulated], then [simulated].
        if (_cameras->count() == 1) {
            _addCamera(_simulatedCamera);
        }
        const QString name = camera->modelName();
        qCWarning(KVXCameraManagerLog).noquote() << "Camera" << name << "stopped transmitting. Removing from list.";
        _cameraLabels.removeOne(name);
        _cameras->removeAt(int(_cameras->objectList().indexOf(camera)));
        emit cameraLabelsChanged();
        emit camerasChanged();
        // Deleted only once control returns to the event loop, so that receivers of the signals
        // can still let go of the pointer.
        camera->deleteLater();
        // The selection goes back to the first entry whichever camera was lost, since removing an
        // entry can shift the positions of the others.
        _currentCamera = 0;
        emit currentCameraChanged();
        emit streamChanged();
    }
    // With the record gone, the next heartbeat of this component counts as a first one and starts
    // discovery again. Deleting the record also silences the request handler and the retry timer
    // that use it as their context.
    _cameraInfoRequest.remove(key);
    delete record;
}

void KVXCameraManager::_vehicleReady(bool ready)
{
    // Parameters may become ready for a vehicle that is not the active one; its manager must leave
    // the joystick alone.
    if (!ready || !_vehicle->isActiveVehicle()) {
        return;
    }
    _activeJoystickChanged(_vehicle->activeJoystick());
    // The ready signal can come more than once. The flag keeps the connection single, so that one
    // joystick change is not handled twice.
    if (!_followsJoystick) {
        _followsJoystick = true;
        connect(_vehicle.get(), &CameraVehicle::activeJoystickChanged, this, &KVXCameraManager::_activeJoystickChanged);
    }
}

void KVXCameraManager::_activeVehicleChanged(bool isActive)
{
    // Another vehicle took over: its manager takes the joystick, this one lets it go.
    if (isActive || !_followsJoystick) {
        return;
    }
    _followsJoystick = false;
    disconnect(_vehicle.get(), &CameraVehicle::activeJoystickChanged, this, &KVXCameraManager::_activeJoystickChanged);
    // Passing null cuts the joystick's signals, so its buttons no longer reach this vehicle's
    // cameras.
    _activeJoystickChanged(nullptr);
}

void KVXCameraManager::_activeJoystickChanged(CameraJoystick* joystick)
{
    // Runs even when the same joystick is passed again, as a repeated ready signal does; otherwise
    // its signals would be connected twice and one press would act twice.
    if (_activeJoystick) {
        disconnect(_activeJoystick, nullptr, this, nullptr);
    }
    _activeJoystick = joystick;
    if (!joystick) {
        return;
    }
    connect(joystick, &CameraJoystick::stepZoom, this, &KVXCameraManager::_stepZoom);
    connect(joystick, &CameraJoystick::startContinuousZoom, this, &KVXCameraManager::_startZoom);
    connect(joystick, &CameraJoystick::stopContinuousZoom, this, &KVXCameraManager::_stopZoom);
    connect(joystick, &CameraJoystick::stepCamera, this, &KVXCameraManager::_stepCamera);
    connect(joystick, &CameraJoystick::stepStream, this, &KVXCameraManager::_stepStream);
    connect(joystick, &CameraJoystick::triggerCamera, this, &KVXCameraManager::_triggerCamera);
    connect(joystick, &CameraJoystick::startVideoRecord, this, &KVXCameraManager::_startVideoRecording);
    connect(joystick, &CameraJoystick::stopVideoRecord, this, &KVXCameraManager::_stopVideoRecording);
    connect(joystick, &CameraJoystick::toggleVideoRecord, this, &KVXCameraManager::_toggleVideoRecording);
}

void KVXCameraManager::_stepZoom(int direction)
{
    // With the default of 40 ms, a step 40 ms after the last accepted one is dropped and one after
    // 41 ms passes. Dropped steps leave the clock running, so a fast stream of steps is thinned
    // out and not blocked altogether.
    if (_lastZoomChange.elapsed() <= _vehicle->timing().zoomStepMs) {
        return;
    }
    _lastZoomChange.start();
    if (MavlinkCameraControl* const camera = currentCameraInstance()) {
        camera->stepZoom(direction);
    }
}

void KVXCameraManager::_startZoom(int direction)
{
    // Start and stop are not rate-limited as the steps are: a dropped stop would leave the camera
    // zooming.
    if (MavlinkCameraControl* const camera = currentCameraInstance()) {
        camera->startZoom(direction);
    }
}

void KVXCameraManager::_stopZoom()
{
    if (MavlinkCameraControl* const camera = currentCameraInstance()) {
        camera->stopZoom();
    }
}

namespace {

// Steps through count entries, wrapping at both ends.
int steppedIndex(int current, int direction, int count)
{
    // With three entries, stepping up from 2 gives 3 and wraps to 0, and stepping down from 0
    // gives -1 and wraps to 2. A larger step past an end lands on the opposite end and does not
    // count on from there: from 1 by 5 gives 0.
    int index = current + direction;
    if (index < 0) {
        index = count - 1;
    } else if (index >= count) {
        index = 0;
    }
    return index;
}

} // namespace

void KVXCameraManager::_stepCamera(int direction)
{
    // Camera and stream steps share this clock, so with the default of 1000 ms a stream step
    // within a second of a camera step is dropped, and the other way round.
    if (_lastCameraChange.elapsed() <= _vehicle->timing().cameraStepMs) {
        return;
    }
    _lastCameraChange.start();
    setCurrentCamera(steppedIndex(_currentCamera, direction, _cameras->count()));
}

void KVXCameraManager::_stepStream(int direction)
{
    if (_lastCameraChange.elapsed() <= _vehicle->timing().cameraStepMs) {
        return;
    }
    // Restarted before the camera is looked at, so a step on a camera without streams uses up the
    // interval too.
    _lastCameraChange.start();
    MavlinkCameraControl* const camera = currentCameraInstance();
    if (!camera || !camera->streams()) {
        return;
    }
    camera->setCurrentStream(steppedIndex(camera->currentStream(), direction, camera->streams()->count()));
}

void KVXCameraManager::_triggerCamera()
{
    // The current camera is looked up at each press, so the action follows a change of selection
    // without reconnecting the joystick.
    if (MavlinkCameraControl* const camera = currentCameraInstance()) {
        camera->takePhoto();
    }
}

void KVXCameraManager::_startVideoRecording()
{
    if (MavlinkCameraControl* const camera = currentCameraInstance()) {
        camera->startVideoRecording();
    }
}

void KVXCameraManager::_stopVideoRecording()
{
    if (MavlinkCameraControl* const camera = currentCameraInstance()) {
        camera->stopVideoRecording();
    }
}

void KVXCameraManager::_toggleVideoRecording()
{
    // Whether this starts or stops is left to the camera; the manager keeps no recording state of
    // its own.
    if (MavlinkCameraControl* const camera = currentCameraInstance()) {
        camera->toggleVideoRecording();
    }
}
