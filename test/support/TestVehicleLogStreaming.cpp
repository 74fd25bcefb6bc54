/*
 * Streams a prepared list of log packets once a start command is seen, and keeps count of what the
 * other side sends back. The start command queues _sendNext, which sends one packet and queues
 * itself again until the list is used up. Acknowledgements are recorded but do not pace the
 * stream, and a stop command is counted without ending it.
 */
#include "TestVehicleLogStreaming.h"

#include "TestVehicle.h"
#include "mavlink_wire.h"
#include "msgs/command_long.h"
#include "msgs/logging_ack.h"
#include "msgs/logging_data.h"
#include "msgs/logging_data_acked.h"

#include <QtCore/QTimer>

#include <algorithm>

namespace {

constexpr uint16_t commandLoggingStart = 2510;
constexpr uint16_t commandLoggingStop = 2511;

} // namespace

TestVehicleLogStreaming::TestVehicleLogStreaming(TestVehicle& vehicle)
    : QObject(&vehicle)
    , _vehicle(vehicle)
{
    connect(&vehicle, &TestVehicle::messageReceived, this, &TestVehicleLogStreaming::_onMessage);
}

void TestVehicleLogStreaming::_onMessage(const mavlink_message_t& message)
{
    if (message.msgid == MAVLINK_MSG_ID_LOGGING_ACK) {
        mavlink_logging_ack_t ack {};
        mavlink_decode_logging_ack(&message, &ack);
        _acknowledged.append(ack.sequence);
        return;
    }
    if (message.msgid != MAVLINK_MSG_ID_COMMAND_LONG) {
        return;
    }
    mavlink_command_long_t command {};
    mavlink_decode_command_long(&message, &command);
    if (command.command == commandLoggingStart) {
        _starts++;
        // Deferred to the event loop, so the remaining handlers of this command run before the
        // first packet goes out.
        QTimer::singleShot(0, this, &TestVehicleLogStreaming::_sendNext);
    } else if (command.command == commandLoggingStop) {
        _stops++;
    }
}

void TestVehicleLogStreaming::_sendNext()
{
    if (_sent >= _packets.count()) {
        return;
    }
    // _sent is both the position in the list and the number reported by packetsSent. It is not
    // reset by a start command or by setPackets.
    const Packet& packet = _packets.at(_sent++);
    uint8_t data[249] {};
    // Data past 249 bytes is cut off; the rest of a shorter packet stays zero and the length field
    // tells how much counts.
    const auto length = uint8_t(std::min<qsizetype>(packet.data.size(), sizeof(data)));
    std::copy_n(packet.data.constData(), length, data);
    // Wraps from 65535 to 0.
    const uint16_t sequence = _nextSequence++;
    if (_acked) {
        _vehicle.send(mavlink_pack_logging_data_acked, uint8_t(255), uint8_t(190), sequence, length,
            packet.firstMessageOffset, static_cast<const uint8_t*>(data));
    } else {
        _vehicle.send(mavlink_pack_logging_data, uint8_t(255), uint8_t(190), sequence, length,
            packet.firstMessageOffset, static_cast<const uint8_t*>(data));
    }
    QTimer::singleShot(0, this, &TestVehicleLogStreaming::_sendNext);
}
