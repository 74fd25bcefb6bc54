/*
 * Stands between a vehicle and its FTP client and component information manager. The constructor
 * creates both, feeds the vehicle's messages to the FTP client and connects the metadata signals
 * back to the vehicle; most other calls pass straight through. A message request is wrapped in a
 * heap record, listed in _pendingRequests until the vehicle answers, and its detailed outcome is
 * reduced to received or not for the caller's handler.
 */
#include "VehicleMetadataServices.h"

#include "ComponentInformationManager.h"
#include "FTPManager.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"

VehicleMetadataServices::VehicleMetadataServices(Vehicle& vehicle)
    : QObject(&vehicle)
    , _vehicle(vehicle)
{
    _ftpManager = new FTPManager(*this, &vehicle);
    _componentInformationManager = new ComponentInformationManager(*this, &vehicle);
    connect(&vehicle, &Vehicle::mavlinkMessageReceived, _ftpManager, &FTPManager::handleMavlinkMessage);
    // Direct: the file may be a download that is deleted as soon as the hand-over returns.
    connect(this, &VehicleMetadataServices::eventsMetadataAvailable, &vehicle, &Vehicle::loadEventsMetadata,
        Qt::DirectConnection);
    connect(this, &VehicleMetadataServices::actuatorsMetadataAvailable, &vehicle, &Vehicle::loadActuatorsMetadata,
        Qt::DirectConnection);
}

VehicleMetadataServices::~VehicleMetadataServices()
{
    // Requests still open when the vehicle goes are not answered.
    qDeleteAll(_pendingRequests);
}

int VehicleMetadataServices::gcsSystemId() const
{
    return _vehicle.services().systemId();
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
    // Empty without a link manager, so callers must test the result before using it.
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
    auto* const request = new PendingRequest { this, std::move(handler) };
    // Listed before the request is placed, so that an answer arriving within the call below finds
    // the record in the list.
    _pendingRequests.append(request);
    _vehicle.requestMessage(&VehicleMetadataServices::_requestMessageResult, request, componentId, int(messageId));
}

void VehicleMetadataServices::_requestMessageResult(
    void* resultHandlerData, int, MessageRequestOutcome outcome, const mavlink_message_t& message)
{
    auto* const request = static_cast<PendingRequest*>(resultHandlerData);
    request->services->_pendingRequests.removeOne(request);
    // The handler is moved out and the record freed before the call, so nothing here is touched
    // afterwards and the handler may place new requests.
    const MessageRequestHandler handler = std::move(request->handler);
    delete request;
    handler(outcome == OutcomeReceived, message);
}

FTPManager* Vehicle::ftpManager() const
{
    // Null as long as the vehicle has no metadata services.
    return _metadataServices ? _metadataServices->ftpManager() : nullptr;
}

ComponentInformationManager* Vehicle::componentInformationManager() const
{
    return _metadataServices ? _metadataServices->componentInformationManager() : nullptr;
}
