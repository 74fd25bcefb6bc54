/*
 * Pairs a pointer with a length, so that message bytes can be passed on and iterated without a
 * copy.
 */
#pragma once

// A read-only view of bytes owned elsewhere.

#include <cstddef>
#include <cstdint>

namespace ulog_cpp {

class ByteView
{
public:
    ByteView() = default;
    ByteView(const uint8_t* data, size_t size)
        : _data(data)
        , _size(size)
    {
    }

    const uint8_t* data() const { return _data; }
    size_t size() const { return _size; }
    bool empty() const { return _size == 0; }
    const uint8_t* begin() const { return _data; }
    const uint8_t* end() const { return _data + _size; }
    // Not range-checked: index must be below size().
    uint8_t operator[](size_t index) const { return _data[index]; }

private:
    const uint8_t* _data = nullptr;
    size_t _size = 0;
};

} // namespace ulog_cpp
