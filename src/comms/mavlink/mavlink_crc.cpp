// CRC-16/MCRF4XX (the X.25 variant MAVLink uses): reflected polynomial 0x8408, start 0xFFFF.
// Whole buffers go eight bytes per step (slicing-by-8) because the parser checksums each frame
// in one pass once its payload is in.

#include "mavlink_wire.h"

namespace {

struct CrcTables {
    uint16_t t[8][256];
    constexpr CrcTables() : t()
    {
        for (int i = 0; i < 256; ++i) {
            // One MCRF4XX step with the CRC's low byte zero.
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
constexpr CrcTables kCrc;

} // namespace

void mavlink_crc_accumulate(uint8_t byte, uint16_t* crc)
{
    *crc = uint16_t((*crc >> 8) ^ kCrc.t[0][uint8_t(byte ^ *crc)]);
}

void mavlink_crc_accumulate_buffer(uint16_t* crc, const uint8_t* data, size_t len)
{
    uint16_t c = *crc;
    while (len >= 8) {
        const uint16_t x = uint16_t(c ^ (data[0] | (data[1] << 8)));
        c = uint16_t(kCrc.t[7][x & 0xFF] ^ kCrc.t[6][x >> 8] ^ kCrc.t[5][data[2]] ^ kCrc.t[4][data[3]] ^
                     kCrc.t[3][data[4]] ^ kCrc.t[2][data[5]] ^ kCrc.t[1][data[6]] ^ kCrc.t[0][data[7]]);
        data += 8;
        len -= 8;
    }
    while (len--) {
        c = uint16_t((c >> 8) ^ kCrc.t[0][uint8_t(*data++ ^ c)]);
    }
    *crc = c;
}

uint16_t mavlink_crc_calculate(const uint8_t* data, size_t len)
{
    uint16_t crc;
    mavlink_crc_init(&crc);
    mavlink_crc_accumulate_buffer(&crc, data, len);
    return crc;
}
