/*
 * Expands a template in one left-to-right scan over a single working string that is edited in
 * place. Backslashes, tags and argument references are resolved at the scan position, while a
 * second position records how far the text has been escaped, so that nothing is escaped twice.
 * References go through formatArgument, whose result is escaped before it is inserted. The escape,
 * url and param callbacks are called without a check and must be set before formatText runs;
 * installHtmlFormatters sets these three. The unit callbacks and finalTransform are optional.
 */
#include "EventFormatter.h"

#include "ParsedEvent.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <locale>
#include <sstream>

namespace events::parser {

namespace {

constexpr size_t npos = std::string::npos;

// First of the characters at or after from, stepping over backslash-escaped characters.
size_t findUnescaped(const std::string& text, size_t from, const char* characters)
{
    for (size_t i = from; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (std::strchr(characters, text[i])) {
            return i;
        }
    }
    return npos;
}

// Both strings are empty when the text holds no complete key="value" pair; the users of this type
// then fall back to their defaults.
struct Attribute {
    std::string key;
    std::string value;
};

// Only the first key="value" of the attribute text counts.
Attribute parseAttribute(const std::string& text)
{
    const size_t equals = text.find("=\"");
    if (equals == npos) {
        return {};
    }
    // Steps over the equals sign and the opening quote. For href="x" equals is 4, the value starts
    // at 6 and the closing quote is at 7, which gives href and x.
    const size_t valueStart = equals + 2;
    const size_t quote = findUnescaped(text, valueStart, "\"");
    if (quote == npos) {
        return {};
    }
    return { text.substr(0, equals), text.substr(valueStart, quote - valueStart) };
}

bool profileKeepsContent(const Attribute& attribute, const std::string& profile)
{
    // A tag that names no profile keeps its content under every profile.
    if (attribute.key != "name" || attribute.value.empty()) {
        return true;
    }
    // A leading ! reverses the test: !dev drops the content under dev and keeps it under normal.
    if (attribute.value[0] == '!') {
        return attribute.value.substr(1) != profile;
    }
    return attribute.value == profile;
}

// The working text of one template expansion: the text, the scan position and the position up to
// which the text already went through the escape callback.
class Expansion
{
public:
    Expansion(const ParsedEvent& event, const std::string& text)
        : _event(event)
        , _formatters(event.config().formatters)
        , _text(text)
    {
    }

    // Uses up the object's state, so one Expansion serves one call. Trimming comes after the last
    // escape, and finalTransform receives the finished, trimmed text.
    std::string run()
    {
        while (_i < _text.size()) {
            const char c = _text[_i];
            if (c == '\\') {
                // The erase moves the escaped character to _i and the increment passes it, so \<
                // leaves a plain < that is escaped later as text. After a backslash at the very
                // end _i is one more than the size, which still ends the loop.
                _text.erase(_i, 1);
                ++_i; // the character that followed is literal
            } else if (c == '<') {
                // A < that starts no complete tag stays in the text and is escaped with the rest.
                if (!_tag()) {
                    ++_i;
                }
            } else if (c == '{') {
                if (!_argumentReference()) {
                    ++_i;
                }
            } else {
                ++_i;
            }
        }
        _escapeUpTo(_text.size());
        _trim();
        if (_formatters.finalTransform) {
            _text = _formatters.finalTransform(_text);
        }
        return _text;
    }

private:
    // Escapes the text from the escaped-up-to position to end; returns how much longer it became.
    std::ptrdiff_t _escapeUpTo(size_t end)
    {
        // Leaves _escapedUpTo where it is; _replace moves it once the replacement is in. Text must
        // not come through here twice: htmlEscape would turn an existing &lt; into &amp;lt;.
        const std::string part = _text.substr(_escapedUpTo, end - _escapedUpTo);
        const std::string escaped = _formatters.escape(part);
        _text.replace(_escapedUpTo, part.size(), escaped);
        return std::ptrdiff_t(escaped.size()) - std::ptrdiff_t(part.size());
    }

    // Replaces text[_i, end) by the replacement after escaping what comes before; scanAgain makes the
    // scan continue at the start of the replacement instead of after it.
    void _replace(size_t end, const std::string& replacement, bool scanAgain)
    {
        // Escaping can lengthen the text before _i, so both positions shift by the growth. In "a &
        // {1}" _i is 4 and end is 7; & becomes &amp;, four characters longer, and the positions
        // become 8 and 11.
        const std::ptrdiff_t grown = _escapeUpTo(_i);
        _i = size_t(std::ptrdiff_t(_i) + grown);
        end = size_t(std::ptrdiff_t(end) + grown);
        _text.replace(_i, end - _i, replacement);
        if (!scanAgain) {
            _i += replacement.size();
        }
        // With scanAgain this is the start of the replacement, which is then still escaped as
        // template text; without it this is the end, and the inserted markup is left alone.
        _escapedUpTo = _i;
    }

