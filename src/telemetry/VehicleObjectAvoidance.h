#pragma once

// The vehicle's obstacle distances (OBSTACLE_DISTANCE). A placeholder: the vehicle owns one and QML knows the type; its
// behaviour comes with the vehicle telemetry and services.
//
// Threading: GUI thread only.

#include <QtCore/QObject>

class Vehicle;

class VehicleObjectAvoidance : public QObject
{
    Q_OBJECT

public:
    explicit VehicleObjectAvoidance(Vehicle* vehicle, QObject* parent = nullptr);

    Vehicle* vehicle() const { return _vehicle; }

private:
    Vehicle* _vehicle = nullptr; // the owner
};
