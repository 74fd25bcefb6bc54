#pragma once

// The vehicle's autotune service, made by the firmware plugin. A placeholder: the vehicle owns one and QML knows the
// type; its behaviour comes with the vehicle telemetry and services.
//
// Threading: GUI thread only.

#include <QtCore/QObject>

class Vehicle;

class Autotune : public QObject
{
    Q_OBJECT

public:
    explicit Autotune(Vehicle* vehicle, QObject* parent = nullptr);

    Vehicle* vehicle() const { return _vehicle; }

private:
    Vehicle* _vehicle = nullptr; // the owner
};
