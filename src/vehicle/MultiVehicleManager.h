#pragma once

// The process-wide list of vehicles and the active one. Placeholder until the vehicle core exists:
// no vehicle ever connects, so the list stays empty and there is no active vehicle; the offline-
// editing vehicle exists for the manager's whole life. init() starts nothing yet (the heartbeat
// handling and the ground-station heartbeat come with the vehicle core). It is already the links'
// vehicle count source, installed while it exists.
//
// Threading: GUI thread only; instance() may be called from any thread.

#include "VehicleCountSource.h"

#include <QtCore/QObject>

class QmlObjectListModel;
class Vehicle;

Q_MOC_INCLUDE("QmlObjectListModel.h")
Q_MOC_INCLUDE("Vehicle.h")

class MultiVehicleManager : public VehicleCountSource
{
    Q_OBJECT

    Q_PROPERTY(Vehicle* activeVehicle READ activeVehicle NOTIFY activeVehicleChanged)
    Q_PROPERTY(bool activeVehicleAvailable READ activeVehicleAvailable NOTIFY activeVehicleAvailableChanged)
    Q_PROPERTY(QmlObjectListModel* vehicles READ vehicles CONSTANT)
    Q_PROPERTY(Vehicle* offlineEditingVehicle READ offlineEditingVehicle CONSTANT)

public:
    // Through instance(); public for the process-wide accessor.
    MultiVehicleManager();

    // Created on the first call; destroyed with the application object; null after process exit.
    static MultiVehicleManager* instance();
    // "Korvane.MultiVehicleManager" 1.0 MultiVehicleManager and "Korvane.Vehicle" 1.0 Vehicle,
    // uncreatable. Creates no object.
    static void registerQmlTypes();

    // One-time start during the boot.
    void init();
    bool initialized() const { return _initialized; }

    int vehicleCount() const override;
    bool hasActiveVehicle() const override { return activeVehicle() != nullptr; }

    Vehicle* activeVehicle() const { return nullptr; }
    bool activeVehicleAvailable() const { return false; }
    QmlObjectListModel* vehicles() const { return _vehicles; }
    // Never null.
    Vehicle* offlineEditingVehicle() const { return _offlineEditingVehicle; }

signals:
    void activeVehicleChanged(Vehicle* activeVehicle);
    void activeVehicleAvailableChanged(bool activeVehicleAvailable);
    void vehicleAdded(Vehicle* vehicle);

private:
    QmlObjectListModel* _vehicles = nullptr; // child
    Vehicle* _offlineEditingVehicle = nullptr; // child
    bool _initialized = false;
};
