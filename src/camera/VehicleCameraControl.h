#pragma once

// The camera a CAMERA_INFORMATION message describes. A placeholder that keeps the message and the
// component; the camera issue gives it its behaviour.
//
// Threading: GUI thread only.

#include "MavlinkCameraControl.h"
#include "mavlink_types.h"

class Vehicle;

class VehicleCameraControl : public MavlinkCameraControl
{
    Q_OBJECT

public:
    VehicleCameraControl(
        const mavlink_message_t& cameraInformation, Vehicle* vehicle, int componentId, QObject* parent = nullptr);

    Vehicle* vehicle() const { return _vehicle; }
    int componentId() const { return _componentId; }
    const mavlink_message_t& cameraInformation() const { return _cameraInformation; }

private:
    mavlink_message_t _cameraInformation;
    Vehicle* _vehicle = nullptr; // not owned
    int _componentId = 0;
};
