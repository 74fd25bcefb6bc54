/*
 * Decodes a format definition into an ordered field list with a sorted name index, and later gives
 * the fields their byte offsets. Resolution recurses between _resolveFields and Field::_resolve: a
 * nested field resolves the format it names, takes the returned byte count as its element size,
 * and the outer format continues after it. Copies share one definition, so resolving one resolves
 * them all.
 */
#include "MessageFormat.h"

#include "Exception.h"

#include <algorithm>
#include <limits>

namespace ulog_cpp {

MessageFormat::MessageFormat(const uint8_t* message, int32_t length)
{
    const char* text = reinterpret_cast<const char*>(message + 3);
    // A message of 3 bytes or fewer becomes an empty text, which _parse refuses for want of a
    // colon.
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
    auto parsed = std::make_shared<Definition>();
    parsed->name = std::string(definition.substr(0, colon));
    std::string_view rest = definition.substr(colon + 1);
    auto& fields = parsed->fields;
    fields.reserve(size_t(std::count(rest.begin(), rest.end(), ';')));
    // Every field must end with a semicolon, the last included. A name followed by nothing after
    // the colon is accepted and gives a format without fields.
    while (!rest.empty()) {
        const size_t semicolon = rest.find(';');
        if (semicolon == std::string_view::npos) {
            throw ParsingException("Invalid message format (no ;)");
        }
        fields.push_back(std::make_shared<Field>(rest.substr(0, semicolon)));
        rest = rest.substr(semicolon + 1);
    }
    auto& byName = parsed->byName;
    byName.resize(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        byName[i] = uint32_t(i);
    }
    // Ties keep the written order, so the first of a repeated name is the one kept.
    std::sort(byName.begin(), byName.end(), [&fields](uint32_t a, uint32_t b) {
        const int order = fields[a]->name().compare(fields[b]->name());
        return order < 0 || (order == 0 && a < b);
    });
    // Equal names are now neighbours, and unique keeps the first of each run. Fields b, a, b sort
    // to positions 1, 0, 2 and leave 1, 0.
    byName.erase(std::unique(byName.begin(), byName.end(),
                     [&fields](uint32_t a, uint32_t b) { return fields[a]->name() == fields[b]->name(); }),
        byName.end());
    _definition = std::move(parsed);
}

std::shared_ptr<Field> MessageFormat::field(std::string_view name) const
{
    const auto& fields = _definition->fields;
    const auto& byName = _definition->byName;
    // Binary search relies on byName being ordered by the same name comparison as in _parse. It
    // yields the first name not less than the key, so equality still has to be tested.
    const auto it = std::lower_bound(byName.begin(), byName.end(), name,
        [&fields](uint32_t index, std::string_view key) { return fields[index]->name() < key; });
    if (it == byName.end() || fields[*it]->name() != name) {
        return nullptr;
    }
    return fields[*it];
}

int32_t MessageFormat::size() const
{
    int64_t total = 0;
    for (const auto& field : _definition->fields) {
        // A nested field that is not yet resolved adds 0, which is why the total counts only after
        // resolve.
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
    // Marks the format as being resolved until this call returns or throws.
    struct Resolving {
        explicit Resolving(bool& flag)
            : _flag(flag)
        {
            _flag = true;
        }
        // Clearing the flag on a throw too matters: left set, it would make a later attempt report
        // a loop that is not there.
        ~Resolving() { _flag = false; }
        bool& _flag;
    } resolving(_definition->resolving);
    int64_t offset = 0;
    for (const auto& field : _definition->fields) {
        // Fields placed by an earlier call keep their offset but still advance the running one, so
        // a format reached from several others returns the same size each time.
        if (!field->resolved()) {
            field->_resolve(formats, static_cast<int32_t>(offset), depth);
        }
        if (!field->resolved()) {
            throw ParsingException("Unresolved type " + field->type().name);
        }
        // The next field starts right after this one, without padding: a uint64_t and then a
        // uint32_t land at 0 and 8, and 12 is returned. The limit below keeps the cast to int32_t
        // above lossless.
        offset += field->size();
        if (offset > std::numeric_limits<int32_t>::max()) {
            throw ParsingException("Field size out of range");
        }
    }
    return static_cast<int32_t>(offset);
}

} // namespace ulog_cpp
