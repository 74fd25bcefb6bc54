/*
 * Supplies the texts, icon and page of the camera setup. The page is chosen once, at construction;
 * a null vehicle is tolerated and gets the page for vehicles other than submarines.
 */
#include "APMCameraComponent.h"

#include "Vehicle.h"

APMCameraComponent::APMCameraComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent)
    : ConfigOnlyComponent(vehicle, autopilot,
        { tr("Camera"), tr("Camera setup is used to adjust camera and gimbal settings."),
            QStringLiteral("/qmlimages/CameraComponentIcon.png"),
            vehicle && vehicle->sub() ? QStringLiteral("qrc:/qml/APMCameraSubComponent.qml")
                                      : QStringLiteral("qrc:/qml/APMCameraComponent.qml"),
            QString() },
        parent)
{
}