    // Returns false with the text unchanged when no complete tag starts at _i. The first matching
    // closing text after the name ends the tag, so tags of the same name do not nest.
    bool _tag()
    {
        const size_t nameEnd = findUnescaped(_text, _i, "> ");
        const size_t openEnd = findUnescaped(_text, _i, ">");
        if (nameEnd == npos || openEnd == npos) {
            return false;
        }
        const std::string name = _text.substr(_i + 1, nameEnd - _i - 1);
        const std::string closing = "</" + name + ">";
        const size_t closeStart = _text.find(closing, nameEnd);
        // A closing text inside the opening tag would make the parts overlap: not a tag.
        if (closeStart == npos || closeStart < openEnd + 1) {
            return false;
        }
        const std::string content = _text.substr(openEnd + 1, closeStart - openEnd - 1);
        Attribute attribute;
        if (_text[nameEnd] == ' ') {
            attribute = parseAttribute(_text.substr(nameEnd + 1, openEnd - nameEnd - 1));
        }
        const size_t tagEnd = closeStart + closing.size();
        // The contents of param and a tags go in as finished output and are not scanned again, so
        // a {1} inside them stays as written.
        if (name == "param") {
            _replace(tagEnd, _formatters.param(_formatters.escape(content)), false);
        } else if (name == "a") {
            // Without a non-empty href the content doubles as the link. The link is handed over
            // unescaped; the url callback has to prepare it for its markup, as anchor does.
            const std::string link = attribute.key == "href" && !attribute.value.empty() ? attribute.value : content;
            _replace(tagEnd, _formatters.url(_formatters.escape(content), link), false);
        } else if (name == "profile") {
            // Kept content goes back unescaped and is scanned again, so that references and tags
            // inside the block still expand.
            _replace(tagEnd, profileKeepsContent(attribute, _event.config().profile) ? content : std::string(), true);
        } else {
            // A tag with another name disappears together with its content.
            _replace(tagEnd, std::string(), true);
        }
        return true;
    }

    // Reads a number, an optional colon, an optional precision and a unit: {2:.1m} gives index 1,
    // precision 1 and unit m. Without a closing brace, a number or a matching argument it returns
    // false and the brace stays as text.
    bool _argumentReference()
    {
        const size_t close = _text.find('}', _i + 1);
        if (close == npos) {
            return false;
        }
        const std::string inner = _text.substr(_i + 1, close - _i - 1);
        const char* const start = inner.c_str();
        char* end = nullptr;
        // References count from 1 and formatArgument from 0, hence the number - 1 below; {0} is
        // therefore not a reference. Base 0 also accepts hexadecimal, so {0x2} names the second
        // argument.
        const long number = std::strtol(start, &end, 0);
        if (end == start || number - 1 < 0 || number - 1 >= _event.numArguments()) {
            return false;
        }
        const char* rest = end;
        if (*rest == ':') {
            ++rest;
        }
        int precision = -1;
        if (*rest == '.') {
            ++rest;
            char* precisionEnd = nullptr;
            const long value = std::strtol(rest, &precisionEnd, 0);
            if (precisionEnd != rest) {
                // The cap bounds the number of digits a template can ask for and keeps a large
                // value within int.
                precision = int(std::min(value, 64L));
                rest = precisionEnd;
            }
        }
        const std::string unit(rest);
        // Enum texts and units come from the metadata: they are escaped like the template's text.
        const std::string argument = formatArgument(_event, int(number - 1), precision, unit);
        // Not scanned again, so braces or tags in an enum description appear as text.
        _replace(close + 1, _formatters.escape(argument), false);
        return true;
    }

    void _trim()
    {
        static const char* const blanks = " \n\r\t\f\v";
        const size_t first = _text.find_first_not_of(blanks);
        // For a text of blanks only, first is npos, and substr would throw on it.
        if (first == npos) {
            _text.clear();
            return;
        }
        _text = _text.substr(first, _text.find_last_not_of(blanks) - first + 1);
    }

