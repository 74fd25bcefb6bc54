#pragma once

// The vehicle's side of the FTP client and the component information: it makes both (children of
// the vehicle), routes the vehicle's messages to the FTP client and answers what they ask of the
// vehicle. Events and actuator metadata are announced by signals that go on to
// Vehicle::loadEventsMetadata and Vehicle::loadActuatorsMetadata.
//
// Message requests (COMPONENT_METADATA, COMPONENT_INFORMATION) go through the vehicle's
// requestMessage and its command queue.
//
// Threading: GUI thread only.

#include "MetadataVehicleInterface.h"
#include "Vehicle.h"

#include <QtCore/QList>
#include <QtCore/QObject>

class ComponentInformationManager;

class VehicleMetadataServices : public QObject, public MetadataVehicleInterface
{
    Q_OBJECT

public:
    explicit VehicleMetadataServices(Vehicle& vehicle);
    ~VehicleMetadataServices() override;

    ComponentInformationManager* componentInformationManager() const { return _componentInformationManager; }

    Vehicle* vehicle() const override { return &_vehicle; }
    int vehicleId() const override;
    int gcsSystemId() const override;
    int firmwareType() const override;
    int vehicleType() const override;
    FirmwarePlugin* firmwarePlugin() const override;
    FTPManager* ftpManager() const override { return _ftpManager; }
    SharedLinkInterfacePtr primaryLink() const override;
    bool transmitOnLink(LinkInterface* link, const mavlink_message_t& message) override;
    void requestMessage(uint8_t componentId, uint32_t messageId, MessageRequestHandler handler) override;
    void loadEventsMetadata(uint8_t componentId, const QString& file) override;
    void loadActuatorsMetadata(uint8_t componentId, const QString& file) override;

signals:
    void eventsMetadataAvailable(uint8_t componentId, const QString& file);
    void actuatorsMetadataAvailable(uint8_t componentId, const QString& file);

private:
    struct PendingRequest {
        VehicleMetadataServices* services = nullptr;
        MessageRequestHandler handler;
    };

    static void _requestMessageResult(void* resultHandlerData, int commandResult, MessageRequestOutcome outcome,
        const mavlink_message_t& message);

    Vehicle& _vehicle;
    FTPManager* _ftpManager = nullptr; // child of the vehicle
    ComponentInformationManager* _componentInformationManager = nullptr; // child of the vehicle
    QList<PendingRequest*> _pendingRequests; // owned; those the vehicle never answers go with it
};
