/*
 * Enrols each factory from the base constructor, where the register only stores the pointer
 * because the derived overrides cannot be called yet.
 */
#include "FirmwarePluginFactory.h"

#include "FirmwarePluginFactoryRegister.h"
#include "KVXMAVLink.h"

FirmwarePluginFactory::FirmwarePluginFactory()
{
    FirmwarePluginFactoryRegister::instance()->registerPluginFactory(this);
}

QList<int> FirmwarePluginFactory::supportedVehicleClasses() const
{
    return KVXMAVLink::allVehicleClasses();
}
