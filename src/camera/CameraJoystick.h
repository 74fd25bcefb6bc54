#pragma once

// The camera actions of a joystick's buttons, as the camera manager takes them. The joystick area
// emits these from its active joystick; a test emits them directly.
//
// Threading: GUI thread only.

#include <QtCore/QObject>

class CameraJoystick : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void stepZoom(int direction);
    void startContinuousZoom(int direction);
    void stopContinuousZoom();
    void stepCamera(int direction);
    void stepStream(int direction);
    void triggerCamera();
    void startVideoRecord();
    void stopVideoRecord();
    void toggleVideoRecord();
};
