#pragma once

// The test vehicle as an image sender (MAVLink's image transmission protocol): a
// DATA_TRANSMISSION_HANDSHAKE describing the image, then the ENCAPSULATED_DATA packets with its
// bytes, payload bytes each, sent back to back from the vehicle's own ids. Loss is scripted with
// the vehicle's drop rules (dropOutgoing(131, n) loses the nth packet); a test may also send a
// single handshake or packet of its own making.

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <cstdint>

class TestVehicle;

class TestVehicleImageTransfer
{
public:
    explicit TestVehicleImageTransfer(TestVehicle& vehicle);

    // Packets needed for size bytes of payload bytes each.
    static uint16_t packetCount(qsizetype size, uint8_t payload);

    // Handshake and every packet in order (or in the given order of sequence numbers, repeats
    // allowed); a packet's bytes past the image are zero.
    void sendImage(uint8_t type, uint16_t width, uint16_t height, const QByteArray& bytes, uint8_t payload = 253,
        const QList<uint16_t>& order = {});
    void sendHandshake(uint8_t type, uint32_t size, uint16_t width, uint16_t height, uint16_t packets, uint8_t payload);
    // Up to the 253 bytes of the data field.
    void sendPacket(uint16_t seqnr, const QByteArray& data);

private:
    TestVehicle& _vehicle;
};
