#include "APMFirmwarePluginFactory.h"

#include "KVXMAVLink.h"

// Registers at static initialisation, before the PX4 factory (this file comes first in the library).
APMFirmwarePluginFactory apmFirmwarePluginFactory;

FirmwarePlugin* APMFirmwarePluginFactory::firmwarePluginForAutopilot(int, int)
{
    return nullptr;
}

QList<int> APMFirmwarePluginFactory::supportedFirmwareClasses() const
{
    return { KVXMAVLink::FirmwareClassArduPilot };
}
