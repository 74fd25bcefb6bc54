#pragma once

// The test vehicle's log streaming (PX4's ULog over MAVLink): once it sees MAV_CMD_LOGGING_START
// (which the command responder acknowledges) it streams the packets set here as LOGGING_DATA_ACKED
// or LOGGING_DATA, one per turn of the event loop, and records every LOGGING_ACK it gets.
//
//   TestVehicleLogStreaming stream(vehicle);
//   stream.setPackets({ { 0, header + message }, { 255, moreBytes } });   // first-message offset, data
//   stream.setAcked(true);

#include "mavlink_types.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>

#include <cstdint>

class TestVehicle;

class TestVehicleLogStreaming : public QObject
{
    Q_OBJECT

public:
    struct Packet {
        uint8_t firstMessageOffset = 0;
        QByteArray data; // at most 249 bytes
    };

    explicit TestVehicleLogStreaming(TestVehicle& vehicle);

    void setPackets(const QList<Packet>& packets) { _packets = packets; }
    void setAcked(bool acked) { _acked = acked; }
    void setFirstSequence(uint16_t sequence) { _nextSequence = sequence; }

    int startsReceived() const { return _starts; }
    int stopsReceived() const { return _stops; }
    const QList<uint16_t>& acknowledged() const { return _acknowledged; }
    int packetsSent() const { return _sent; }

private:
    void _onMessage(const mavlink_message_t& message);
    void _sendNext();

    TestVehicle& _vehicle;
    QList<Packet> _packets;
    bool _acked = true;
    uint16_t _nextSequence = 0;
    int _starts = 0;
    int _stops = 0;
    int _sent = 0;
    QList<uint16_t> _acknowledged;
};
