#pragma once

// The vehicle's Remote ID service. A placeholder: the vehicle owns one and QML knows the type; its
// behaviour comes with the vehicle telemetry and services. What exists is the transmitter-id field
// ("id_or_mac") that every Remote ID message the ground station sends carries, one process-wide
// zero-filled buffer built at static initialisation.
//
// Threading: GUI thread only.

#include <QtCore/QObject>

#include <array>

class Vehicle;

class RemoteIDManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int transmitterIdLength = 20;

    explicit RemoteIDManager(Vehicle* vehicle, QObject* parent = nullptr);

    static const std::array<quint8, transmitterIdLength>& transmitterId();

    Vehicle* vehicle() const { return _vehicle; }

private:
    Vehicle* _vehicle = nullptr; // the owner
};
