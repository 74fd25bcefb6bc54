#pragma once

// The vehicle's breadcrumb trail. A placeholder: the vehicle owns one and QML knows the type; its behaviour comes with
// the vehicle telemetry and services.
//
// Threading: GUI thread only.

#include <QtCore/QObject>

class Vehicle;

class TrajectoryPoints : public QObject
{
    Q_OBJECT

public:
    explicit TrajectoryPoints(Vehicle* vehicle, QObject* parent = nullptr);

    Vehicle* vehicle() const { return _vehicle; }

private:
    Vehicle* _vehicle = nullptr; // the owner
};
