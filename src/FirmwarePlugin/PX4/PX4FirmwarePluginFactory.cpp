#include "PX4FirmwarePluginFactory.h"

#include "KVXMAVLink.h"
#include "PX4FirmwarePlugin.h"

// Registers at static initialisation, after the ArduPilot factory.
PX4FirmwarePluginFactory px4FirmwarePluginFactory;

PX4FirmwarePluginFactory::~PX4FirmwarePluginFactory() = default;

FirmwarePlugin* PX4FirmwarePluginFactory::firmwarePluginForAutopilot(int autopilot, int)
{
    if (autopilot != KVXMAVLink::FirmwareClassPX4) {
        return nullptr;
    }
    // One plugin for every PX4 vehicle type, made on first demand and kept until the process ends.
    if (!_plugin) {
        _plugin = std::make_unique<PX4FirmwarePlugin>();
    }
    // The plugin outlives the managers it reaches (a process may make the application more than
    // once, as the tests do): hand it the current ones on every lookup.
    _plugin->setServices(GroundStationServices::processServices());
    return _plugin.get();
}

QList<int> PX4FirmwarePluginFactory::supportedFirmwareClasses() const
{
    return { KVXMAVLink::FirmwareClassPX4 };
}
