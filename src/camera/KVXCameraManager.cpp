#include "KVXCameraManager.h"

#include "CameraMetaData.h"

KVXCameraManager::KVXCameraManager(Vehicle* vehicle, QObject* parent)
    : QObject(parent)
    , _vehicle(vehicle)
{
}

const QVariantList& KVXCameraManager::cameraMetaDataList()
{
    return CameraMetaData::list();
}
