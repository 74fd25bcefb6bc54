#include "FirmwarePluginManager.h"

#include "FirmwarePlugin.h"
#include "FirmwarePluginFactory.h"
#include "FirmwarePluginFactoryRegister.h"
#include "KVXLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>

KVX_LOGGING_CATEGORY(FirmwarePluginManagerLog, "kvx.firmwareplugin.firmwarepluginmanager")

namespace {

QMutex instanceMutex;
FirmwarePluginManager* theInstance = nullptr;
bool processExiting = false;

void destroyInstance()
{
    const QMutexLocker locker(&instanceMutex);
    delete theInstance;
    theInstance = nullptr;
}

struct ExitGuard {
    ~ExitGuard()
    {
        destroyInstance();
        processExiting = true;
    }
} exitGuard;

constexpr int autopilotGeneric = 0; // MAV_AUTOPILOT_GENERIC

} // namespace

FirmwarePluginManager* FirmwarePluginManager::instance()
{
    const QMutexLocker locker(&instanceMutex);
    if (!theInstance && !processExiting) {
        theInstance = new FirmwarePluginManager();
        if (QCoreApplication::instance()) {
            // Runs in the application object's destructor.
            qAddPostRoutine(destroyInstance);
        }
    }
    return theInstance;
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
    if (firmwareClass == autopilotGeneric) {
        QList<KVXMAVLink::VehicleClass_t> classes = KVXMAVLink::allVehicleClasses();
        classes.removeAll(KVXMAVLink::VehicleClassGeneric);
        return classes;
    }
    qCWarning(FirmwarePluginManagerLog) << "Request for unknown firmware plugin factory" << firmwareClass;
    return QList<KVXMAVLink::VehicleClass_t>();
}
