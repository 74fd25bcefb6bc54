#include "RemoteIDManager.h"

namespace {

const std::array<quint8, RemoteIDManager::transmitterIdLength> transmitterIdBuffer {};

} // namespace

const std::array<quint8, RemoteIDManager::transmitterIdLength>& RemoteIDManager::transmitterId()
{
    return transmitterIdBuffer;
}
