/*
 * Turns the raw bytes of single ULog messages into record structs, and builds or copies the file
 * header. Offsets count from the message start, so the first payload byte is message[3]. The
 * message constructors check the declared payload size before they read their fields, and the
 * keyed records then share decodeKey. Their length argument must be the declared size plus 3,
 * because the checks look at the declared size while text and data lengths come from the argument.
 */
#include "Messages.h"

#include "ByteOrder.h"
#include "Exception.h"

#include <cstring>
#include <string_view>

namespace ulog_cpp {

namespace {

constexpr uint8_t kMagic[7] = { 'U', 'L', 'o', 'g', 0x01, 0x12, 0x35 };
constexpr uint8_t kSyncMagic[8] = { 0x2F, 0x73, 0x13, 0x20, 0x25, 0x0C, 0xBB, 0x12 };

int32_t payloadSize(const uint8_t* message)
{
    return readLittleEndian<uint16_t>(message);
}

void requireSize(const uint8_t* message, int32_t minimum)
{
    if (payloadSize(message) < minimum) {
        throw ParsingException("message too short");
    }
}

// Decodes the key at keyStart (key_len at keyStart - 1), and the value after it to the end.
void decodeKey(const uint8_t* message, int32_t keyLenOffset, Field& key, std::vector<uint8_t>& value)
{
    const int32_t end = kMessageHeaderSize + payloadSize(message);
    const int32_t keyLength = message[keyLenOffset];
    const int32_t keyStart = keyLenOffset + 1;
    // Tested before the key is read, since keyLength comes from the message. With a payload of 10
    // and keyLenOffset 3, end is 13 and keyStart 4: a key of 7 leaves 2 value bytes, one of 9
    // leaves an empty value, and one of 10 throws.
    if (keyStart + keyLength > end) {
        throw ParsingException("Key too long");
    }
    key = Field(std::string_view(reinterpret_cast<const char*>(message + keyStart), size_t(keyLength)));
    // A nested type stays unresolved, as no format definitions are at hand here.
    if (key.type().kind != ValueKind::Nested) {
        key.resolve(0);
    }
    value.assign(message + keyStart + keyLength, message + end);
}

} // namespace

LogFileHeader::LogFileHeader()
    : LogFileHeader(0, false)
{
}

LogFileHeader::LogFileHeader(uint64_t timestamp, bool hasDefaultParameters)
{
    std::memcpy(header.data(), kMagic, sizeof(kMagic));
    header[7] = 1;
    std::memcpy(header.data() + 8, &timestamp, sizeof(timestamp));
    // The low byte of the little-endian payload size: 43 bytes less the 3 header bytes. The high
    // byte stays 0.
    flagBits[0] = 40;
    flagBits[2] = 'B';
    flagBits[3] = hasDefaultParameters ? 1 : 0;
    hasFlagBits = true;
}

LogFileHeader::LogFileHeader(const uint8_t* fileHeader)
{
    std::memcpy(header.data(), fileHeader, header.size());
    // Only the type byte is set; hasFlagBits stays false and the flag queries read zeros.
    flagBits[2] = 'B';
}

LogFileHeader::LogFileHeader(const uint8_t* fileHeader, const uint8_t* flagBitsMessage)
{
    std::memcpy(header.data(), fileHeader, header.size());
    std::memcpy(flagBits.data(), flagBitsMessage, flagBits.size());
    hasFlagBits = true;
}

uint64_t LogFileHeader::timestamp() const
{
    return readLittleEndian<uint64_t>(header.data() + 8);
}

uint64_t LogFileHeader::appendedOffset(int index) const
{
    // The offsets fill the end of the 43-byte message, so index must be 0 to 2: index 2 reads
    // bytes 35 to 42.
    return readLittleEndian<uint64_t>(flagBits.data() + 19 + 8 * index);
}

AddLoggedMessage::AddLoggedMessage(const uint8_t* message, int32_t length)
{
    // A payload of 4 means a length of at least 7, so length - 6 below leaves at least one name
    // byte and cannot go negative.
    requireSize(message, 4);
    multiId = message[3];
    msgId = readLittleEndian<uint16_t>(message + 4);
    messageName.assign(reinterpret_cast<const char*>(message + 6), size_t(length - 6));
}

DataSample::DataSample(const uint8_t* message, int32_t length)
{
    requireSize(message, 3);
    msgId = readLittleEndian<uint16_t>(message + 3);
    data = ByteView(message + 5, size_t(length - 5));
}

DropoutRecord::DropoutRecord(const uint8_t* message, int32_t)
{
    requireSize(message, 2);
    durationMs = readLittleEndian<uint16_t>(message + 3);
}

LoggedString::LoggedString(const uint8_t* message, int32_t length, bool tagged)
{
    requireSize(message, tagged ? 12 : 10);
    const uint8_t level = message[3];
    // A level outside '0' to '7' does not reject the message; it is stored as '7'.
    logLevel = (level >= '0' && level <= '7') ? char(level) : '7';
    hasTag = tagged;
    int32_t position = 4;
    if (tagged) {
        tag = readLittleEndian<uint16_t>(message + position);
        position += 2;
    }
    timestamp = readLittleEndian<uint64_t>(message + position);
    position += 8;
    this->message.assign(reinterpret_cast<const char*>(message + position), size_t(length - position));
}

SyncMarker::SyncMarker(const uint8_t* message, int32_t)
{
    requireSize(message, 8);
    if (std::memcmp(message + 3, kSyncMagic, sizeof(kSyncMagic)) != 0) {
        throw ParsingException("Invalid sync magic bytes");
    }
}

KeyedValue::KeyedValue(const uint8_t* message, int32_t, bool isMulti)
    : multi(isMulti)
{
    requireSize(message, isMulti ? 3 : 2);
    if (isMulti) {
        continued = message[3] != 0;
    }
    // The continuation byte of a multi message moves the key length from offset 3 to 4.
    decodeKey(message, isMulti ? 4 : 3, key, value);
}

DefaultParameter::DefaultParameter(const uint8_t* message, int32_t)
{
    requireSize(message, 3);
    defaultTypes = message[3];
    decodeKey(message, 4, key, value);
}

bool isFileMagic(const uint8_t* bytes)
{
    return std::memcmp(bytes, kMagic, sizeof(kMagic)) == 0;
}

} // namespace ulog_cpp
