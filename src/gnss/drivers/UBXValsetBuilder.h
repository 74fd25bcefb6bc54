#pragma once

// The payload of one UBX CFG-VALSET message: version 0, layer RAM, two reserved bytes, then
// key/value pairs whose value size follows from the key's size class (bits 28-30: 1 and 2 one
// byte, 3 two, 4 four, 5 eight). A pair that would not fit the 92-byte payload is left out with a
// warning.

#include <cstddef>
#include <cstdint>

class UBXValsetBuilder
{
public:
    static constexpr size_t maxPayload = 92;
    static constexpr uint8_t layerRam = 1;

    UBXValsetBuilder() { clear(); }

    void clear();
    // False (and a warning) when the pair does not fit or the key's size class is unknown.
    bool add(uint32_t key, uint64_t value);
    bool empty() const { return _length <= headerLength; }

    const uint8_t* payload() const { return _payload; }
    size_t length() const { return _length; }

    static size_t valueSize(uint32_t key);

private:
    static constexpr size_t headerLength = 4;

    uint8_t _payload[maxPayload];
    size_t _length = 0;
};
