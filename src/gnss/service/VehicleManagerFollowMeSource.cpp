/*
 * Turns the vehicle manager's signals and each vehicle's mode changes into the argument-free
 * signals of the follow-me source. A listener therefore asks again for the vehicles and their
 * modes after a signal. Each vehicle is watched from when it is first seen until the manager
 * reports it removed.
 */
#include "VehicleManagerFollowMeSource.h"

#include "FirmwarePlugin.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"

VehicleManagerFollowMeSource::VehicleManagerFollowMeSource(MultiVehicleManager& manager, QObject* parent)
    : FollowMeVehicleSource(parent)
    , _manager(&manager)
{
    // Vehicles already present will not be announced by vehicleAdded, so they are watched here.
    for (Vehicle* const vehicle : vehicles()) {
        _watch(vehicle);
    }
    connect(&manager, &MultiVehicleManager::vehicleAdded, this, [this](Vehicle* vehicle) {
        _watch(vehicle);
        emit vehicleAdded();
    });
    connect(&manager, &MultiVehicleManager::vehicleRemoved, this, [this](Vehicle* vehicle) {
        // Keeps a removed vehicle that still exists from reporting mode changes.
        disconnect(vehicle, nullptr, this, nullptr);
        emit vehicleRemoved();
    });
}

void VehicleManagerFollowMeSource::_watch(Vehicle* vehicle)
{
    connect(vehicle, &Vehicle::flightModeChanged, this, [this] { emit flightModeChanged(); });
}

QList<Vehicle*> VehicleManagerFollowMeSource::vehicles() const
{
    QList<Vehicle*> list;
    // The guarded pointer turns null when the manager is destroyed; the list is then empty.
    if (!_manager) {
        return list;
    }
    const QmlObjectListModel* const model = _manager->vehicles();
    for (int i = 0; i < model->count(); ++i) {
        if (Vehicle* const vehicle = model->objectAt<Vehicle*>(i)) {
            list.append(vehicle);
        }
    }
    return list;
}

bool VehicleManagerFollowMeSource::inFollowFlightMode(Vehicle* vehicle) const
{
    return vehicle->flightMode() == vehicle->followFlightMode();
}

void VehicleManagerFollowMeSource::sendGCSMotionReport(
    Vehicle* vehicle, const FollowMe::GCSMotionReport& motionReport, uint8_t estimationCapabilities)
{
    // Without a firmware plugin the report is silently dropped.
    if (FirmwarePlugin* const plugin = vehicle->firmwarePlugin()) {
        plugin->sendGCSMotionReport(vehicle, motionReport, estimationCapabilities);
    }
}
