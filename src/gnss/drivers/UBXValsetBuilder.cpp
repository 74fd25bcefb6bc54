/*
 * Appends key/value pairs, low byte first, behind a four-byte header; clear() starts the next
 * message.
 */
#include "UBXValsetBuilder.h"

#include "GPSDriverLog.h"

#include <cstring>

void UBXValsetBuilder::clear()
{
    std::memset(_payload, 0, sizeof(_payload));
    _payload[1] = layerRam;
    _length = headerLength;
}

size_t UBXValsetBuilder::valueSize(uint32_t key)
{
    switch ((key >> 28) & 0x7) {
    case 1:
    case 2:
        return 1;
    case 3:
        return 2;
    case 4:
        return 4;
    case 5:
        return 8;
    default:
        return 0;
    }
}

bool UBXValsetBuilder::add(uint32_t key, uint64_t value)
{
    const size_t size = valueSize(key);
    // Checked before anything is written, so a refused pair leaves the payload intact. The 88
    // bytes after the header hold 11 pairs with four-byte values or 17 with one-byte values.
    if (size == 0 || _length + sizeof(key) + size > maxPayload) {
        gpsDriverWarning("buf for CFG_VALSET too small");
        return false;
    }
    for (size_t i = 0; i < sizeof(key); ++i) {
        _payload[_length++] = uint8_t(key >> (8 * i));
    }
    for (size_t i = 0; i < size; ++i) {
        _payload[_length++] = uint8_t(value >> (8 * i));
    }
    return true;
}
