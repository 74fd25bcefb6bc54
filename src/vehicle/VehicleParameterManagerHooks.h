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
};
