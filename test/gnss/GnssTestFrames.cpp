/*
 * Builds protocol frames for tests and takes apart UBX byte streams. The binary frame builders put
 * header and payload in place first and add the checksum over them last. The multi-byte put
 * functions all come down to putU8(), which grows the array with zeros, so fields may be written
 * in any order. ubxFramesIn() checks a candidate by rebuilding it with ubxFrame(), so a change to
 * that builder also changes what the parser accepts.
 */
#include "GnssTestFrames.h"

#include <cstring>

namespace gnsstest {

uint32_t crc24q(const QByteArray& bytes)
{
    // Bit by bit, the slow way, so the test does not share the driver's table.
    uint32_t crc = 0;
    for (const char c : bytes) {
        crc ^= uint32_t(uint8_t(c)) << 16;
        for (int bit = 0; bit < 8; ++bit) {
            crc <<= 1;
            // The polynomial includes bit 24, so the XOR also clears the bit just shifted out and
            // crc stays within 24 bits. A single byte 0x01 reaches 0x1000000 on the eighth shift
            // and ends as 0x864CFB.
            if (crc & 0x1000000) {
                crc ^= 0x1864CFB;
            }
        }
    }
    return crc & 0xFFFFFF;
}

uint16_t crc16Ccitt(const QByteArray& bytes)
{
    uint16_t crc = 0;
    for (const char c : bytes) {
        crc ^= uint16_t(uint8_t(c) << 8);
        for (int bit = 0; bit < 8; ++bit) {
            // The cast drops the bit shifted out at the top. A single byte 0x01 gives 0x1021.
            crc = (crc & 0x8000) ? uint16_t(crc << 1 ^ 0x1021) : uint16_t(crc << 1);
        }
    }
    return crc;
}

QByteArray ubxFrame(uint8_t msgClass, uint8_t msgId, const QByteArray& payload)
{
    QByteArray frame;
    frame.append(char(0xB5)).append(char(0x62)).append(char(msgClass)).append(char(msgId));
    frame.append(char(payload.size() & 0xFF)).append(char(payload.size() >> 8));
    frame.append(payload);
    uint8_t a = 0;
    uint8_t b = 0;
    // Starts at 2 because the sync bytes are outside the checksum. Class 0x01, id 0x07 and an
    // empty payload give 0x08 and 0x19.
    for (int i = 2; i < frame.size(); ++i) {
        a = uint8_t(a + uint8_t(frame[i]));
        b = uint8_t(b + a);
    }
    frame.append(char(a)).append(char(b));
    return frame;
}

QByteArray rtcmFrame(uint16_t messageNumber, int payloadLength, uint8_t seed)
{
    QByteArray frame;
    frame.append(char(0xD3)).append(char((payloadLength >> 8) & 0x03)).append(char(payloadLength & 0xFF));
    for (int i = 0; i < payloadLength; ++i) {
        frame.append(char(uint8_t(seed + i)));
    }
    // The 12-bit number takes the first payload byte and the high half of the second: 1005 is
    // 0x3ED, so 0x3E, then 0xD above the low nibble kept from the counting pattern. A payload
    // under two bytes carries no number.
    if (payloadLength >= 2) {
        frame[3] = char(messageNumber >> 4);
        frame[4] = char((messageNumber & 0x0F) << 4 | (uint8_t(frame[4]) & 0x0F));
    }
    const uint32_t crc = crc24q(frame);
    frame.append(char(crc >> 16)).append(char(crc >> 8)).append(char(crc));
    return frame;
}

QByteArray sbfBlock(uint16_t number, uint8_t revision, const QByteArray& body)
{
    QByteArray block(8, '\0');
    block[0] = '$';
    block[1] = '@';
    block.append(body);
    while (block.size() % 4 != 0) {
        block.append('\0');
    }
    // Number 4007 with revision 2 gives 0x4FA7, stored low byte first.
    putU16(block, 4, uint16_t(number | revision << 13));
    putU16(block, 6, uint16_t(block.size()));
    // Must come last: the CRC covers everything from the ID on, including Length and padding.
    putU16(block, 2, crc16Ccitt(block.mid(4)));
    return block;
}

QByteArray nmeaSentence(const QByteArray& body)
{
    uint8_t checksum = 0;
    for (const char c : body) {
        checksum ^= uint8_t(c);
    }
    return "$" + body + "*" + QByteArray::number(checksum, 16).rightJustified(2, '0').toUpper() + "\r\n";
}

void putU8(QByteArray& bytes, int offset, uint8_t value)
{
    if (bytes.size() < offset + 1) {
        bytes.resize(offset + 1, '\0');
    }
    bytes[offset] = char(value);
}

void putU16(QByteArray& bytes, int offset, uint16_t value)
{
    putU8(bytes, offset, uint8_t(value));
    putU8(bytes, offset + 1, uint8_t(value >> 8));
}

void putU32(QByteArray& bytes, int offset, uint32_t value)
{
    putU16(bytes, offset, uint16_t(value));
    putU16(bytes, offset + 2, uint16_t(value >> 16));
}

void putF32(QByteArray& bytes, int offset, float value)
{
    uint32_t raw;
    // Copies the bit pattern rather than converting the number: 1.0f is 0x3F800000 and is written
    // as 00 00 80 3F.
    std::memcpy(&raw, &value, sizeof(raw));
    putU32(bytes, offset, raw);
}

void putF64(QByteArray& bytes, int offset, double value)
{
    uint64_t raw;
    std::memcpy(&raw, &value, sizeof(raw));
    putU32(bytes, offset, uint32_t(raw));
    putU32(bytes, offset + 4, uint32_t(raw >> 32));
}

uint32_t getU32(const QByteArray& bytes, int offset)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | uint8_t(bytes.at(offset + i));
    }
    return value;
}

