#include "MultiVehicleManager.h"

#include "KVXLoggingCategory.h"
#include "KVXProcessWide.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"

#include <QtQml/QQmlEngine>

KVX_LOGGING_CATEGORY(MultiVehicleManagerLog, "kvx.vehicle.multivehiclemanager")

namespace {

// The offline-editing vehicle stands in for a vehicle that is not there; it takes the ground station's
// usual vehicle id.
constexpr int offlineEditingVehicleId = 0;

} // namespace

MultiVehicleManager::MultiVehicleManager()
    : _vehicles(new QmlObjectListModel(this))
    , _offlineEditingVehicle(new Vehicle(offlineEditingVehicleId, Vehicle::autopilotComponentId, this))
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    VehicleCountSource::install(this);
}

int MultiVehicleManager::vehicleCount() const
{
    return _vehicles->count();
}

MultiVehicleManager* MultiVehicleManager::instance()
{
    return KVXProcessWide<MultiVehicleManager>::instance();
}

void MultiVehicleManager::registerQmlTypes()
{
    const QString reason = QStringLiteral("Reference only");
    qmlRegisterUncreatableType<MultiVehicleManager>("Korvane.MultiVehicleManager", 1, 0, "MultiVehicleManager", reason);
    qmlRegisterUncreatableType<Vehicle>("Korvane.Vehicle", 1, 0, "Vehicle", reason);
}

void MultiVehicleManager::init()
{
    _initialized = true;
    qCDebug(MultiVehicleManagerLog) << "started without vehicle handling";
}
