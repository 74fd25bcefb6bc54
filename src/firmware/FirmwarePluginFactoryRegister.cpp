#include "FirmwarePluginFactoryRegister.h"

FirmwarePluginFactoryRegister* FirmwarePluginFactoryRegister::instance()
{
    // Deliberately never deleted: factories are static objects whose destruction order is unknown.
    static auto* theRegister = new FirmwarePluginFactoryRegister();
    return theRegister;
}
