/*
 * Connects the camera code to one Vehicle by forwarding its signals and passing calls on to the
 * vehicle, its services and its managers. Each call tests the weak vehicle pointer before using it
 * and falls back to null, zero, false or an empty string. Answers that arrive later, to commands,
 * message requests and downloads, travel through handlers copied at the time of the call. Message
 * requests additionally need a heap object, which _requestDone takes back and frees.
 */
#include "CameraVehicleAdapter.h"

#include "AppSettings.h"
#include "CameraVideo.h"
#include "FTPManager.h"
#include "FirmwarePlugin.h"
#include "FlyViewSettings.h"
#include "KVXCorePlugin.h"
#include "LinkInterface.h"
#include "MAVLinkProtocol.h"
#include "MultiVehicleManager.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleCommandRequest.h"
#include "VehicleJoystickLink.h"
#include "VehicleLinkManager.h"
#include "mavlink_enums.h"
#include "mavlink_types.h"

#include <memory>

CameraVehicleAdapter::CameraVehicleAdapter(Vehicle& vehicle, QObject* parent)
    : CameraVehicle(parent)
    , _vehicle(&vehicle)
{
    // Signals connected to signals: messages and command results are passed on as they come,
    // without a slot in between.
    connect(&vehicle, &Vehicle::mavlinkMessageReceived, this, &CameraVehicle::messageReceived);
    connect(&vehicle, &Vehicle::mavCommandResult, this, &CameraVehicle::commandResult);
    // The manager is found as the vehicle's parent. With any other parent the two manager signals
    // are simply not forwarded.
    if (auto* const manager = qobject_cast<MultiVehicleManager*>(vehicle.parent())) {
        connect(manager, &MultiVehicleManager::parameterReadyVehicleAvailableChanged, this,
            &CameraVehicle::parameterReadyVehicleAvailableChanged);
        // The manager names the vehicle that became active; the cameras only learn whether it is
        // theirs. The test for a non-null active matters once the vehicle is gone: two null
        // pointers would compare equal and report an active vehicle.
        connect(manager, &MultiVehicleManager::activeVehicleChanged, this,
            [this](Vehicle* active) { emit activeVehicleChanged(active && active == _vehicle); });
    }
}

CameraVehicleAdapter::~CameraVehicleAdapter() = default;

int CameraVehicleAdapter::vehicleId() const
{
    // MAVLink gives no system the id 0, so it can stand for no vehicle.
    return _vehicle ? _vehicle->id() : 0;
}

void CameraVehicleAdapter::sendCommand(int componentId, int command, bool showError, float param1, float param2,
    float param3, float param4, float param5, float param6, float param7)
{
    if (_vehicle) {
        _vehicle->sendCommandLong(
            componentId, command, showError, param1, param2, param3, param4, param5, param6, param7);
    }
}

void CameraVehicleAdapter::sendCommandWithHandler(
    QObject* context, const CommandHandler& handler, int componentId, int command, float param1, float param2)
{
    // The handler is not called on this path, so a caller must not wait for an answer without a
    // vehicle.
    if (!_vehicle) {
        return;
    }
    VehicleCommandRequest request;
    request.command = command;
    request.component = componentId;
    request.param1 = param1;
    request.param2 = param2;
    request.context = context;
    // The handler is captured by value, because the reference parameter ends with this call while
    // the result comes later.
    request.resultHandler
        = [handler](const VehicleCommandResult& result) { handler(result.result, result.failureCode); };
    _vehicle->sendCommandRequest(request);
}

namespace {

// One message request the vehicle holds by address. A child of the vehicle, made after its request
// list, so the list (and any later call into this) goes first; answered ones delete themselves.
class PendingRequest : public QObject
{
public:
    PendingRequest(QObject* requester, CameraVehicle::RequestHandler requestHandler, QObject* parent)
        : QObject(parent)
        , context(requester)
        , handler(std::move(requestHandler))
    {
    }
    // Weak, because the requester may be destroyed while its request is still open; _requestDone
    // then drops the answer.
    QPointer<QObject> context;
    CameraVehicle::RequestHandler handler;
};

} // namespace

void CameraVehicleAdapter::requestMessage(
    QObject* context, const RequestHandler& handler, int componentId, int messageId)
{
    if (!_vehicle) {
        return;
    }
    // The callback gets a single untyped pointer, so requester and handler travel together in one
    // heap object. The lambda captures nothing and can therefore serve as a plain function
    // pointer.
    auto* const pending = new PendingRequest(context, handler, _vehicle);
    _vehicle->requestMessage([](void* requestData, int commandResult, MessageRequestOutcome outcome,
                                 const mavlink_message_t&) { _requestDone(requestData, commandResult, int(outcome)); },
        pending, componentId, messageId);
}

