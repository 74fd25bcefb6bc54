#include "PX4FirmwarePluginFactory.h"

#include "KVXMAVLink.h"

// Registers at static initialisation, after the ArduPilot factory.
PX4FirmwarePluginFactory px4FirmwarePluginFactory;

FirmwarePlugin* PX4FirmwarePluginFactory::firmwarePluginForAutopilot(int, int)
{
    return nullptr;
}

QList<int> PX4FirmwarePluginFactory::supportedFirmwareClasses() const
{
    return { KVXMAVLink::FirmwareClassPX4 };
}