    // Held by reference, so the event must outlive the expansion.
    const ParsedEvent& _event;
    const Formatters& _formatters;
    std::string _text;
    size_t _i = 0;
    // Never passes _i during the scan: both start at 0, and _replace sets them equal.
    size_t _escapedUpTo = 0;
};

// Copies the leading bytes instead of casting the pointer, which would break the alignment and
// aliasing rules. T must be at most 8 bytes wide.
template <typename T> T readAs(const std::array<uint8_t, 8>& bytes)
{
    T value;
    std::memcpy(&value, bytes.data(), sizeof(T));
    return value;
}

std::string enumText(const EnumDescriptor& descriptor, uint64_t value)
{
    const auto unknown = [](uint64_t v) { return "(unknown: " + std::to_string(v) + ")"; };
    if (!descriptor.isBitfield) {
        const auto entry = descriptor.entries.find(value);
        return entry == descriptor.entries.end() ? unknown(value) : entry->second.description;
    }
    // Joins the descriptions of the set bits from the lowest up: value 5 gives the entries for 1
    // and 4 with the separator between them. Value 0 gives an empty text.
    std::string text;
    const int bits = argumentTypeSize(descriptor.type) * 8;
    for (int bit = 0; bit < bits; ++bit) {
        // The 64-bit one is needed because a plain int could not be shifted to the upper bits of a
        // 64-bit type.
        const uint64_t mask = uint64_t(1) << bit;
        if (!(value & mask)) {
            continue;
        }
        if (!text.empty()) {
            text += descriptor.separator;
        }
        // Bitfield entries are keyed by the bit's value, not its position: bit 2 is looked up as
        // 4.
        const auto entry = descriptor.entries.find(mask);
        text += entry == descriptor.entries.end() ? unknown(value) : entry->second.description;
    }
    return text;
}

} // namespace

std::string formatText(const ParsedEvent& event, const std::string& text)
{
    return Expansion(event, text).run();
}

std::string formatArgument(const ParsedEvent& event, int index, int precision, const std::string& unit)
{
    if (index < 0 || index >= event.numArguments()) {
        return "(unknown)";
    }
    const ArgumentDescriptor& argument = event.argument(index);
    // Enum arguments show their description alone; precision and unit do not apply.
    if (argument.enumLink) {
        return enumText(*argument.enumLink, event.argumentAsUnsigned(index));
    }
    const std::array<uint8_t, 8> bytes = event.argumentValue(index);
    const Formatters& formatters = event.config().formatters;
    const std::string shownUnit = unit == "m_v" ? std::string("m") : unit;
    // Without a matching unit callback the value goes through the stream below, and the unit is
    // appended after a space.
    if (!shownUnit.empty() && argument.type == Float && formatters.floatWithUnit) {
        return formatters.floatWithUnit(readAs<float>(bytes), precision, shownUnit);
    }
    if (!shownUnit.empty() && argument.type != Float && argument.type != Invalid && formatters.intWithUnit) {
        return formatters.intWithUnit(event.argumentAsUnsigned(index), shownUnit);
    }
    std::ostringstream out;
    // The classic locale keeps the decimal point and leaves out digit grouping, whatever the
    // global locale is.
    out.imbue(std::locale::classic());
    switch (argument.type) {
    case UInt8:
        // Widened because a stream writes 8-bit integers as characters.
        out << unsigned(readAs<uint8_t>(bytes));
        break;
    case Int8:
        out << int(readAs<int8_t>(bytes));
        break;
    case UInt16:
        out << readAs<uint16_t>(bytes);
        break;
    case Int16:
        out << readAs<int16_t>(bytes);
        break;
    case UInt32:
        out << readAs<uint32_t>(bytes);
        break;
    case Int32:
        out << readAs<int32_t>(bytes);
        break;
    case UInt64:
        out << readAs<uint64_t>(bytes);
        break;
    case Int64:
        out << readAs<int64_t>(bytes);
        break;
    case Float:
        if (precision >= 0) {
            out << std::fixed << std::setprecision(precision);
        }
        out << readAs<float>(bytes);
        break;
    case Invalid:
        return "(unknown)";
    }
    if (!shownUnit.empty()) {
        out << ' ' << shownUnit;
    }
    return out.str();
}

namespace {

// Works character by character, so the & of an entity just added is not escaped again.
std::string htmlEscape(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '&':
            escaped += "&amp;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// Links from the metadata become anchors only for parameters and https; anything else (file:,
// javascript:, plain http, ...) is shown as its text.
bool allowedLink(const std::string& link)
{
    // rfind with position 0 can only match at the start, which makes this a case-sensitive prefix
    // test.
    return link.rfind("param://", 0) == 0 || link.rfind("https://", 0) == 0;
}

std::string anchor(const std::string& content, const std::string& link)
{
    if (!allowedLink(link)) {
        return content;
    }
    // The content arrives already escaped from _tag, so only the link is escaped here, where a
    // quote in it would otherwise end the attribute.
    return "<a href=\"" + htmlEscape(link) + "\">" + content + "</a>";
}

} // namespace

void installHtmlFormatters(Formatters& formatters)
{
    formatters.escape = htmlEscape;
    formatters.url = anchor;
    // The name arrives escaped already, so it goes into the link as it is.
    formatters.param = [](const std::string& name) { return "<a href=\"param://" + name + "\">" + name + "</a>"; };
}

} // namespace events::parser
