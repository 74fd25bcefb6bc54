/*
 * Forwards each call to the one Vehicle bound at construction, so callers never have to say which
 * vehicle they mean. Nothing is cached here: each getter asks the vehicle again, and a changed
 * value shows at the next call. The vehicle is borrowed through a reference, which can't be
 * rebound, so it must outlive the calls made through this object.
 */
#include "VehicleParameterInterface.h"

#include "Vehicle.h"
#include "VehicleLinkManager.h"

// Only binds the reference and calls nothing on the vehicle, so this can run while the vehicle is
// still being constructed.
VehicleParameterInterface::VehicleParameterInterface(Vehicle& vehicle)
    : _vehicle(vehicle)
{
}

int VehicleParameterInterface::vehicleId() const
{
    return _vehicle.id();
}

int VehicleParameterInterface::gcsSystemId() const
{
    // The ground station's own id, taken from the vehicle's services; vehicleId() gives the
    // vehicle's instead.
    return _vehicle.services().systemId();
}

int VehicleParameterInterface::defaultComponentId() const
{
    return _vehicle.defaultComponentId();
}

int VehicleParameterInterface::firmwareType() const
{
    return _vehicle.firmwareType();
}

bool VehicleParameterInterface::isOfflineEditingVehicle() const
{
    return _vehicle.isOfflineEditingVehicle();
}

int VehicleParameterInterface::firmwareMajorVersion() const
{
    return _vehicle.firmwareMajorVersion();
}

int VehicleParameterInterface::firmwareMinorVersion() const
{
    return _vehicle.firmwareMinorVersion();
}

FirmwarePlugin* VehicleParameterInterface::firmwarePlugin() const
{
    return _vehicle.firmwarePlugin();
}

AutoPilotPlugin* VehicleParameterInterface::autopilotPlugin() const
{
    return _vehicle.autopilotPlugin();
}

SharedLinkInterfacePtr VehicleParameterInterface::primaryLink() const
{
    // Without a link manager the result is an empty pointer, so callers must test it before use.
    return _vehicle.vehicleLinkManager() ? _vehicle.vehicleLinkManager()->primaryLink() : SharedLinkInterfacePtr();
}

bool VehicleParameterInterface::transmitOnLink(LinkInterface* link, const mavlink_message_t& message)
{
    return _vehicle.transmitOnLink(link, message);
}

FTPManager* VehicleParameterInterface::ftpManager() const
{
    return _vehicle.ftpManager();
}

ComponentInformationManager* VehicleParameterInterface::componentInformationManager() const
{
    return _vehicle.componentInformationManager();
}

ParameterVehicleInterface::Description VehicleParameterInterface::description() const
{
    // Filled afresh at each call and returned by value.
    Description description;
    description.firmwareType = _vehicle.firmwareTypeString();
    description.vehicleType = _vehicle.vehicleTypeString();
    description.majorVersion = _vehicle.firmwareMajorVersion();
    description.minorVersion = _vehicle.firmwareMinorVersion();
    description.patchVersion = _vehicle.firmwarePatchVersion();
    description.versionType = _vehicle.firmwareVersionTypeString();
    description.gitHash = _vehicle.gitHash();
    return description;
}

void VehicleParameterInterface::setOfflineEditingDefaultComponentId(int componentId)
{
    _vehicle.setOfflineEditingDefaultComponentId(componentId);
}

void VehicleParameterInterface::sendCommandLong(int componentId, int command, bool showError, float param1,
    float param2, float param3, float param4, float param5, float param6, float param7)
{
    // The seven floats are passed by position, so a swapped pair would still compile; keep their
    // order.
    _vehicle.sendCommandLong(componentId, command, showError, param1, param2, param3, param4, param5, param6, param7);
}