// Translates the vehicle's outcome into a command result and a failure code. A received message
// gives MAV_RESULT_ACCEPTED with RequestAnswered. A message timeout after an accepted command
// gives MAV_RESULT_FAILED with RequestNoAnswer. Outcomes without a case of their own keep the
// command's result and RequestAnswered.
void CameraVehicleAdapter::_requestDone(void* data, int commandResult, int outcome)
{
    // Takes ownership first, so the request is freed on the early return as well. It must
    // therefore run only once per request.
    const std::unique_ptr<PendingRequest> request(static_cast<PendingRequest*>(data));
    if (!request->context) {
        return;
    }
    int result = commandResult;
    int failure = RequestAnswered;
    switch (outcome) {
    case OutcomeReceived:
        result = MAV_RESULT_ACCEPTED;
        break;
    case OutcomeCommandNoAck:
    case OutcomeMessageTimeout:
        failure = RequestNoAnswer;
        break;
    case OutcomeCommandBusy:
        failure = RequestBusy;
        break;
    default:
        break;
    }
    if (outcome != OutcomeReceived && result == MAV_RESULT_ACCEPTED) {
        result = MAV_RESULT_FAILED; // accepted, but the message never came
    }
    request->handler(result, failure);
}

bool CameraVehicleAdapter::sendMessage(const Packer& pack)
{
    VehicleLinkManager* const links = _vehicle ? _vehicle->vehicleLinkManager() : nullptr;
    // The shared pointer is held to the end of the call, so the link outlives both the packing and
    // the sending.
    const SharedLinkInterfacePtr link = links ? links->primaryLink() : SharedLinkInterfacePtr();
    if (!link) {
        return false;
    }
    mavlink_message_t message {};
    // The link has to be chosen before packing, because MAVLink keeps sequence numbers and signing
    // state per channel. The sender is the ground station's system and component id, not the
    // vehicle's.
    pack(message, uint8_t(_vehicle->services().systemId()), uint8_t(MAVLinkProtocol::componentId()),
        link->mavlinkChannel());
    return _vehicle->transmitOnLink(link.get(), message);
}

void CameraVehicleAdapter::triggerSimpleCamera()
{
    if (_vehicle) {
        _vehicle->triggerSimpleCamera();
    }
}

MavlinkCameraControl* CameraVehicleAdapter::makeCameraControl(
    const mavlink_message_t& cameraInformation, int componentId, QObject* parent)
{
    if (!_vehicle || !_vehicle->firmwarePlugin()) {
        return nullptr;
    }
    return _vehicle->firmwarePlugin()->createCameraControl(cameraInformation, _vehicle, componentId, parent);
}

CameraVideo* CameraVehicleAdapter::video() const
{
    // Looked up on each call rather than kept, so a service registered later is found. The cast
    // gives null when the service is missing or of another type.
    return _vehicle ? qobject_cast<CameraVideo*>(_vehicle->service(CameraVideo::staticMetaObject.className()))
                    : nullptr;
}

Fact* CameraVehicleAdapter::showSimpleCameraControl() const
{
    // Each step on the way to the setting may be missing, and the null is handed down to the
    // result.
    SettingsManager* const settings = _vehicle ? _vehicle->services().settings() : nullptr;
    FlyViewSettings* const flyView = settings ? settings->flyViewSettings() : nullptr;
    return flyView ? flyView->showSimpleCameraControl() : nullptr;
}

QString CameraVehicleAdapter::photoSavePath() const
{
    SettingsManager* const settings = _vehicle ? _vehicle->services().settings() : nullptr;
    AppSettings* const app = settings ? settings->appSettings() : nullptr;
    return app ? app->photoSavePath() : QString();
}

QString CameraVehicleAdapter::parameterSavePath() const
{
    SettingsManager* const settings = _vehicle ? _vehicle->services().settings() : nullptr;
    AppSettings* const app = settings ? settings->appSettings() : nullptr;
    return app ? app->parameterSavePath() : QString();
}

bool CameraVehicleAdapter::downloadFile(QObject* context, const FileHandler& handler, int componentId,
    const QString& uri, const QString& directory, const QString& fileName)
{
    FTPManager* const ftp = _vehicle ? _vehicle->ftpManager() : nullptr;
    // The context is required because the completion handler is tied to its lifetime.
    if (!ftp || !context) {
        return false;
    }
    // Connected before the download starts and only for it: the manager runs one transfer at a
    // time, so the next completion is this one.
    const QMetaObject::Connection connection = connect(
        ftp, &FTPManager::downloadComplete, context,
        [handler](const QString& file, const QString& error) { handler(file, error); }, Qt::SingleShotConnection);
    if (!ftp->download(uint8_t(componentId), uri, directory, fileName, true)) {
        // A refused start must take the connection back, otherwise the end of the transfer already
        // running would reach this handler.
        disconnect(connection);
        return false;
    }
    return true;
}

bool CameraVehicleAdapter::localCameraDefinitionFile(const QString& model, QFile& file) const
{
    // Asks the application's plugin and not the vehicle, so this also works once the vehicle is
    // gone.
    KVXCorePlugin* const corePlugin = KVXCorePlugin::instance();
    return corePlugin && corePlugin->localCameraDefinitionFile(model, file);
}

bool CameraVehicleAdapter::isActiveVehicle() const
{
    return _vehicle && _vehicle->isActiveVehicle();
}

CameraJoystick* CameraVehicleAdapter::activeJoystick() const
{
    // Also looked up on each call, so the answer follows the joystick service as it comes and
    // goes.
    VehicleJoystickLink* const link
        = _vehicle ? VehicleJoystickLink::of(_vehicle->service(VehicleJoystickLink::serviceKey)) : nullptr;
    return link ? link->cameraActions() : nullptr;
}
