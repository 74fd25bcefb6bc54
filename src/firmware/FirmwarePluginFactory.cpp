#include "FirmwarePluginFactory.h"

#include "FirmwarePluginFactoryRegister.h"

FirmwarePluginFactory::FirmwarePluginFactory(QObject* parent)
    : QObject(parent)
{
    FirmwarePluginFactoryRegister::instance()->registerPluginFactory(this);
}

FirmwarePluginFactory::~FirmwarePluginFactory()
{
    FirmwarePluginFactoryRegister::instance()->unregisterPluginFactory(this);
}

QList<KVXMAVLink::VehicleClass_t> FirmwarePluginFactory::supportedVehicleClasses() const
{
    return KVXMAVLink::allVehicleClasses();
}
