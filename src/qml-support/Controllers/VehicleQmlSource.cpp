/*
 * Answers QML's questions about the active and the offline-editing vehicle by asking the manager
 * afresh on each call, and passes on its change signals.
 */
#include "VehicleQmlSource.h"

#include "MultiVehicleManager.h"
#include "Vehicle.h"

VehicleQmlSource::VehicleQmlSource(MultiVehicleManager* manager, QObject* parent)
    : QmlVehicleSource(parent)
    , _manager(manager)
{
    connect(_manager, &MultiVehicleManager::activeVehicleChanged, this, &VehicleQmlSource::_activeVehicleChanged);
    // Connected once, to the offline vehicle that exists now.
    if (Vehicle* offline = _manager->offlineEditingVehicle()) {
        connect(offline, &Vehicle::vehicleTypeChanged, this, &QmlVehicleSource::offlineEditingVehicleTypeChanged);
    }
}

void VehicleQmlSource::_activeVehicleChanged(Vehicle* activeVehicle)
{
    emit activeVehicleChanged(activeVehicle);
}

FactGroup* VehicleQmlSource::activeVehicle() const
{
    return _manager->activeVehicle();
}

FactGroup* VehicleQmlSource::offlineEditingVehicle() const
{
    return _manager->offlineEditingVehicle();
}

int VehicleQmlSource::offlineEditingVehicleType() const
{
    Vehicle* offline = _manager->offlineEditingVehicle();
    // 0 stands for "no offline vehicle".
    return offline ? offline->vehicleType() : 0;
}

QGeoCoordinate VehicleQmlSource::activeVehicleCoordinate() const
{
    Vehicle* active = _manager->activeVehicle();
    // A default-constructed coordinate is invalid, so callers can tell a missing vehicle with
    // isValid().
    return active ? active->coordinate() : QGeoCoordinate();
}
