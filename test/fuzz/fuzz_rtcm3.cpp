// The RTCM3 frame collector on any bytes: every frame it completes starts with the preamble, has
// the length its header announces and a CRC-24Q that matches.

#include "FuzzSupport.h"
#include "RTCMParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RTCMParser parser;
    for (size_t i = 0; i < size; ++i) {
        if (!parser.addByte(data[i])) {
            continue;
        }
        const uint8_t* frame = parser.frame();
        const size_t length = parser.length();
        FUZZ_CHECK(length >= 6 && length <= parser.bufferSize());
        FUZZ_CHECK(frame[0] == RTCMParser::preamble);
        const size_t payload = size_t(frame[1] & 0x03) << 8 | frame[2];
        FUZZ_CHECK((frame[1] & 0xFC) == 0);
        FUZZ_CHECK(length == payload + 6);
        const uint32_t crc = uint32_t(frame[length - 3]) << 16 | uint32_t(frame[length - 2]) << 8 | frame[length - 1];
        FUZZ_CHECK(RTCMParser::crc24q(frame, length - 3) == crc);
    }
    return 0;
}
