#include "KVXCameraManager.h"

KVXCameraManager::KVXCameraManager(Vehicle* vehicle, QObject* parent)
    : QObject(parent)
    , _vehicle(vehicle)
{
}
