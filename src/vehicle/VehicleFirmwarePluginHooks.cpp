/*
 * Answers the firmware plugins' questions about a vehicle by passing each call on to the vehicle
 * given as argument, and builds the vehicle-side objects they ask for. One shared instance serves
 * every vehicle; it keeps no state of its own, so each answer is as current as the vehicle's.
 * Apart from the plain conversion to QObject, the queries and commands use the pointer unchecked
 * and need a live vehicle.
 */
#include "VehicleFirmwarePluginHooks.h"

#include "Autotune.h"
#include "GenericAutoPilotPlugin.h"
#include "KVXCameraManager.h"
#include "Vehicle.h"
#include "VehicleCameraControl.h"
#include "VehicleLinkManager.h"

void VehicleFirmwarePluginHooks::ensureInstalled()
{
    // Process lifetime: plugins outlive every vehicle.
    static VehicleFirmwarePluginHooks hooks;
    // Comparing addresses makes repeated calls harmless, and puts this instance back if another
    // one was installed in between.
    if (FirmwarePluginVehicleHooks::installed() != &hooks) {
        FirmwarePluginVehicleHooks::install(&hooks);
    }
}

QObject* VehicleFirmwarePluginHooks::vehicleObject(Vehicle* vehicle)
{
    // The conversion to the base class needs the full Vehicle type, which is included here; a null
    // vehicle stays null.
    return vehicle;
}

int VehicleFirmwarePluginHooks::gcsSystemId(Vehicle* vehicle)
{
    return vehicle->services().systemId();
}

int VehicleFirmwarePluginHooks::firmwareMajorVersion(Vehicle* vehicle)
{
    return vehicle->firmwareMajorVersion();
}

int VehicleFirmwarePluginHooks::firmwareMinorVersion(Vehicle* vehicle)
{
    return vehicle->firmwareMinorVersion();
}

int VehicleFirmwarePluginHooks::firmwarePatchVersion(Vehicle* vehicle)
{
    return vehicle->firmwarePatchVersion();
}

int VehicleFirmwarePluginHooks::firmwareVersionType(Vehicle* vehicle)
{
    return vehicle->firmwareVersionType();
}

QString VehicleFirmwarePluginHooks::flightMode(Vehicle* vehicle)
{
    return vehicle->flightMode();
}

void VehicleFirmwarePluginHooks::setFlightMode(Vehicle* vehicle, const QString& flightMode)
{
    vehicle->setFlightMode(flightMode);
}

bool VehicleFirmwarePluginHooks::armed(Vehicle* vehicle)
{
    return vehicle->armed();
}

void VehicleFirmwarePluginHooks::setArmed(Vehicle* vehicle, bool armed, bool showError)
{
    vehicle->setArmed(armed, showError);
}

SharedLinkInterfacePtr VehicleFirmwarePluginHooks::primaryLink(Vehicle* vehicle)
{
    // Returned as a shared pointer, so a caller that passes the raw link to transmitOnLink can
    // keep it alive meanwhile by holding this one.
    return vehicle->vehicleLinkManager()->primaryLink();
}

bool VehicleFirmwarePluginHooks::transmitOnLink(Vehicle* vehicle, LinkInterface* link, const mavlink_message_t& message)
{
    return vehicle->transmitOnLink(link, message);
}

void VehicleFirmwarePluginHooks::adoptFirmwarePluginData(Vehicle* vehicle, FirmwarePluginInstanceData* data)
{
    vehicle->adoptFirmwarePluginData(data);
}

FirmwarePluginInstanceData* VehicleFirmwarePluginHooks::firmwarePluginInstanceData(Vehicle* vehicle)
{
    return vehicle->firmwarePluginInstanceData();
}

AutoPilotPlugin* VehicleFirmwarePluginHooks::createGenericAutoPilotPlugin(Vehicle* vehicle)
{
    return new GenericAutoPilotPlugin(vehicle, vehicle);
}

KVXCameraManager* VehicleFirmwarePluginHooks::createCameraManager(Vehicle* vehicle)
{
    // Each call builds a new manager; nothing here remembers an earlier one.
    return new KVXCameraManager(vehicle);
}

MavlinkCameraControl* VehicleFirmwarePluginHooks::createCameraControl(
    const mavlink_message_t& cameraInformation, Vehicle* vehicle, int componentId, QObject* parent)
{
    // The parent comes from the caller and is passed through, not replaced by the vehicle.
    return new VehicleCameraControl(cameraInformation, vehicle, componentId, parent);
}

Autotune* VehicleFirmwarePluginHooks::createAutotune(Vehicle* vehicle)
{
    return new Autotune(vehicle);
}
