#pragma once

// The vehicle's side of ParameterManagerVehicleHooks: what a parameter manager may read or ask of
// its vehicle. Installed by the first vehicle that is built, before it makes its parameter manager.
//
// Threading: GUI thread only.

#include "ParameterManagerVehicleHooks.h"

class VehicleParameterManagerHooks : public ParameterManagerVehicleHooks
{
public:
    static void ensureInstalled();

    int vehicleId(Vehicle* vehicle) override;
    int gcsSystemId(Vehicle* vehicle) override;
    int defaultComponentId(Vehicle* vehicle) override;
    int firmwareType(Vehicle* vehicle) override;
    bool isOfflineEditingVehicle(Vehicle* vehicle) override;
    int firmwareMajorVersion(Vehicle* vehicle) override;
    int firmwareMinorVersion(Vehicle* vehicle) override;
    FirmwarePlugin* firmwarePlugin(Vehicle* vehicle) override;
    AutoPilotPlugin* autopilotPlugin(Vehicle* vehicle) override;
    SharedLinkInterfacePtr primaryLink(Vehicle* vehicle) override;
    bool transmitOnLink(Vehicle* vehicle, LinkInterface* link, const mavlink_message_t& message) override;
    FTPManager* ftpManager(Vehicle* vehicle) override;
    ComponentInformationManager* componentInformationManager(Vehicle* vehicle) override;
    Description description(Vehicle* vehicle) override;
    void setOfflineEditingDefaultComponentId(Vehicle* vehicle, int componentId) override;
    void sendCommandLong(Vehicle* vehicle, int componentId, int command, bool showError, float param1, float param2,
        float param3, float param4, float param5, float param6, float param7) override;
};
