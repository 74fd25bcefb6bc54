/*
 * Maps the type names used in the events metadata to argument types and gives each type's width in
 * bytes, which ParsedEvent adds up to find an argument's place in the packed block.
 */
#include "EventTypes.h"

namespace events::parser {

ArgumentType argumentTypeFromName(const std::string& name)
{
    // Built once, on the first call; names must match exactly, so "uint8" or "Float" gives
    // Invalid.
    static const std::map<std::string, ArgumentType> types = {
        { "uint8_t", UInt8 },
        { "int8_t", Int8 },
        { "uint16_t", UInt16 },
        { "int16_t", Int16 },
        { "uint32_t", UInt32 },
        { "int32_t", Int32 },
        { "uint64_t", UInt64 },
        { "int64_t", Int64 },
        { "float", Float },
    };
    const auto found = types.find(name);
    return found == types.end() ? Invalid : found->second;
}

int argumentTypeSize(ArgumentType type)
{
    switch (type) {
    case UInt8:
    case Int8:
        return 1;
    case UInt16:
    case Int16:
        return 2;
    case UInt32:
    case Int32:
    case Float:
        return 4;
    case UInt64:
    case Int64:
        return 8;
    case Invalid:
        break;
    }
    return 0;
}

} // namespace events::parser
