// The vehicle's actuator configuration: made through the hook the actuator area installs, kept
// among the vehicle's services so that it goes before the parameters and the command queue it uses.

#include "KVXLoggingCategory.h"
#include "Vehicle.h"

KVX_DECLARE_LOGGING_CATEGORY(VehicleLog)

QObject* Vehicle::actuators() const
{
    return service(actuatorsServiceKey);
}

void Vehicle::loadActuatorsMetadata(uint8_t componentId, const QString& metadataFile)
{
    if (!_actuatorsHook) {
        qCDebug(VehicleLog) << "Actuator metadata without an actuator configuration:" << componentId << metadataFile;
        return;
    }
    QObject* const existing = actuators();
    QObject* made = _actuatorsHook(*this, existing, metadataFile);
    if (!made || made == existing) {
        return;
    }
    addService(actuatorsServiceKey, [made](Vehicle&) { return made; });
    emit actuatorsChanged();
}
