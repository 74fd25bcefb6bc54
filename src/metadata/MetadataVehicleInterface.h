#pragma once

// What the FTP client and the component information classes need of their vehicle. The vehicle
// area implements it (VehicleMetadataServices); tests may hand in their own. Keeping it this narrow
// lets this library sit below the vehicle and know it only by declaration.
//
// Threading: GUI thread only.

#include "LinkInterface.h"
#include "mavlink_types.h"

#include <QtCore/QString>

#include <functional>

class FirmwarePlugin;
class FTPManager;
class Vehicle;

class MetadataVehicleInterface
{
public:
    // accepted: the vehicle accepted the request and the message arrived (it is then filled in).
    using MessageRequestHandler = std::function<void(bool accepted, const mavlink_message_t& message)>;

    virtual ~MetadataVehicleInterface() = default;

    virtual Vehicle* vehicle() const = 0;
    virtual int vehicleId() const = 0;
    // The ground station's own MAVLink system id (what it sends as, and what replies address).
    virtual int gcsSystemId() const = 0;
    virtual int firmwareType() const = 0; // MAV_AUTOPILOT
    virtual int vehicleType() const = 0; // MAV_TYPE
    virtual FirmwarePlugin* firmwarePlugin() const = 0;
    virtual FTPManager* ftpManager() const = 0;

    // Null when the vehicle has no link.
    virtual SharedLinkInterfacePtr primaryLink() const = 0;
    virtual bool transmitOnLink(LinkInterface* link, const mavlink_message_t& message) = 0;

    // MAV_CMD_REQUEST_MESSAGE for messageId to the component; the handler is called exactly once.
    virtual void requestMessage(uint8_t componentId, uint32_t messageId, MessageRequestHandler handler) = 0;

    // Hand-over of the downloaded events and actuator metadata (an empty file: none was obtained).
    virtual void loadEventsMetadata(uint8_t componentId, const QString& file) = 0;
    virtual void loadActuatorsMetadata(uint8_t componentId, const QString& file) = 0;
};
