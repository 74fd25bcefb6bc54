#pragma once

// One vehicle's side of its parameter manager (ParameterVehicleInterface): what the manager may
// read or ask of the vehicle. The vehicle makes one for the manager it makes, which keeps it.
//
// Threading: GUI thread only.

#include "ParameterVehicleInterface.h"

class VehicleParameterInterface : public ParameterVehicleInterface
{
public:
    explicit VehicleParameterInterface(Vehicle& vehicle);

    Vehicle* vehicle() const override { return &_vehicle; }
    int vehicleId() const override;
    int gcsSystemId() const override;
    int defaultComponentId() const override;
    int firmwareType() const override;
    bool isOfflineEditingVehicle() const override;
    int firmwareMajorVersion() const override;
    int firmwareMinorVersion() const override;
    FirmwarePlugin* firmwarePlugin() const override;
    AutoPilotPlugin* autopilotPlugin() const override;
    SharedLinkInterfacePtr primaryLink() const override;
    bool transmitOnLink(LinkInterface* link, const mavlink_message_t& message) override;
    FTPManager* ftpManager() const override;
    ComponentInformationManager* componentInformationManager() const override;
    Description description() const override;
    void setOfflineEditingDefaultComponentId(int componentId) override;
    void sendCommandLong(int componentId, int command, bool showError, float param1, float param2, float param3,
        float param4, float param5, float param6, float param7) override;

private:
    Vehicle& _vehicle;
};
