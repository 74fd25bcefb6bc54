#include "FirmwarePluginManager.h"

#include "FirmwarePluginFactory.h"
#include "FirmwarePluginFactoryRegister.h"
#include "KVXLoggingCategory.h"
#include "KVXMAVLink.h"
#include "KVXProcessWide.h"

KVX_LOGGING_CATEGORY(FirmwarePluginManagerLog, "kvx.firmwareplugin.firmwarepluginmanager")

FirmwarePluginManager::FirmwarePluginManager() = default;

FirmwarePluginManager* FirmwarePluginManager::instance()
{
    return KVXProcessWide<FirmwarePluginManager>::instance();
}

QList<int> FirmwarePluginManager::knownFirmwareClasses()
{
    if (!_knownFirmwareClasses) {
        QList<int> classes;
        for (FirmwarePluginFactory* factory : FirmwarePluginFactoryRegister::instance()->pluginFactories()) {
            classes.append(factory->supportedFirmwareClasses());
        }
        classes.append(KVXMAVLink::FirmwareClassGeneric);
        _knownFirmwareClasses = classes;
    }
    return *_knownFirmwareClasses;
}

QList<int> FirmwarePluginManager::vehicleClassesForFirmwareClass(int firmwareClass)
{
    if (FirmwarePluginFactory* factory = _factoryForFirmwareClass(firmwareClass)) {
        return factory->supportedVehicleClasses();
    }
    if (firmwareClass == KVXMAVLink::FirmwareClassGeneric) {
        QList<int> classes = KVXMAVLink::allVehicleClasses();
        classes.removeAll(KVXMAVLink::VehicleClassGeneric);
        return classes;
    }
    qCWarning(FirmwarePluginManagerLog) << "Request for unknown firmware plugin factory" << firmwareClass;
    return {};
}

FirmwarePluginFactory* FirmwarePluginManager::_factoryForFirmwareClass(int firmwareClass) const
{
    for (FirmwarePluginFactory* factory : FirmwarePluginFactoryRegister::instance()->pluginFactories()) {
        if (factory->supportedFirmwareClasses().contains(firmwareClass)) {
            return factory;
        }
    }
    return nullptr;
}
