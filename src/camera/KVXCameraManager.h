#pragma once

// The vehicle's camera manager, made by its firmware plugin. A placeholder: the vehicle only stores
// it and announces it; camera discovery and control come with the camera issue.
//
// Threading: GUI thread only.

#include <QtCore/QObject>

class Vehicle;

class KVXCameraManager : public QObject
{
    Q_OBJECT

public:
    explicit KVXCameraManager(Vehicle* vehicle, QObject* parent = nullptr);

    Vehicle* vehicle() const { return _vehicle; }

private:
    Vehicle* _vehicle = nullptr; // the owner
};
