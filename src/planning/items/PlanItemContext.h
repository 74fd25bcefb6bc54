#pragma once

// What a plan item needs of the plan it belongs to: the vehicle the plan is edited for, the vehicle
// that owns the plan's managers, the planned home position and the mission's default altitude mode.
// The plan's master controller implements it and is the QObject parent of every item built for it;
// tests hand items a small implementation of their own.
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtPositioning/QGeoCoordinate>

class TakeoffMissionItem;
class Vehicle;

class PlanItemContext : public QObject
{
    Q_OBJECT

public:
    explicit PlanItemContext(QObject* parent = nullptr);
    ~PlanItemContext() override;

    // The vehicle whose firmware and class the plan is edited for; never null.
    virtual Vehicle* controllerVehicle() const = 0;
    // The connected vehicle, or the offline-editing vehicle; never null.
    virtual Vehicle* managerVehicle() const = 0;
    // The planned home position with its altitude (AMSL); invalid while not known.
    virtual QGeoCoordinate plannedHomePosition() const = 0;
    // The altitude mode new items take (the values of PlanAltitudeMode).
    virtual int globalAltitudeModeDefault() const = 0;
    // The mission's takeoff item, or null; a landing pattern may follow its direction.
    virtual TakeoffMissionItem* takeoffMissionItem() const { return nullptr; }

signals:
    void plannedHomePositionChanged(QGeoCoordinate plannedHomePosition);
    // The plan now belongs to another vehicle (the connected one, or the offline-editing vehicle).
    // Declared here only: the mission controller listens to this one.
    void managerVehicleChanged(Vehicle* managerVehicle);
    // A segment's terrain heights or collision changed: the terrain profile needs drawing again.
    void recalcTerrainProfile();
};
