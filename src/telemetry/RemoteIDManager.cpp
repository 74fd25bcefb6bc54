#include "RemoteIDManager.h"

namespace {

const std::array<quint8, RemoteIDManager::transmitterIdLength> transmitterIdBuffer {};

} // namespace

RemoteIDManager::RemoteIDManager(Vehicle* vehicle, QObject* parent)
    : QObject(parent)
    , _vehicle(vehicle)
{
}

const std::array<quint8, RemoteIDManager::transmitterIdLength>& RemoteIDManager::transmitterId()
{
    return transmitterIdBuffer;
}
