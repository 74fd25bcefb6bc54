/*
 * Forwards what a firmware plugin asks of one vehicle to that Vehicle and builds the vehicle-bound
 * helper objects a plugin may request. Attaching hands the plugin both the vehicle and this
 * object, through which its later calls come back. At most one plugin is attached at a time, and
 * destruction ends the attachment.
 */
#include "VehicleFirmwarePluginInterface.h"

#include "Autotune.h"
#include "CameraVehicleAdapter.h"
#include "FirmwarePlugin.h"
#include "GenericAutoPilotPlugin.h"
#include "KVXCameraManager.h"
#include "Vehicle.h"
#include "VehicleCameraControl.h"
#include "VehicleLinkManager.h"

VehicleFirmwarePluginInterface::VehicleFirmwarePluginInterface(Vehicle& vehicle)
    : _vehicle(vehicle)
{
}

VehicleFirmwarePluginInterface::~VehicleFirmwarePluginInterface()
{
    // Detaching here lets the plugin drop the vehicle while this object, which it was handed by
    // reference, still exists.
    attachTo(nullptr);
}

void VehicleFirmwarePluginInterface::attachTo(FirmwarePlugin* plugin)
{
    // The QPointer reads null once the plugin object is destroyed, so a plugin that went first
    // gets no call. Attaching the same plugin again detaches it and then attaches it anew.
    if (_plugin) {
        _plugin->detachVehicle(&_vehicle);
    }
    _plugin = plugin;
    if (plugin) {
        plugin->attachVehicle(&_vehicle, *this);
    }
}

QObject* VehicleFirmwarePluginInterface::vehicleObject()
{
    return &_vehicle;
}

int VehicleFirmwarePluginInterface::gcsSystemId()
{
    return _vehicle.services().systemId();
}

int VehicleFirmwarePluginInterface::firmwareMajorVersion()
{
    return _vehicle.firmwareMajorVersion();
}

int VehicleFirmwarePluginInterface::firmwareMinorVersion()
{
    return _vehicle.firmwareMinorVersion();
}

int VehicleFirmwarePluginInterface::firmwarePatchVersion()
{
    return _vehicle.firmwarePatchVersion();
}

int VehicleFirmwarePluginInterface::firmwareVersionType()
{
    return _vehicle.firmwareVersionType();
}

QString VehicleFirmwarePluginInterface::flightMode()
{
    return _vehicle.flightMode();
}

void VehicleFirmwarePluginInterface::setFlightMode(const QString& flightMode)
{
    _vehicle.setFlightMode(flightMode);
}

bool VehicleFirmwarePluginInterface::armed()
{
    return _vehicle.armed();
}

void VehicleFirmwarePluginInterface::setArmed(bool armed, bool showError)
{
    _vehicle.setArmed(armed, showError);
}

SharedLinkInterfacePtr VehicleFirmwarePluginInterface::primaryLink()
{
    return _vehicle.vehicleLinkManager()->primaryLink();
}

bool VehicleFirmwarePluginInterface::transmitOnLink(LinkInterface* link, const mavlink_message_t& message)
{
    return _vehicle.transmitOnLink(link, message);
}

void VehicleFirmwarePluginInterface::adoptFirmwarePluginData(FirmwarePluginInstanceData* data)
{
    _vehicle.adoptFirmwarePluginData(data);
}

FirmwarePluginInstanceData* VehicleFirmwarePluginInterface::firmwarePluginInstanceData()
{
    return _vehicle.firmwarePluginInstanceData();
}

AutoPilotPlugin* VehicleFirmwarePluginInterface::createGenericAutoPilotPlugin()
{
    return new GenericAutoPilotPlugin(&_vehicle, &_vehicle);
}

KVXCameraManager* VehicleFirmwarePluginInterface::createCameraManager()
{
    // The adapter moves into the manager through the unique_ptr. The manager is returned raw and
    // without a parent set here.
    return new KVXCameraManager(std::make_unique<CameraVehicleAdapter>(_vehicle));
}

MavlinkCameraControl* VehicleFirmwarePluginInterface::createCameraControl(
    const mavlink_message_t& cameraInformation, int componentId, QObject* parent)
{
    // A camera control needs the camera manager's cameraVehicle, so callers get null while the
    // vehicle has no manager.
    KVXCameraManager* const manager = _vehicle.cameraManager();
    return manager ? new VehicleCameraControl(cameraInformation, manager->cameraVehicle(), componentId, parent)
                   : nullptr;
}

Autotune* VehicleFirmwarePluginInterface::createAutotune()
{
    // The telemetry service vehicle is dereferenced unchecked and must exist before this call.
    return new Autotune(*_vehicle.telemetryServiceVehicle(), &_vehicle);
}
