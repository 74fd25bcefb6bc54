/*
 * Reads the arguments of a received event out of its packed block, guided by the types in its
 * definition, and expands its texts through the formatter. argumentValue finds the raw bytes, and
 * argumentAsUnsigned interprets them by type. An index without an argument yields zero rather than
 * an error, unlike argument(), which throws.
 */
#include "ParsedEvent.h"

#include "EventFormatter.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace events::parser {

ParsedEvent::ParsedEvent(const EventRecord& record, const Config& config, const EventDescriptor& descriptor)
    : _record(record)
    , _config(&config)
    , _descriptor(&descriptor)
{
}

std::string ParsedEvent::message() const
{
    return formatText(*this, _descriptor->message);
}

std::string ParsedEvent::description() const
{
    return formatText(*this, _descriptor->description);
}

std::array<uint8_t, 8> ParsedEvent::argumentValue(int index) const
{
    std::array<uint8_t, 8> value {};
    if (index < 0 || index >= numArguments()) {
        return value;
    }
    int offset = 0;
    // The block has no padding, so an offset is the sum of the sizes before it: after a uint8_t
    // and a uint16_t, a float starts at byte 3.
    for (int i = 0; i < index; ++i) {
        offset += argumentTypeSize(argument(i).type);
    }
    const int size = argumentTypeSize(argument(index).type);
    // An argument reaching past byte 40 is not copied, so it reads as zero.
    if (offset + size <= EventRecord::argumentsSize) {
        std::memcpy(value.data(), _record.arguments + offset, size_t(size));
    }
    return value;
}

namespace {

template <typename T> T readAs(const std::array<uint8_t, 8>& bytes)
{
    // The argument block is little-endian, as are the targets this system builds for.
    T value;
    std::memcpy(&value, bytes.data(), sizeof(T));
    return value;
}

uint64_t floatToUnsigned(float value)
{
    // A float outside the unsigned 64-bit range has no defined conversion: clamp it.
    if (std::isnan(value) || value <= 0.0f) {
        return 0;
    }
    // The limit is 2^64, the first float value that no longer fits.
    if (value >= 18446744073709551616.0f) {
        return std::numeric_limits<uint64_t>::max();
    }
    return uint64_t(value);
}

} // namespace

uint64_t ParsedEvent::argumentAsUnsigned(int index) const
{
    if (index < 0 || index >= numArguments()) {
        return 0;
    }
    const std::array<uint8_t, 8> bytes = argumentValue(index);
    switch (argument(index).type) {
    case UInt8:
        return readAs<uint8_t>(bytes);
    case Int8:
        // Going through int64_t extends the sign: an int8_t of -1 becomes 2^64 - 1, not 255.
        return uint64_t(int64_t(readAs<int8_t>(bytes)));
    case UInt16:
        return readAs<uint16_t>(bytes);
    case Int16:
        return uint64_t(int64_t(readAs<int16_t>(bytes)));
    case UInt32:
        return readAs<uint32_t>(bytes);
    case Int32:
        return uint64_t(int64_t(readAs<int32_t>(bytes)));
    case UInt64:
    case Int64:
        return readAs<uint64_t>(bytes);
    case Float:
        return floatToUnsigned(readAs<float>(bytes));
    case Invalid:
        break;
    }
    return 0;
}

} // namespace events::parser
