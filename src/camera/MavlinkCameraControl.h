#pragma once

// One MAVLink camera as the camera manager sees it. A placeholder base of VehicleCameraControl.
//
// Threading: GUI thread only.

#include <QtCore/QObject>

class MavlinkCameraControl : public QObject
{
    Q_OBJECT

public:
    explicit MavlinkCameraControl(QObject* parent = nullptr);
    ~MavlinkCameraControl() override;
};
