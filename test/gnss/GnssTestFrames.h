#pragma once

// Byte-exact frames of the receivers' protocols, built independently of the drivers: UBX
// (Fletcher-8), RTCM3 (CRC-24Q), SBF (CRC-16-CCITT) and NMEA/Ashtech sentences (XOR checksum).

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <cstdint>

namespace gnsstest {

uint32_t crc24q(const QByteArray& bytes);
uint16_t crc16Ccitt(const QByteArray& bytes);

// 0xB5 0x62, class, id, little-endian length, payload, CK_A, CK_B.
QByteArray ubxFrame(uint8_t msgClass, uint8_t msgId, const QByteArray& payload);
// A payload of the given length whose bytes count up from seed.
QByteArray rtcmFrame(uint16_t messageNumber, int payloadLength, uint8_t seed = 0);
// Whole SBF block: sync, CRC, ID (revision in bits 13-15), Length, then body (TOW, WNc, fields),
// padded to a multiple of four.
QByteArray sbfBlock(uint16_t number, uint8_t revision, const QByteArray& body);
// "$" + body + "*" + two upper-case hex digits + CR LF.
QByteArray nmeaSentence(const QByteArray& body);

// Little-endian field writers into a byte array grown as needed.
void putU8(QByteArray& bytes, int offset, uint8_t value);
void putU16(QByteArray& bytes, int offset, uint16_t value);
void putU32(QByteArray& bytes, int offset, uint32_t value);
void putF32(QByteArray& bytes, int offset, float value);
void putF64(QByteArray& bytes, int offset, double value);
uint32_t getU32(const QByteArray& bytes, int offset);

struct UbxMessage {
    uint8_t msgClass = 0;
    uint8_t msgId = 0;
    QByteArray payload;
};

// Complete, well-formed UBX frames found in a byte stream; everything else is skipped.
QList<UbxMessage> ubxFramesIn(const QByteArray& stream);

// Key/value pairs of a CFG-VALSET payload.
struct ValsetPair {
    uint32_t key = 0;
    uint64_t value = 0;
};
QList<ValsetPair> valsetPairs(const QByteArray& payload);

} // namespace gnsstest
