#pragma once

// Which firmware classes the system knows and which vehicle classes each supports, from the
// registered factories. Placeholder as far as plugins go: there is no plugin selection yet
// (pluginForVehicle comes with the firmware-plugin interface).
//
// Threading: GUI thread only; instance() may be called from any thread.

#include <QtCore/QList>
#include <QtCore/QObject>

#include <optional>

class FirmwarePluginFactory;

class FirmwarePluginManager : public QObject
{
    Q_OBJECT

public:
    // Through instance(); public for the process-wide accessor.
    FirmwarePluginManager();

    // Created on the first call; destroyed with the application object; null after process exit.
    static FirmwarePluginManager* instance();

    // The factories' firmware classes in register order, then 0 (generic); computed once.
    QList<int> knownFirmwareClasses();
    QList<int> vehicleClassesForFirmwareClass(int firmwareClass);

private:
    FirmwarePluginFactory* _factoryForFirmwareClass(int firmwareClass) const;

    std::optional<QList<int>> _knownFirmwareClasses;
};
