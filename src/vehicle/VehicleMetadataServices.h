#pragma once

// The vehicle's side of the FTP client and the component information: it makes both (children of
// the vehicle), routes the vehicle's messages to the FTP client and answers what they ask of the
// vehicle. The hand-over of events and actuator metadata is announced by signals until the
// vehicle's own loaders exist.
//
// Message requests (COMPONENT_METADATA, COMPONENT_INFORMATION) go through requestMessage only: it
// sends MAV_CMD_REQUEST_MESSAGE itself, up to three times, and waits for the message. When the
// vehicle's command queue with its result handlers exists, requestMessage is the one place to
// switch over to Vehicle::requestMessage.
//
// Threading: GUI thread only.

#include "MetadataVehicleInterface.h"

#include <QtCore/QList>
#include <QtCore/QObject>

#include <memory>

class ComponentInformationManager;
class QTimer;

class VehicleMetadataServices : public QObject, public MetadataVehicleInterface
{
    Q_OBJECT

public:
    explicit VehicleMetadataServices(Vehicle& vehicle);
    ~VehicleMetadataServices() override;

    ComponentInformationManager* componentInformationManager() const { return _componentInformationManager; }

    Vehicle* vehicle() const override { return &_vehicle; }
    int vehicleId() const override;
    int firmwareType() const override;
    int vehicleType() const override;
    FirmwarePlugin* firmwarePlugin() const override;
    FTPManager* ftpManager() const override { return _ftpManager; }
    SharedLinkInterfacePtr primaryLink() const override;
    bool transmitOnLink(LinkInterface* link, const mavlink_message_t& message) override;
    void requestMessage(uint8_t componentId, uint32_t messageId, MessageRequestHandler handler) override;
    void loadEventsMetadata(uint8_t componentId, const QString& file) override;
    void loadActuatorsMetadata(uint8_t componentId, const QString& file) override;

    static constexpr int requestMessageTries = 3;
    static constexpr int requestMessageIntervalMsecs = 1000;
    static constexpr int requestMessageIntervalTestMsecs = 50;

signals:
    void eventsMetadataAvailable(uint8_t componentId, const QString& file);
    void actuatorsMetadataAvailable(uint8_t componentId, const QString& file);

private slots:
    void _mavlinkMessageReceived(const mavlink_message_t& message);

private:
    struct PendingRequest {
        uint8_t componentId = 0;
        uint32_t messageId = 0;
        MessageRequestHandler handler;
        int tries = 0;
        std::unique_ptr<QTimer> timer;
    };

    void _sendRequestMessage(PendingRequest& request);
    void _requestTimeout(PendingRequest* request);
    void _finish(PendingRequest* request, bool accepted, const mavlink_message_t& message);

    Vehicle& _vehicle;
    FTPManager* _ftpManager = nullptr; // child of the vehicle
    ComponentInformationManager* _componentInformationManager = nullptr; // child of the vehicle
    QList<PendingRequest*> _pendingRequests; // owned
};
