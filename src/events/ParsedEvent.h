#pragma once

// A received event joined with its definition. It reads its definition and the parser's profile and
// formatters through pointers, so it must not outlive the parser that made it (the component's
// event handler, which lives as long as the vehicle).

#include "EventTypes.h"

#include <array>

namespace events::parser {

class ParsedEvent
{
public:
    ParsedEvent(const EventRecord& record, const Config& config, const EventDescriptor& descriptor);

    uint32_t id() const { return _descriptor->id; }
    uint8_t logLevels() const { return _record.logLevels; }
    // The level shown to users (0 emergency ... 7 debug).
    int externalLogLevel() const { return _record.logLevels & 0xF; }
    const std::string& eventNamespace() const { return _descriptor->eventNamespace; }
    const std::string& group() const { return _descriptor->group; }
    const std::string& type() const { return _descriptor->type; }
    const std::string& name() const { return _descriptor->name; }
    int instanceArgIndex() const { return _descriptor->instanceArgIndex; }
    int numArguments() const { return int(_descriptor->arguments.size()); }
    const ArgumentDescriptor& argument(int index) const { return _descriptor->arguments.at(size_t(index)); }

    const EventRecord& record() const { return _record; }
    const Config& config() const { return *_config; }
    const EventDescriptor& descriptor() const { return *_descriptor; }

    // The message and description templates expanded with this event's arguments.
    std::string message() const;
    std::string description() const;

    // The bytes of argument index at the start of a zeroed 8-byte value; zero when the argument
    // does not exist or does not fit in the argument block.
    std::array<uint8_t, 8> argumentValue(int index) const;
    // The argument widened to 64 bits: unsigned types zero-extended, signed ones sign-extended,
    // floats without their fraction (clamped to the unsigned range, NaN as 0); 0 for no argument.
    uint64_t argumentAsUnsigned(int index) const;

private:
    EventRecord _record;
    const Config* _config;
    const EventDescriptor* _descriptor;
};

} // namespace events::parser
