#pragma once

// Little-endian reads from unaligned message bytes. Used only inside the ULog reader family.

#include <cstdint>
#include <cstring>

namespace ulog_cpp {

template <typename T> inline T readLittleEndian(const uint8_t* bytes)
{
    T value;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    uint8_t swapped[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) {
        swapped[i] = bytes[sizeof(T) - 1 - i];
    }
    std::memcpy(&value, swapped, sizeof(T));
#else
    std::memcpy(&value, bytes, sizeof(T));
#endif
    return value;
}

} // namespace ulog_cpp
