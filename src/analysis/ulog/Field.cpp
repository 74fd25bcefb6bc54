#include "Field.h"

#include "Exception.h"
#include "MessageFormat.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

namespace ulog_cpp {

namespace {

// Nesting deeper than this is refused, so a chain of formats from a hostile file cannot exhaust
// the stack of the thread that reads it.
constexpr int kMaxNestingDepth = 64;

struct BasicType {
    ValueKind kind;
    int32_t size;
};

struct BasicTypeName {
    std::string_view name;
    BasicType type;
};

// Twelve names: a scan beats hashing them.
constexpr BasicTypeName kBasicTypes[] = {
    { "int8_t", { ValueKind::Int8, 1 } },
    { "uint8_t", { ValueKind::UInt8, 1 } },
    { "int16_t", { ValueKind::Int16, 2 } },
    { "uint16_t", { ValueKind::UInt16, 2 } },
    { "int32_t", { ValueKind::Int32, 4 } },
    { "uint32_t", { ValueKind::UInt32, 4 } },
    { "int64_t", { ValueKind::Int64, 8 } },
    { "uint64_t", { ValueKind::UInt64, 8 } },
    { "float", { ValueKind::Float, 4 } },
    { "double", { ValueKind::Double, 8 } },
    { "char", { ValueKind::Char, 1 } },
    { "bool", { ValueKind::Bool, 1 } },
};

const BasicType* findBasicType(std::string_view name)
{
    for (const auto& entry : kBasicTypes) {
        if (entry.name == name) {
            return &entry.type;
        }
    }
    return nullptr;
}

// Reads the element count the way strtol does (white space, sign, digits up to the first other
// character), refusing no number, a negative one and one outside int32.
int32_t parseCount(std::string_view text)
{
    const std::string copy(text);
    const char* start = copy.c_str();
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(start, &end, 10);
    if (end == start || errno == ERANGE || value < 0 || value > std::numeric_limits<int32_t>::max()) {
        throw ParsingException("Invalid key format");
    }
    return static_cast<int32_t>(value);
}

int32_t checkedSize(int64_t size)
{
    if (size < 0 || size > std::numeric_limits<int32_t>::max()) {
        throw ParsingException("Field size out of range");
    }
    return static_cast<int32_t>(size);
}

} // namespace

Field::Field(std::string_view definition)
{
    const size_t space = definition.find(' ');
    if (definition.empty() || space == std::string_view::npos) {
        throw ParsingException("Invalid key format");
    }
    _name = std::string(definition.substr(space + 1));
    std::string_view typePart = definition.substr(0, space);
    std::string_view typeName = typePart;
    const size_t bracket = typePart.find('[');
    if (bracket != std::string_view::npos) {
        typeName = typePart.substr(0, bracket);
        if (typePart.back() != ']') {
            throw ParsingException("Invalid key format (missing ])");
        }
        _arrayLength = parseCount(typePart.substr(bracket + 1));
    }
    _type.name = std::string(typeName);
    if (const BasicType* basic = findBasicType(typeName)) {
        _type.kind = basic->kind;
        _type.size = basic->size;
        checkedSize(int64_t(_type.size) * std::max<int64_t>(_arrayLength, 1));
    }
}

bool Field::resolved() const
{
    return _offset >= 0 && (_type.kind != ValueKind::Nested || _type.nestedFormat);
}

int32_t Field::size() const
{
    return checkedSize(int64_t(_type.size) * (_arrayLength < 0 ? 1 : _arrayLength));
}

void Field::resolve(int32_t offset)
{
    if (resolved()) {
        return;
    }
    if (_type.kind == ValueKind::Nested) {
        throw ParsingException("Nested type not resolved");
    }
    _offset = offset;
}

void Field::resolve(const FormatMap& formats, int32_t offset)
{
    _resolve(formats, offset, 0);
}

void Field::_resolve(const FormatMap& formats, int32_t offset, int depth)
{
    if (resolved()) {
        return;
    }
    _offset = offset;
    if (_type.kind != ValueKind::Nested) {
        return;
    }
    if (depth > kMaxNestingDepth) {
        throw ParsingException("Nested types too deep: " + _type.name);
    }
    const auto format = formats.find(_type.name);
    if (format == formats.end()) {
        throw ParsingException("Message format not found: " + _type.name);
    }
    // A format that holds itself (directly or through others) has no size, and the shared
    // pointers of such a loop would keep each other alive for ever.
    if (format->second->_definition->resolving) {
        throw ParsingException("Message format nests itself: " + _type.name);
    }
    // The element size is the packed size of every field as written: a repeated name still takes
    // its place, so it is counted from the ordered list rather than the by-name index. The format
    // is kept only once it resolved, so a refused one leaves no reference behind.
    const int32_t size = format->second->_resolveFields(formats, depth + 1);
    _type.nestedFormat = format->second;
    _type.size = size;
}

} // namespace ulog_cpp
