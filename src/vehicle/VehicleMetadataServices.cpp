#include "VehicleMetadataServices.h"

#include "ComponentInformationManager.h"
#include "FTPManager.h"
#include "KVXAppServices.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "mavlink_wire.h"
#include "msgs/command_ack.h"

#include <QtCore/QTimer>

namespace {

constexpr int mavCmdRequestMessage = 512; // MAV_CMD_REQUEST_MESSAGE
constexpr uint8_t mavResultAccepted = 0;
constexpr uint8_t mavResultInProgress = 5;

} // namespace

VehicleMetadataServices::VehicleMetadataServices(Vehicle& vehicle)
    : QObject(&vehicle)
    , _vehicle(vehicle)
{
    _ftpManager = new FTPManager(*this, &vehicle);
    _componentInformationManager = new ComponentInformationManager(*this, &vehicle);
    connect(&vehicle, &Vehicle::mavlinkMessageReceived, _ftpManager, &FTPManager::handleMavlinkMessage);
    connect(&vehicle, &Vehicle::mavlinkMessageReceived, this, &VehicleMetadataServices::_mavlinkMessageReceived);
}

VehicleMetadataServices::~VehicleMetadataServices()
{
    // Requests still open when the vehicle goes are not answered.
    qDeleteAll(_pendingRequests);
}

int VehicleMetadataServices::vehicleId() const
{
    return _vehicle.id();
}

int VehicleMetadataServices::firmwareType() const
{
    return _vehicle.firmwareType();
}

int VehicleMetadataServices::vehicleType() const
{
    return _vehicle.vehicleType();
}

FirmwarePlugin* VehicleMetadataServices::firmwarePlugin() const
{
    return _vehicle.firmwarePlugin();
}

SharedLinkInterfacePtr VehicleMetadataServices::primaryLink() const
{
    return _vehicle.vehicleLinkManager() ? _vehicle.vehicleLinkManager()->primaryLink() : SharedLinkInterfacePtr();
}

bool VehicleMetadataServices::transmitOnLink(LinkInterface* link, const mavlink_message_t& message)
{
    return _vehicle.transmitOnLink(link, message);
}

void VehicleMetadataServices::loadEventsMetadata(uint8_t componentId, const QString& file)
{
    emit eventsMetadataAvailable(componentId, file);
}

void VehicleMetadataServices::loadActuatorsMetadata(uint8_t componentId, const QString& file)
{
    emit actuatorsMetadataAvailable(componentId, file);
}

void VehicleMetadataServices::requestMessage(uint8_t componentId, uint32_t messageId, MessageRequestHandler handler)
{
    auto* const request = new PendingRequest;
    request->componentId = componentId;
    request->messageId = messageId;
    request->handler = std::move(handler);
    request->timer = std::make_unique<QTimer>();
    request->timer->setSingleShot(true);
    request->timer->setInterval(
        KVXAppServices::testMode() ? requestMessageIntervalTestMsecs : requestMessageIntervalMsecs);
    connect(request->timer.get(), &QTimer::timeout, this, [this, request] { _requestTimeout(request); });
    _pendingRequests.append(request);
    _sendRequestMessage(*request);
}

void VehicleMetadataServices::_sendRequestMessage(PendingRequest& request)
{
    request.tries++;
    request.timer->start();
    _vehicle.sendCommandLong(request.componentId, mavCmdRequestMessage, false, float(request.messageId));
}

void VehicleMetadataServices::_requestTimeout(PendingRequest* request)
{
    if (request->tries < requestMessageTries) {
        _sendRequestMessage(*request);
        return;
    }
    _finish(request, false, mavlink_message_t {});
}

void VehicleMetadataServices::_finish(PendingRequest* request, bool accepted, const mavlink_message_t& message)
{
    _pendingRequests.removeOne(request);
    const MessageRequestHandler handler = std::move(request->handler);
    // The timer may be the sender of this call: delete it after the handler's turn.
    request->timer.release()->deleteLater();
    delete request;
    handler(accepted, message);
}

void VehicleMetadataServices::_mavlinkMessageReceived(const mavlink_message_t& message)
{
    if (message.msgid == MAVLINK_MSG_ID_COMMAND_ACK) {
        mavlink_command_ack_t ack;
        mavlink_decode_command_ack(&message, &ack);
        if (ack.command != mavCmdRequestMessage || ack.result == mavResultAccepted
            || ack.result == mavResultInProgress) {
            return;
        }
        // Refused: the oldest request to that component ends without its message.
        for (PendingRequest* const request : std::as_const(_pendingRequests)) {
            if (request->componentId == message.compid) {
                _finish(request, false, mavlink_message_t {});
                return;
            }
        }
        return;
    }
    for (PendingRequest* const request : std::as_const(_pendingRequests)) {
        if (request->messageId == message.msgid && request->componentId == message.compid) {
            _finish(request, true, message);
            return;
        }
    }
}

FTPManager* Vehicle::ftpManager() const
{
    return _metadataServices ? _metadataServices->ftpManager() : nullptr;
}

ComponentInformationManager* Vehicle::componentInformationManager() const
{
    return _metadataServices ? _metadataServices->componentInformationManager() : nullptr;
}
