#pragma once

// A source of firmware plugins for some autopilots. Each factory registers itself with the
// process-wide FirmwarePluginFactoryRegister when it is constructed (the firmware libraries make
// theirs during static initialisation), creates each plugin it hands out once, on first demand,
// and hands out that same object on every later request; the plugins live until the process ends.
//
// Threading: GUI thread only.

#include "KVXMAVLink.h"

#include <QtCore/QList>
#include <QtCore/QObject>

class FirmwarePlugin;

class FirmwarePluginFactory : public QObject
{
    Q_OBJECT

public:
    explicit FirmwarePluginFactory(QObject* parent = nullptr);
    ~FirmwarePluginFactory() override;

    // Null when this factory has no plugin for the pair.
    virtual FirmwarePlugin* firmwarePluginForAutopilot(int autopilotType, int vehicleType) = 0;
    // MAV_AUTOPILOT values.
    virtual QList<int> supportedFirmwareClasses() const = 0;
    virtual QList<KVXMAVLink::VehicleClass_t> supportedVehicleClasses() const;
};
