/*
 * Sends an image as one handshake followed by its data packets, all within the call to sendImage.
 * The packet count in the handshake comes from the image and payload sizes, while the packets that
 * follow can be scripted separately. Nothing is kept between calls except the reference to the
 * vehicle, which has to outlive this object.
 */
#include "TestVehicleImageTransfer.h"

#include "TestVehicle.h"
#include "mavlink_wire.h"
#include "msgs/data_transmission_handshake.h"
#include "msgs/encapsulated_data.h"

#include <algorithm>
#include <cstring>

TestVehicleImageTransfer::TestVehicleImageTransfer(TestVehicle& vehicle)
    : _vehicle(vehicle)
{
}

// Rounds up, so 253 bytes at payload 253 need 1 packet and 254 bytes need 2. A payload of 0 gives
// 0 instead of a division by zero.
uint16_t TestVehicleImageTransfer::packetCount(qsizetype size, uint8_t payload)
{
    return payload == 0 ? 0 : uint16_t((size + payload - 1) / payload);
}

void TestVehicleImageTransfer::sendImage(uint8_t type, uint16_t width, uint16_t height, const QByteArray& bytes,
    uint8_t payload, const QList<uint16_t>& order)
{
    const uint16_t packets = packetCount(bytes.size(), payload);
    QList<uint16_t> sequence = order;
    if (sequence.isEmpty()) {
        for (uint16_t seqnr = 0; seqnr < packets; ++seqnr) {
            sequence.append(seqnr);
        }
    }
    // Announces the full packet count even when a custom order leaves packets out or repeats them.
    sendHandshake(type, uint32_t(bytes.size()), width, height, packets, payload);
    for (uint16_t seqnr : sequence) {
        // Packet n starts at n * payload. The last slice may be shorter, and a sequence number
        // past the image yields an empty one, sent as zeros.
        sendPacket(seqnr, bytes.mid(qsizetype(seqnr) * payload, payload));
    }
}

void TestVehicleImageTransfer::sendHandshake(
    uint8_t type, uint32_t size, uint16_t width, uint16_t height, uint16_t packets, uint8_t payload)
{
    _vehicle.send(mavlink_pack_data_transmission_handshake, type, size, width, height, packets, payload, uint8_t(0));
}

void TestVehicleImageTransfer::sendPacket(uint16_t seqnr, const QByteArray& data)
{
    uint8_t field[MAVLINK_MSG_ENCAPSULATED_DATA_FIELD_DATA_LEN] = {};
    // Copies no more than the field holds; longer data is cut and shorter data leaves the zeros in
    // place.
    std::memcpy(field, data.constData(), size_t(std::min<qsizetype>(data.size(), sizeof(field))));
    _vehicle.send(mavlink_pack_encapsulated_data, seqnr, static_cast<const uint8_t*>(field));
}
