#include "RemoteIDManager.h"

RemoteIDManager::RemoteIDManager(Vehicle* vehicle, QObject* parent)
    : QObject(parent)
    , _vehicle(vehicle)
{
}
