#pragma once

// The decoded records of the ULog messages other than format definitions. Each decoding
// constructor takes one whole message (3 header bytes and msg_size payload bytes) and throws
// ParsingException when it is malformed.

#include "ByteView.h"
#include "Field.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ulog_cpp {

constexpr int32_t kFileHeaderSize = 16;
constexpr int32_t kFlagBitsMessageSize = 43; // header bytes included
constexpr int32_t kMessageHeaderSize = 3;

// The 16 file-header bytes and, when present, the flag-bits message packed as in the file.
struct LogFileHeader {
    LogFileHeader(); // fresh: timestamp 0, no default parameters
    LogFileHeader(uint64_t timestamp, bool hasDefaultParameters);
    explicit LogFileHeader(const uint8_t* fileHeader);
    LogFileHeader(const uint8_t* fileHeader, const uint8_t* flagBits);

    uint8_t version() const { return header[7]; }
    uint64_t timestamp() const;
    bool hasDefaultParameters() const { return (flagBits[3] & 0x1) != 0; }
    bool hasAppendedData() const { return (flagBits[11] & 0x1) != 0; }
    uint64_t appendedOffset(int index) const;

    std::array<uint8_t, kFileHeaderSize> header {};
    std::array<uint8_t, kFlagBitsMessageSize> flagBits {};
    bool hasFlagBits = false;
};

struct AddLoggedMessage {
    AddLoggedMessage() = default;
    AddLoggedMessage(const uint8_t* message, int32_t length);

    uint8_t multiId = 0;
    uint16_t msgId = 0;
    std::string messageName;
};

// A 'D' message. Its bytes are a view: into the message while the reader hands it on, into the
// subscription's storage once the container keeps it.
struct DataSample {
    DataSample() = default;
    DataSample(uint16_t id, ByteView bytes)
        : msgId(id)
        , data(bytes)
    {
    }
    DataSample(const uint8_t* message, int32_t length);

    uint16_t msgId = 0;
    ByteView data;
};

struct DropoutRecord {
    DropoutRecord() = default;
    DropoutRecord(const uint8_t* message, int32_t length);

    uint16_t durationMs = 0;
};

struct LoggedString {
    LoggedString() = default;
    LoggedString(const uint8_t* message, int32_t length, bool tagged);

    char logLevel = '7'; // '0' (emergency) to '7' (debug)
    uint16_t tag = 0;
    bool hasTag = false;
    uint64_t timestamp = 0;
    std::string message;
};

struct SyncMarker {
    SyncMarker() = default;
    SyncMarker(const uint8_t* message, int32_t length);
};

// 'I', 'M' and 'P' messages.
struct KeyedValue {
    KeyedValue() = default;
    KeyedValue(const uint8_t* message, int32_t length, bool multi);

    Field key;
    std::vector<uint8_t> value;
    bool continued = false;
    bool multi = false;
};

// True when the bytes start with the seven ULog magic bytes.
bool isFileMagic(const uint8_t* bytes);

// 'Q' messages.
struct DefaultParameter {
    DefaultParameter() = default;
    DefaultParameter(const uint8_t* message, int32_t length);

    Field key;
    std::vector<uint8_t> value;
    uint8_t defaultTypes = 0;
};

} // namespace ulog_cpp
