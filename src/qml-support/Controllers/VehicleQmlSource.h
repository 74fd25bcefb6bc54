#pragma once

// The vehicle manager's side of QmlVehicleSource: hands the value grid cells and the position
// editor the active and offline-editing vehicles of a MultiVehicleManager.
//
// Threading: GUI thread only.

#include "QmlVehicleSource.h"

class MultiVehicleManager;
class Vehicle;

class VehicleQmlSource : public QmlVehicleSource
{
    Q_OBJECT

public:
    explicit VehicleQmlSource(MultiVehicleManager* manager, QObject* parent = nullptr);

    FactGroup* activeVehicle() const override;
    FactGroup* offlineEditingVehicle() const override;
    int offlineEditingVehicleType() const override;
    QGeoCoordinate activeVehicleCoordinate() const override;

private slots:
    void _activeVehicleChanged(Vehicle* activeVehicle);

private:
    MultiVehicleManager* _manager = nullptr;
};
