#pragma once

// The vehicle's Remote ID manager. Placeholder until Remote ID exists: only the transmitter-id field
// ("id_or_mac") that every Remote ID message the ground station sends carries, one process-wide
// zero-filled buffer built at static initialisation.

#include <QtCore/QtGlobal>

#include <array>

class RemoteIDManager
{
public:
    static constexpr int transmitterIdLength = 20;

    static const std::array<quint8, transmitterIdLength>& transmitterId();
};