QList<UbxMessage> ubxFramesIn(const QByteArray& stream)
{
    QList<UbxMessage> messages;
    int at = 0;
    while ((at = stream.indexOf("\xB5\x62", at)) >= 0 && at + 8 <= stream.size()) {
        const int length = uint8_t(stream[at + 4]) | uint8_t(stream[at + 5]) << 8;
        if (at + 8 + length <= stream.size()) {
            const QByteArray candidate = stream.mid(at, 8 + length);
            const QByteArray payload = candidate.mid(6, length);
            // Comparing the whole rebuilt frame checks both checksum bytes at once, so a chance
            // sync pair inside other data is not taken for a message.
            if (ubxFrame(uint8_t(candidate[2]), uint8_t(candidate[3]), payload) == candidate) {
                messages.append({ uint8_t(candidate[2]), uint8_t(candidate[3]), payload });
                at += 8 + length;
                continue;
            }
        }
        // Moves on by one byte only, since the length of a rejected candidate means nothing and a
        // real frame may begin inside the span it claimed.
        ++at;
    }
    return messages;
}

QList<ValsetPair> valsetPairs(const QByteArray& payload)
{
    QList<ValsetPair> pairs;
    int at = 4;
    while (at + 4 <= payload.size()) {
        ValsetPair pair;
        pair.key = getU32(payload, at);
        at += 4;
        // Bits 28 to 30 of the key tell how wide the value is: a key starting 0x4 has four value
        // bytes, so its pair takes eight. The payload must end on a complete value, as the loop
        // condition covers just the key.
        const int sizeClass = (pair.key >> 28) & 0x7;
        const int size = sizeClass <= 2 ? 1 : sizeClass == 3 ? 2 : sizeClass == 4 ? 4 : 8;
        for (int i = size - 1; i >= 0; --i) {
            pair.value = pair.value << 8 | uint8_t(payload.at(at + i));
        }
        at += size;
        pairs.append(pair);
    }
    return pairs;
}

} // namespace gnsstest
