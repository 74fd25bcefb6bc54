#include "APMFirmwarePluginFactory.h"

#include "ArduCopterFirmwarePlugin.h"
#include "ArduPlaneFirmwarePlugin.h"
#include "ArduRoverFirmwarePlugin.h"
#include "ArduSubFirmwarePlugin.h"
#include "KVXMAVLink.h"
#include "mavlink_enums.h"

// Registers at static initialisation, before the PX4 factory (this file comes first in the library).
APMFirmwarePluginFactory apmFirmwarePluginFactory;

APMFirmwarePluginFactory::APMFirmwarePluginFactory() = default;

APMFirmwarePluginFactory::~APMFirmwarePluginFactory() = default;

namespace {

template <typename Plugin> FirmwarePlugin* made(std::unique_ptr<Plugin>& plugin)
{
    if (!plugin) {
        plugin = std::make_unique<Plugin>();
    }
    // The plugin outlives the managers it reaches (a process may make the application more than
    // once, as the tests do): hand it the current ones on every lookup.
    plugin->setServices(GroundStationServices::processServices());
    return plugin.get();
}

} // namespace

FirmwarePlugin* APMFirmwarePluginFactory::firmwarePluginForAutopilot(int autopilot, int vehicleType)
{
    if (autopilot != KVXMAVLink::FirmwareClassArduPilot) {
        return nullptr;
    }
    switch (vehicleType) {
    case MAV_TYPE_FIXED_WING:
    case MAV_TYPE_VTOL_TAILSITTER_DUOROTOR:
    case MAV_TYPE_VTOL_TAILSITTER_QUADROTOR:
    case MAV_TYPE_VTOL_TILTROTOR:
    case MAV_TYPE_VTOL_FIXEDROTOR:
    case MAV_TYPE_VTOL_TAILSITTER:
    case MAV_TYPE_VTOL_TILTWING:
    case MAV_TYPE_VTOL_RESERVED5:
        return made(_plane);
    case MAV_TYPE_QUADROTOR:
    case MAV_TYPE_COAXIAL:
    case MAV_TYPE_HELICOPTER:
    case MAV_TYPE_HEXAROTOR:
    case MAV_TYPE_OCTOROTOR:
    case MAV_TYPE_TRICOPTER:
        return made(_copter);
    case MAV_TYPE_GROUND_ROVER:
    case MAV_TYPE_SURFACE_BOAT:
        return made(_rover);
    case MAV_TYPE_SUBMARINE:
        return made(_sub);
    default:
        // The generic plugin serves it.
        return nullptr;
    }
}

QList<int> APMFirmwarePluginFactory::supportedFirmwareClasses() const
{
    return { KVXMAVLink::FirmwareClassArduPilot };
}
