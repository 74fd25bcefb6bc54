#pragma once

// Frames NMEA 0183 and Ashtech sentences ("$" ... "*" and two upper-case hexadecimal digits, the
// XOR of the characters between "$" and "*") out of a byte stream, and splits a sentence into its
// comma-separated fields. A "$" starts a new sentence even in the middle of one; a sentence longer
// than the limit is dropped.
//
// Threading: owned by one driver, used on its thread only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class NMEASentenceParser
{
public:
    explicit NMEASentenceParser(size_t maxLength);

    // True when this byte completed a sentence with a good checksum: sentence() then holds it from
    // the "$" up to the checksum digits.
    bool addByte(uint8_t byte);
    void reset();
    bool inSentence() const { return _state != State::WaitingForStart; }

    std::string_view sentence() const { return std::string_view(_buffer.data(), _length); }

    // The fields of a sentence (the first is "$" and the address), without the checksum part.
    static std::vector<std::string_view> fields(std::string_view sentence);
    static size_t commaCount(std::string_view sentence);
    // Lenient numbers: an empty or malformed field gives the fallback.
    static double toDouble(std::string_view field, double fallback = 0.0);
    static int toInt(std::string_view field, int fallback = 0);
    // A number with a fixed count of decimals, whatever the process's locale.
    static std::string fixed(double value, int decimals);
    // ddmm.mmmm (or dddmm.mmmm) with a hemisphere letter to signed degrees.
    static double degreesFromNmea(std::string_view value, std::string_view hemisphere);

private:
    enum class State { WaitingForStart, InSentence, FirstChecksumDigit, SecondChecksumDigit };

    const size_t _maxLength;
    std::vector<char> _buffer;
    size_t _length = 0;
    State _state = State::WaitingForStart;
    uint8_t _checksum = 0;
    uint8_t _sent = 0;
};
