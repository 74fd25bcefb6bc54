/*
 * Frames sentences with a four-state machine: addByte stores each character in a buffer allocated
 * once and XORs it into a running checksum, which the two digits after "*" must match. A completed
 * sentence stays in the buffer until the next "$" or a reset, because only the state returns to
 * waiting while the length is kept. The static helpers hold no state and work on the caller's
 * text.
 */
#include "NMEASentenceParser.h"

#include <charconv>
#include <cmath>

namespace {

int hexDigit(uint8_t c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

NMEASentenceParser::NMEASentenceParser(size_t maxLength)
    : _maxLength(maxLength)
    , _buffer(maxLength)
{
}

void NMEASentenceParser::reset()
{
    _state = State::WaitingForStart;
    _length = 0;
}

bool NMEASentenceParser::addByte(uint8_t byte)
{
    // Checked ahead of the state, so a "$" restarts framing anywhere, even among the checksum
    // digits. It is then stored as character 0 but kept out of the XOR.
    if (byte == '$') {
        _state = State::InSentence;
        _length = 0;
        _checksum = 0;
    }
    if (_state == State::WaitingForStart) {
        return false;
    }
    // The limit counts every stored character, the "$" and the checksum digits included.
    if (_length >= _maxLength) {
        reset();
        return false;
    }
    _buffer[_length++] = char(byte);
    switch (_state) {
    case State::InSentence:
        if (byte == '*') {
            _state = State::FirstChecksumDigit;
        } else if (byte != '$') {
            _checksum ^= byte;
        }
        return false;
    case State::FirstChecksumDigit: {
        const int digit = hexDigit(byte);
        if (digit < 0) {
            reset();
            return false;
        }
        // High half of the checksum: for "*4F" this gives 0x40, and the next digit makes 0x40 |
        // 0x0F = 0x4F.
        _sent = uint8_t(digit << 4);
        _state = State::SecondChecksumDigit;
        return false;
    }
    case State::SecondChecksumDigit: {
        const int digit = hexDigit(byte);
        const bool good = digit >= 0 && (_sent | digit) == _checksum;
        _state = State::WaitingForStart;
        // A failed sentence is emptied so that sentence() cannot return it; a good one keeps its
        // length.
        if (!good) {
            _length = 0;
        }
        return good;
    }
    case State::WaitingForStart:
        break;
    }
    return false;
}

// The results are views into the caller's text, which must outlive them. Empty fields keep their
// place: "$A,,5*00" gives "$A", "" and "5". Empty text gives one empty field.
std::vector<std::string_view> NMEASentenceParser::fields(std::string_view sentence)
{
    const size_t star = sentence.find('*');
    if (star != std::string_view::npos) {
        sentence = sentence.substr(0, star);
    }
    std::vector<std::string_view> result;
    size_t start = 0;
    while (true) {
        const size_t comma = sentence.find(',', start);
        if (comma == std::string_view::npos) {
            result.push_back(sentence.substr(start));
            return result;
        }
        result.push_back(sentence.substr(start, comma - start));
        start = comma + 1;
    }
}

size_t NMEASentenceParser::commaCount(std::string_view sentence)
{
    size_t count = 0;
    for (const char c : sentence) {
        count += c == ',' ? 1 : 0;
    }
    return count;
}

double NMEASentenceParser::toDouble(std::string_view field, double fallback)
{
    // from_chars ignores the process's locale, which may use a decimal comma.
    if (!field.empty() && field.front() == '+') {
        field.remove_prefix(1);
    }
    double value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // Trailing text is tolerated, so "12.5M" gives 12.5. from_chars also accepts "inf" and "nan",
    // which the finite check turns into the fallback.
    return error != std::errc() || end == field.data() || !std::isfinite(value) ? fallback : value;
}

int NMEASentenceParser::toInt(std::string_view field, int fallback)
{
    // from_chars takes a minus sign but not a plus, so the plus is removed first.
    if (!field.empty() && field.front() == '+') {
        field.remove_prefix(1);
    }
    int value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // A number too large for int gives the fallback; "12.7" stops at the point and gives 12.
    return error != std::errc() || end == field.data() ? fallback : value;
}

std::string NMEASentenceParser::fixed(double value, int decimals)
{
    char text[400]; // the largest double takes 309 digits before the point
    const auto [end, error] = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, decimals);
    return error == std::errc() ? std::string(text, end) : std::string();
}

double NMEASentenceParser::degreesFromNmea(std::string_view value, std::string_view hemisphere)
{
    // NAN as the fallback keeps a missing coordinate apart from a real 0.
    const double raw = toDouble(value, NAN);
    if (std::isnan(raw)) {
        return NAN;
    }
    // For 4807.038 the degrees are floor(48.07038) = 48 and the minutes 7.038, so the result is 48
    // + 7.038 / 60 = 48.1173.
    const double degrees = std::floor(raw / 100.0);
    const double result = degrees + (raw - degrees * 100.0) / 60.0;
    return (hemisphere == "S" || hemisphere == "W") ? -result : result;
}
