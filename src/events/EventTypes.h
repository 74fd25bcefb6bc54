#pragma once

// The plain records of the events protocol: a received event as it came off the wire, and the
// definitions the events metadata gives for it (enums, arguments, events) together with the text
// callbacks and the profile that shape the formatted messages.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace events {

// One event as received: its id, log levels (low four bits the level shown to users, high four
// bits the internal level) and the packed little-endian argument block.
struct EventRecord {
    static constexpr int argumentsSize = 40;

    uint32_t id = 0;
    uint8_t logLevels = 0;
    uint8_t arguments[argumentsSize] = {};
};

namespace parser {

enum ArgumentType : int {
    Invalid = 0,
    UInt8 = 1,
    Int8 = 2,
    UInt16 = 3,
    Int16 = 4,
    UInt32 = 5,
    Int32 = 6,
    UInt64 = 7,
    Int64 = 8,
    Float = 9,
};

// The type for its name in the metadata ("uint8_t" ... "float"); Invalid for any other name.
ArgumentType argumentTypeFromName(const std::string& name);
// Bytes the type takes in the argument block; 0 for Invalid.
int argumentTypeSize(ArgumentType type);

struct EnumValueEntry {
    std::string name;
    std::string description;
};

struct EnumDescriptor {
    std::string name;
    std::string eventNamespace;
    ArgumentType type = Invalid;
    std::string description;
    bool isBitfield = false;
    std::string separator = "|";
    std::map<uint64_t, EnumValueEntry> entries;
};

struct ArgumentDescriptor {
    std::string name;
    ArgumentType type = Invalid; // for an enum argument the enum's base type
    const EnumDescriptor* enumLink = nullptr; // owned by the parser; null for plain numbers
    std::string description;
};

struct EventDescriptor {
    std::string eventNamespace;
    uint32_t id = 0;
    std::string group;
    std::string type;
    int instanceArgIndex = -1;
    std::string name;
    std::string message;
    std::string description;
    std::vector<ArgumentDescriptor> arguments;
};

// Text callbacks of the formatter. The first three always hold a function (the defaults return
// their text unchanged, url its content); the last three are optional and empty by default.
struct Formatters {
    std::function<std::string(const std::string& text)> param = [](const std::string& text) { return text; };
    std::function<std::string(const std::string& content, const std::string& link)> url
        = [](const std::string& content, const std::string&) { return content; };
    std::function<std::string(const std::string& text)> escape = [](const std::string& text) { return text; };

    std::function<std::string(const std::string& text)> finalTransform;
    std::function<std::string(uint64_t value, const std::string& unit)> intWithUnit;
    std::function<std::string(float value, int precision, const std::string& unit)> floatWithUnit;
};

// The block every parsed event of a parser points to.
struct Config {
    std::string profile = "dev";
    Formatters formatters;
};

} // namespace parser
} // namespace events
