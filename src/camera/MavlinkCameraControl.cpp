/*
 * Holds the shared, non-virtual part of the camera interface: construction, two static text
 * helpers and the definitions of two logging categories that the camera sources can declare.
 */
#include "MavlinkCameraControl.h"

#include "KVXLoggingCategory.h"

#include <QtCore/QTime>
#include <QtQml/QQmlEngine>

KVX_LOGGING_CATEGORY(CameraControlLog, "CameraControlLog")
KVX_LOGGING_CATEGORY(CameraControlVerboseLog, "CameraControlVerboseLog")

MavlinkCameraControl::MavlinkCameraControl(QObject* parent)
    : FactGroup(0, parent, true)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

MavlinkCameraControl::~MavlinkCameraControl() = default;

QString MavlinkCameraControl::cameraModeName(CameraMode mode)
{
    switch (mode) {
    case CAM_MODE_UNDEFINED:
        return QStringLiteral("CAM_MODE_UNDEFINED");
    case CAM_MODE_PHOTO:
        return QStringLiteral("CAM_MODE_PHOTO");
    case CAM_MODE_VIDEO:
        return QStringLiteral("CAM_MODE_VIDEO");
    case CAM_MODE_SURVEY:
        return QStringLiteral("CAM_MODE_SURVEY");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return QStringLiteral("Unknown");
}

QString MavlinkCameraControl::formatRecordTime(quint32 recordTimeMs)
{
    // Counts from midnight: 3661000 ms becomes "01:01:01", and a started second is dropped, not
    // rounded up.
    return QTime(0, 0).addMSecs(int(recordTimeMs)).toString(QStringLiteral("hh:mm:ss"));
}
