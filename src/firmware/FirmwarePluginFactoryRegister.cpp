#include "FirmwarePluginFactoryRegister.h"

FirmwarePluginFactoryRegister* FirmwarePluginFactoryRegister::instance()
{
    // Deliberately never destroyed: factories of static storage unregister during exit.
    static FirmwarePluginFactoryRegister* const theRegister = new FirmwarePluginFactoryRegister();
    return theRegister;
}

void FirmwarePluginFactoryRegister::registerPluginFactory(FirmwarePluginFactory* factory)
{
    if (!_factories.contains(factory)) {
        _factories.append(factory);
    }
}

void FirmwarePluginFactoryRegister::unregisterPluginFactory(FirmwarePluginFactory* factory)
{
    _factories.removeAll(factory);
}
