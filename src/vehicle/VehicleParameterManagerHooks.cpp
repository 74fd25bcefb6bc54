#include "VehicleParameterManagerHooks.h"

#include "Vehicle.h"
#include "VehicleLinkManager.h"

void VehicleParameterManagerHooks::ensureInstalled()
{
    // Process lifetime: managers may outlive the vehicle that made them only inside its destructor.
    static VehicleParameterManagerHooks hooks;
    if (ParameterManagerVehicleHooks::installed() != &hooks) {
        ParameterManagerVehicleHooks::install(&hooks);
    }
}

int VehicleParameterManagerHooks::vehicleId(Vehicle* vehicle)
{
    return vehicle->id();
}

int VehicleParameterManagerHooks::defaultComponentId(Vehicle* vehicle)
{
    return vehicle->defaultComponentId();
}

int VehicleParameterManagerHooks::firmwareType(Vehicle* vehicle)
{
    return vehicle->firmwareType();
}

bool VehicleParameterManagerHooks::isOfflineEditingVehicle(Vehicle* vehicle)
{
    return vehicle->isOfflineEditingVehicle();
}

int VehicleParameterManagerHooks::firmwareMajorVersion(Vehicle* vehicle)
{
    return vehicle->firmwareMajorVersion();
}

int VehicleParameterManagerHooks::firmwareMinorVersion(Vehicle* vehicle)
{
    return vehicle->firmwareMinorVersion();
}

FirmwarePlugin* VehicleParameterManagerHooks::firmwarePlugin(Vehicle* vehicle)
{
    return vehicle->firmwarePlugin();
}

AutoPilotPlugin* VehicleParameterManagerHooks::autopilotPlugin(Vehicle* vehicle)
{
    return vehicle->autopilotPlugin();
}

SharedLinkInterfacePtr VehicleParameterManagerHooks::primaryLink(Vehicle* vehicle)
{
    return vehicle->vehicleLinkManager() ? vehicle->vehicleLinkManager()->primaryLink() : SharedLinkInterfacePtr();
}

bool VehicleParameterManagerHooks::transmitOnLink(
    Vehicle* vehicle, LinkInterface* link, const mavlink_message_t& message)
{
    return vehicle->transmitOnLink(link, message);
}

FTPManager* VehicleParameterManagerHooks::ftpManager(Vehicle* vehicle)
{
    return vehicle->ftpManager();
}

ComponentInformationManager* VehicleParameterManagerHooks::componentInformationManager(Vehicle* vehicle)
{
    return vehicle->componentInformationManager();
}
