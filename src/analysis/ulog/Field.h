#pragma once

// One field of a ULog format definition, or the key of an information or parameter message: a
// type (basic or the name of another format), an optional element count and a name, resolved to a
// byte offset inside its sample once the formats are known.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace ulog_cpp {

class MessageFormat;
using FormatMap = std::map<std::string, std::shared_ptr<MessageFormat>>;

enum class ValueKind : int32_t {
    Int8,
    UInt8,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Int64,
    UInt64,
    Float,
    Double,
    Char,
    Bool,
    Nested,
};

struct FieldType {
    std::string name;
    ValueKind kind = ValueKind::Nested;
    int32_t size = 0; // bytes of one element; a nested type holds 0 until it is resolved
    std::shared_ptr<MessageFormat> nestedFormat;
};

class Field
{
public:
    Field() = default;
    // Decodes "type name" or "type[N] name"; throws ParsingException on a malformed text.
    explicit Field(std::string_view definition);

    const FieldType& type() const { return _type; }
    int32_t arrayLength() const { return _arrayLength; }
    int32_t offset() const { return _offset; }
    const std::string& name() const { return _name; }
    bool isArray() const { return _arrayLength >= 0; }
    bool resolved() const;
    // Bytes the field takes in a sample: element size times count (1 for a single value).
    int32_t size() const;

    // Places a basic field at an offset; a nested field cannot be placed without the formats.
    void resolve(int32_t offset);
    // Places the field and, for a nested type, resolves that format's fields relative to it.
    void resolve(const FormatMap& formats, int32_t offset);

private:
    void _resolve(const FormatMap& formats, int32_t offset, int depth);

    friend class MessageFormat;

    FieldType _type;
    int32_t _arrayLength = -1;
    int32_t _offset = -1;
    std::string _name;
};

} // namespace ulog_cpp
