#pragma once

// CRC-16/MCRF4XX (the X.25 variant MAVLink uses: reflected polynomial 0x8408, start 0xFFFF),
// eight bytes per step (slicing-by-8). Internal to the wire layer: the parser and the frame
// finisher feed it whole 64-bit words built from the record, so a frame is checksummed in one
// pass without first being laid out as bytes.

#include "mavlink_types.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace mavlink_crc {

struct Tables {
    // t[k][b]: the CRC change caused by byte b followed by k zero bytes.
    uint16_t t[8][256];
    constexpr Tables()
        : t()
    {
        for (int i = 0; i < 256; ++i) {
            uint8_t x = uint8_t(i);
            x = uint8_t(x ^ (x << 4));
            t[0][i] = uint16_t((uint16_t(x) << 8) ^ (uint16_t(x) << 3) ^ (uint16_t(x) >> 4));
        }
        for (int k = 1; k < 8; ++k) {
            for (int i = 0; i < 256; ++i) {
                const uint16_t prev = t[k - 1][i];
                t[k][i] = uint16_t((prev >> 8) ^ t[0][prev & 0xFF]);
            }
        }
    }
};
inline constexpr Tables kTables;

inline uint16_t byteStep(uint16_t crc, uint8_t byte)
{
    return uint16_t((crc >> 8) ^ kTables.t[0][uint8_t(byte ^ crc)]);
}

// Eight bytes, the first in the low bits of the word.
inline uint16_t wordStep(uint16_t crc, uint64_t word)
{
    const uint64_t x = word ^ crc;
    return uint16_t(kTables.t[7][x & 0xFF] ^ kTables.t[6][(x >> 8) & 0xFF] ^ kTables.t[5][(x >> 16) & 0xFF]
        ^ kTables.t[4][(x >> 24) & 0xFF] ^ kTables.t[3][(x >> 32) & 0xFF] ^ kTables.t[2][(x >> 40) & 0xFF]
        ^ kTables.t[1][(x >> 48) & 0xFF] ^ kTables.t[0][x >> 56]);
}

// The low n bytes (1 to 8) of the word in one step. From two bytes on the register is absorbed
// into the data, so the bytes can be shifted to the top of a word whose leading zero bytes leave a
// zero register unchanged: one branch-free eight-byte step instead of a loop over the tail.
inline uint16_t partialWordStep(uint16_t crc, uint64_t word, unsigned n)
{
    if (n == 1) {
        return byteStep(crc, uint8_t(word));
    }
    return wordStep(0, (word ^ crc) << (8 * (8 - n)));
}

inline uint64_t loadWord(const uint8_t* p)
{
    uint64_t w;
    std::memcpy(&w, p, sizeof(w));
    return w;
}

// Payload then the message's CRC extra byte. The payload must lie in a record's payload words:
// the last partial word is read whole (up to 7 bytes past the payload, still inside the words)
// and masked.
inline uint16_t payloadAndExtraStep(uint16_t crc, const uint8_t* payload, size_t length, uint8_t crcExtra)
{
    while (length >= 8) {
        crc = wordStep(crc, loadWord(payload));
        payload += 8;
        length -= 8;
    }
    uint64_t tail = length ? loadWord(payload) & ((uint64_t(1) << (8 * length)) - 1) : 0;
    tail |= uint64_t(crcExtra) << (8 * length);
    return partialWordStep(crc, tail, unsigned(length + 1));
}

// The first eight header bytes after the start byte of a MAVLink 2 frame, as one word: len,
// incompat_flags, compat_flags, seq, sysid, compid and the two low message id bytes.
inline uint64_t headerWordV2(const mavlink_message_t* msg)
{
    return uint64_t(msg->len) | (uint64_t(msg->incompat_flags) << 8) | (uint64_t(msg->compat_flags) << 16)
        | (uint64_t(msg->seq) << 24) | (uint64_t(msg->sysid) << 32) | (uint64_t(msg->compid) << 40)
        | (uint64_t(msg->msgid & 0xFFFF) << 48);
}

// The frame checksum in one pass: the header after the start byte (5 bytes for MAVLink 1, 9 for
// MAVLink 2), the payload, then the message's CRC extra byte.
inline uint16_t frameChecksum(const mavlink_message_t* msg, bool mavlink1, uint8_t crcExtra)
{
    uint16_t crc = 0xFFFF;
    if (mavlink1) {
        const uint64_t header = uint64_t(msg->len) | (uint64_t(msg->seq) << 8) | (uint64_t(msg->sysid) << 16)
            | (uint64_t(msg->compid) << 24) | (uint64_t(msg->msgid & 0xFF) << 32);
        crc = partialWordStep(crc, header, MAVLINK_CORE_HEADER_MAVLINK1_LEN);
    } else {
        crc = wordStep(crc, headerWordV2(msg));
        crc = byteStep(crc, uint8_t(msg->msgid >> 16));
    }
    return payloadAndExtraStep(crc, reinterpret_cast<const uint8_t*>(msg->payload64), msg->len, crcExtra);
}

} // namespace mavlink_crc
