#pragma once

// Which FirmwarePlugin serves a vehicle with a given MAV_AUTOPILOT and MAV_TYPE: the first
// registered factory that serves the autopilot is asked; any autopilot (or ArduPilot vehicle type)
// no factory serves gets the one shared generic plugin, a plain FirmwarePlugin owned here. Also
// lists the firmware classes the system knows and the vehicle classes of each.
//
// Threading: GUI thread only; instance() may be called from any thread.

#include "KVXMAVLink.h"

#include <QtCore/QList>
#include <QtCore/QObject>

#include <memory>
#include <optional>

class FirmwarePlugin;
class FirmwarePluginFactory;

template <typename T> class KVXProcessWide;

class FirmwarePluginManager : public QObject
{
    Q_OBJECT

public:
    // Created on the first call; destroyed with the application object, after which a call creates
    // a new one; null once the process exits.
    static FirmwarePluginManager* instance();

    ~FirmwarePluginManager() override;

    // Never null; the same object for the same pair.
    FirmwarePlugin* pluginForVehicle(int autopilotType, int vehicleType);
    // The factories' classes in register order, then MAV_AUTOPILOT_GENERIC; computed once.
    QList<int> knownFirmwareClasses();
    QList<KVXMAVLink::VehicleClass_t> vehicleClassesForFirmwareClass(int firmwareClass);
    FirmwarePluginFactory* factoryForFirmwareClass(int firmwareClass) const;

private:
    friend class KVXProcessWide<FirmwarePluginManager>;
    FirmwarePluginManager();

    std::unique_ptr<FirmwarePlugin> _genericPlugin;
    std::optional<QList<int>> _knownFirmwareClasses;
};
