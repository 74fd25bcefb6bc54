/*
 * Picks the plugin for an autopilot and vehicle type by searching the factory register, and tells
 * which firmware and vehicle classes exist. Both the plugin and the vehicle-class lookup go
 * through factoryForFirmwareClass, so they agree on which factory speaks for a class. The firmware
 * class list is kept after its first use, so factories must have registered before then to appear
 * in it.
 */
#include "FirmwarePluginManager.h"

#include "FirmwarePlugin.h"
#include "FirmwarePluginFactory.h"
#include "FirmwarePluginFactoryRegister.h"
#include "KVXLoggingCategory.h"
#include "KVXProcessWide.h"

#include <QtCore/QCoreApplication>

KVX_LOGGING_CATEGORY(FirmwarePluginManagerLog, "kvx.firmwareplugin.firmwarepluginmanager")

namespace {

constexpr int autopilotGeneric = 0; // MAV_AUTOPILOT_GENERIC

} // namespace

FirmwarePluginManager* FirmwarePluginManager::instance()
{
    return KVXProcessWide<FirmwarePluginManager>::instance();
}

FirmwarePluginManager::FirmwarePluginManager() = default;

FirmwarePluginManager::~FirmwarePluginManager() = default;

FirmwarePluginFactory* FirmwarePluginManager::factoryForFirmwareClass(int firmwareClass) const
{
    for (FirmwarePluginFactory* const factory : FirmwarePluginFactoryRegister::instance()->pluginFactories()) {
        if (factory->supportedFirmwareClasses().contains(firmwareClass)) {
            return factory;
        }
    }
    return nullptr;
}

FirmwarePlugin* FirmwarePluginManager::pluginForVehicle(int autopilotType, int vehicleType)
{
    if (FirmwarePluginFactory* const factory = factoryForFirmwareClass(autopilotType)) {
        // A null here falls through to the generic plugin; a later factory that lists the same
        // autopilot is not tried.
        if (FirmwarePlugin* const plugin = factory->firmwarePluginForAutopilot(autopilotType, vehicleType)) {
            return plugin;
        }
    }
    if (!_genericPlugin) {
        _genericPlugin = std::make_unique<FirmwarePlugin>();
    }
    return _genericPlugin.get();
}

QList<int> FirmwarePluginManager::knownFirmwareClasses()
{
    if (!_knownFirmwareClasses) {
        QList<int> classes;
        for (FirmwarePluginFactory* const factory : FirmwarePluginFactoryRegister::instance()->pluginFactories()) {
            classes.append(factory->supportedFirmwareClasses());
        }
        // Added whatever the register holds, so the list has at least this entry even with no
        // factories.
        classes.append(autopilotGeneric);
        _knownFirmwareClasses = classes;
    }
    return *_knownFirmwareClasses;
}

QList<KVXMAVLink::VehicleClass_t> FirmwarePluginManager::vehicleClassesForFirmwareClass(int firmwareClass)
{
    if (FirmwarePluginFactory* const factory = factoryForFirmwareClass(firmwareClass)) {
        return factory->supportedVehicleClasses();
    }
    // Reached only when no factory claims the class: 0 then gives every vehicle class but
    // VehicleClassGeneric, while an unclaimed 99 gives a warning and an empty list.
    if (firmwareClass == autopilotGeneric) {
        QList<KVXMAVLink::VehicleClass_t> classes = KVXMAVLink::allVehicleClasses();
        classes.removeAll(KVXMAVLink::VehicleClassGeneric);
        return classes;
    }
    qCWarning(FirmwarePluginManagerLog) << "Request for unknown firmware plugin factory" << firmwareClass;
    return QList<KVXMAVLink::VehicleClass_t>();
}
