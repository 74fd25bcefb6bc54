#pragma once

// Collects RTCM3 frames (0xD3, 6 reserved bits and a 10-bit payload length, payload, CRC-24Q) from
// a receiver's byte stream. A candidate that turns out not to be a frame (reserved length bits
// set, CRC mismatch) is rescanned from the byte after its preamble, so a stray 0xD3 never hides
// the real frames that follow it.
//
// Threading: owned by one driver, used on its thread only.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

class RTCMParser
{
public:
    RTCMParser();

    // True when this byte completed a frame with a good CRC; the frame is then frame()[0, length()).
    bool addByte(uint8_t byte);
    // Forgets the partial frame. Bytes already queued for a rescan stay queued.
    void reset();

    const uint8_t* frame() const { return _buffer.data(); }
    uint16_t length() const { return _received; }
    // 300 bytes at first; grown to exactly the frame length for a longer frame, never shrunk.
    size_t bufferSize() const { return _buffer.size(); }
    bool collecting() const { return _preambleSeen || !_rescan.empty(); }

    // CRC-24Q: polynomial 0x1864CFB, initial value 0, no reflection.
    static uint32_t crc24q(const uint8_t* data, size_t length);

    static constexpr uint8_t preamble = 0xD3;
    static constexpr size_t initialBufferSize = 300;

private:
    enum class Step { Pending, Completed, Rejected };

    Step _collect(uint8_t byte);
    void _reject();

    std::vector<uint8_t> _buffer;
    uint16_t _received = 0;
    uint16_t _payloadLength = 0;
    bool _preambleSeen = false;
    std::deque<uint8_t> _rescan; // bytes after a rejected preamble, still to be looked at
};
