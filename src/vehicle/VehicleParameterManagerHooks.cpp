/*
 * Answers a parameter manager's requests from the vehicle passed with each call. The object keeps
 * no vehicle of its own, so a single instance serves them all. ensureInstalled() registers that
 * instance with the base class and has to run before anything looks for the installed hooks. The
 * vehicle pointer is dereferenced without a test, so callers must pass a live vehicle.
 */
#include "VehicleParameterManagerHooks.h"

#include "Vehicle.h"
#include "VehicleLinkManager.h"

void VehicleParameterManagerHooks::ensureInstalled()
{
    // Process lifetime: managers may outlive the vehicle that made them only inside its destructor.
    static VehicleParameterManagerHooks hooks;
    // Installs only when the hooks in place are not this object. Repeated calls therefore change
    // nothing once it is installed, and each new vehicle can call this without knowing whether it
    // is the first.
    if (ParameterManagerVehicleHooks::installed() != &hooks) {
        ParameterManagerVehicleHooks::install(&hooks);
    }
}

int VehicleParameterManagerHooks::vehicleId(Vehicle* vehicle)
{
    return vehicle->id();
}

int VehicleParameterManagerHooks::gcsSystemId(Vehicle* vehicle)
{
    // This id belongs to the ground station, not to the vehicle, whose own id comes from
    // vehicleId().
    return vehicle->services().systemId();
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
    // The link manager is tested because it can be null; the caller then gets an empty shared
    // pointer and has to handle having no link.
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

ParameterManagerVehicleHooks::Description VehicleParameterManagerHooks::description(Vehicle* vehicle)
{
    // Gathers the firmware and vehicle details in one struct at the time of the call. A caller
    // that keeps it must ask again to see later changes.
    Description description;
    description.firmwareType = vehicle->firmwareTypeString();
    description.vehicleType = vehicle->vehicleTypeString();
    description.majorVersion = vehicle->firmwareMajorVersion();
    description.minorVersion = vehicle->firmwareMinorVersion();
    description.patchVersion = vehicle->firmwarePatchVersion();
    description.versionType = vehicle->firmwareVersionTypeString();
    description.gitHash = vehicle->gitHash();
    return description;
}

void VehicleParameterManagerHooks::setOfflineEditingDefaultComponentId(Vehicle* vehicle, int componentId)
{
    vehicle->setOfflineEditingDefaultComponentId(componentId);
}

void VehicleParameterManagerHooks::sendCommandLong(Vehicle* vehicle, int componentId, int command, bool showError,
    float param1, float param2, float param3, float param4, float param5, float param6, float param7)
{
    // The vehicle moves from first argument to call target and the rest keep their order. The
    // compiler would not notice two swapped floats or ids.
    vehicle->sendCommandLong(componentId, command, showError, param1, param2, param3, param4, param5, param6, param7);
}
