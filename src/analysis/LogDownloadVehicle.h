#pragma once

// What onboard log download needs of its vehicle: its ids and firmware, one integer parameter,
// sending a packed message on the primary link, switching the communication-lost check off while a
// transfer runs, and the vehicle's LOG_ENTRY and LOG_DATA messages. LogDownloadVehicleAdapter
// provides it for a Vehicle.
//
// Threading: GUI thread only.

#include "mavlink_types.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <optional>

class LogDownloadVehicle : public QObject
{
    Q_OBJECT

public:
    enum class SendResult { Sent, NoLink, Failed };
    // Fills the message for the ground station's system and component id on the link's channel.
    using Packer
        = std::function<void(mavlink_message_t& message, uint8_t systemId, uint8_t componentId, uint8_t channel)>;

    using QObject::QObject;

    virtual int vehicleId() const = 0;
    virtual int defaultComponentId() const = 0;
    // MAV_AUTOPILOT value.
    virtual int firmwareType() const = 0;
    // The default component's parameter as an integer; none when the vehicle has no such parameter.
    virtual std::optional<int> intParameter(const QString& name) const = 0;
    virtual SendResult send(const Packer& pack) = 0;
    virtual void setCommunicationLostEnabled(bool enabled) = 0;

signals:
    void logEntry(uint32_t timeUtc, uint32_t size, uint16_t id, uint16_t numLogs, uint16_t lastLogNum);
    // data: the message's 90-byte data field, valid only during the emission.
    void logData(uint32_t ofs, uint16_t id, uint8_t count, const uint8_t* data);
};
