// CRC-16/MCRF4XX over byte buffers; the tables and word steps are in mavlink_crc_tables.h.

#include "mavlink_crc_tables.h"
#include "mavlink_wire.h"

void mavlink_crc_accumulate(uint8_t byte, uint16_t* crc)
{
    *crc = mavlink_crc::byteStep(*crc, byte);
}

void mavlink_crc_accumulate_buffer(uint16_t* crc, const uint8_t* data, size_t len)
{
    uint16_t c = *crc;
    // Whole words go first, then the remaining 0 to 7 bytes singly: 20 bytes take two word steps
    // and four byte steps. With len 0 the checksum stays unchanged.
    while (len >= 8) {
        c = mavlink_crc::wordStep(c, mavlink_crc::loadWord(data));
        data += 8;
        len -= 8;
    }
    while (len--) {
        c = mavlink_crc::byteStep(c, *data++);
    }
    *crc = c;
}

uint16_t mavlink_crc_calculate(const uint8_t* data, size_t len)
{
    uint16_t crc;
    // Starts afresh on every call; to checksum data in pieces, use mavlink_crc_accumulate_buffer.
    mavlink_crc_init(&crc);
    mavlink_crc_accumulate_buffer(&crc, data, len);
    return crc;
}
