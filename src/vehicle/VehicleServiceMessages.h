#pragma once

// The vehicle's handlers of service messages, hooked into its message dispatch: command
// acknowledgements for the command queue, the events protocol, PING replies on the link the request
// came in on, log download and MAVLink console data handed on as signals, and log streaming with
// the acknowledgement LOGGING_DATA_ACKED asks for.
//
// Threading: GUI thread only, like its Vehicle (its QObject parent).

#include "mavlink_types.h"

#include <QtCore/QObject>

class LinkInterface;
class Vehicle;

class VehicleServiceMessages : public QObject
{
    Q_OBJECT

public:
    explicit VehicleServiceMessages(Vehicle& vehicle);

    // LOGGING_ACK for the sequence of a LOGGING_DATA_ACKED, on the primary link.
    void _sendLoggingAck(uint16_t sequence);

    static constexpr int maxSerialControlCount = 70;
    static constexpr int maxLoggingDataLength = 249;

private:
    void _handlePing(const mavlink_message_t& message, LinkInterface* link);
    void _handleLogEntry(const mavlink_message_t& message);
    void _handleLogData(const mavlink_message_t& message);
    void _handleSerialControl(const mavlink_message_t& message);
    void _handleLoggingData(const mavlink_message_t& message, bool acked);

    Vehicle& _vehicle;
};
