/*
 * Collects a candidate frame byte by byte, reads its length from the header and accepts it once
 * the CRC matches. Every byte passes through the rescan queue, so bytes given back by a rejected
 * candidate are parsed before newer ones.
 */
#include "RTCMParser.h"

#include <array>

namespace {

constexpr uint32_t crc24Polynomial = 0x1864CFB;
constexpr uint16_t headerLength = 3;
constexpr uint16_t crcLength = 3;

constexpr std::array<uint32_t, 256> makeCrc24Table()
{
    std::array<uint32_t, 256> table {};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i << 16;
        for (int bit = 0; bit < 8; ++bit) {
            crc <<= 1;
            // Bit 24 is the bit shifted out; the polynomial has it set too, so the XOR also clears
            // it.
            if (crc & 0x1000000) {
                crc ^= crc24Polynomial;
            }
        }
        table[i] = crc & 0xFFFFFF;
    }
    return table;
}

constexpr std::array<uint32_t, 256> crc24Table = makeCrc24Table();

} // namespace

RTCMParser::RTCMParser()
    : _buffer(initialBufferSize)
{
}

uint32_t RTCMParser::crc24q(const uint8_t* data, size_t length)
{
    uint32_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        crc = ((crc << 8) & 0xFFFFFF) ^ crc24Table[((crc >> 16) ^ data[i]) & 0xFF];
    }
    return crc;
}

void RTCMParser::reset()
{
    _received = 0;
    _payloadLength = 0;
    _preambleSeen = false;
}

bool RTCMParser::addByte(uint8_t byte)
{
    _rescan.push_back(byte);
    // Ends because each rejection drops at least the false preamble. A completed frame returns at
    // once and leaves the remaining bytes queued for the next call.
    while (!_rescan.empty()) {
        const uint8_t next = _rescan.front();
        _rescan.pop_front();
        if (_collect(next) == Step::Completed) {
            return true;
        }
    }
    return false;
}

RTCMParser::Step RTCMParser::_collect(uint8_t byte)
{
    if (!_preambleSeen) {
        if (byte != preamble) {
            return Step::Pending;
        }
        _preambleSeen = true;
        _received = 0;
    }
    _buffer[_received++] = byte;
    if (_received == 2 && (byte & 0xFC) != 0) {
        // The six bits before the length are reserved as zero: this 0xD3 was not a preamble.
        _reject();
        return Step::Rejected;
    }
    if (_received == headerLength) {
        // The header D3 00 13 means a payload of 19 bytes and a frame of 3 + 19 + 3 = 25. Ten bits
        // allow at most 1023, so a frame never exceeds 1029 bytes.
        _payloadLength = uint16_t((_buffer[1] & 0x03) << 8 | _buffer[2]);
        const size_t frameLength = size_t(_payloadLength) + headerLength + crcLength;
        if (frameLength > _buffer.size()) {
            _buffer.resize(frameLength);
        }
    }
    if (_received < headerLength || _received < _payloadLength + headerLength + crcLength) {
        return Step::Pending;
    }
    const uint16_t crcAt = uint16_t(_payloadLength + headerLength);
    const uint32_t sent = uint32_t(_buffer[crcAt]) << 16 | uint32_t(_buffer[crcAt + 1]) << 8 | _buffer[crcAt + 2];
    if (crc24q(_buffer.data(), crcAt) != sent) {
        _reject();
        return Step::Rejected;
    }
    // _received is kept, since length() reports it until the next preamble or a reset.
    _preambleSeen = false;
    return Step::Completed;
}

// Pushing from the last byte to the first keeps stream order. With D3 D3 00, the second D3 fails
// the reserved-bit test, goes back to the queue and is then tried as a preamble itself.
void RTCMParser::_reject()
{
    // Look again at everything after the false preamble, ahead of the bytes still queued.
    for (uint16_t i = _received; i > 1; --i) {
        _rescan.push_front(_buffer[i - 1]);
    }
    reset();
}
