#pragma once

// Base of the firmware-plugin factories. Each factory is one static object; its construction appends
// it to the process-wide register, so the register's order is the order of static initialisation.
//
// Threading: GUI thread only, after static initialisation.

#include <QtCore/QList>
#include <QtCore/QObject>

class FirmwarePlugin;

class FirmwarePluginFactory : public QObject
{
    Q_OBJECT

public:
    FirmwarePluginFactory();

    // Null when the factory does not serve that autopilot and vehicle type.
    virtual FirmwarePlugin* firmwarePluginForAutopilot(int autopilot, int vehicleType) = 0;
    // MAV_AUTOPILOT values.
    virtual QList<int> supportedFirmwareClasses() const = 0;
    // Vehicle classes; every class by default.
    virtual QList<int> supportedVehicleClasses() const;
};
