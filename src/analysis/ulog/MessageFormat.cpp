#include "MessageFormat.h"

#include "Exception.h"

#include <limits>

namespace ulog_cpp {

MessageFormat::MessageFormat(const uint8_t* message, int32_t length)
{
    const char* text = reinterpret_cast<const char*>(message + 3);
    _parse(std::string_view(text, size_t(length > 3 ? length - 3 : 0)));
}

MessageFormat::MessageFormat(std::string_view definition)
{
    _parse(definition);
}

void MessageFormat::_parse(std::string_view definition)
{
    const size_t colon = definition.find(':');
    if (colon == std::string_view::npos) {
        throw ParsingException("Invalid message format (no :)");
    }
    _name = std::string(definition.substr(0, colon));
    std::string_view rest = definition.substr(colon + 1);
    while (!rest.empty()) {
        const size_t semicolon = rest.find(';');
        if (semicolon == std::string_view::npos) {
            throw ParsingException("Invalid message format (no ;)");
        }
        auto field = std::make_shared<Field>(rest.substr(0, semicolon));
        _fieldMap.emplace(field->name(), field);
        _fields.push_back(std::move(field));
        rest = rest.substr(semicolon + 1);
    }
}

std::shared_ptr<Field> MessageFormat::field(const std::string& name) const
{
    const auto it = _fieldMap.find(name);
    return it == _fieldMap.end() ? nullptr : it->second;
}

int32_t MessageFormat::size() const
{
    int64_t total = 0;
    for (const auto& field : _fields) {
        total += field->size();
        if (total > std::numeric_limits<int32_t>::max()) {
            throw ParsingException("Field size out of range");
        }
    }
    return static_cast<int32_t>(total);
}

void MessageFormat::resolve(const FormatMap& formats)
{
    _resolveFields(formats, 0);
}

int32_t MessageFormat::_resolveFields(const FormatMap& formats, int depth)
{
    int64_t offset = 0;
    for (const auto& field : _fields) {
        if (!field->resolved()) {
            field->_resolve(formats, static_cast<int32_t>(offset), depth);
        }
        if (!field->resolved()) {
            throw ParsingException("Unresolved type " + field->type().name);
        }
        offset += field->size();
        if (offset > std::numeric_limits<int32_t>::max()) {
            throw ParsingException("Field size out of range");
        }
    }
    return static_cast<int32_t>(offset);
}

} // namespace ulog_cpp
