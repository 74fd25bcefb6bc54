#pragma once

// The vehicle's camera manager, made by its firmware plugin. A placeholder: the vehicle only stores
// it and announces it; camera discovery and control come with the camera issue.
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QVariantList>

class Vehicle;

class KVXCameraManager : public QObject
{
    Q_OBJECT

public:
    explicit KVXCameraManager(Vehicle* vehicle, QObject* parent = nullptr);

    Vehicle* vehicle() const { return _vehicle; }

    // The camera models survey planning knows (CameraMetaData*), one list for every manager.
    static const QVariantList& cameraMetaDataList();

private:
    Vehicle* _vehicle = nullptr; // the owner
};
