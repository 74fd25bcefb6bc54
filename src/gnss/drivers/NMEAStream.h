#pragma once

// The byte stream of a receiver that sends NMEA-style sentences with RTCM3 frames between them:
// each byte goes to the RTCM3 collector while no sentence is being read (or a frame is being
// collected), else to the sentence parser. A completed frame resets the sentence parser and a
// completed sentence the collector, so neither swallows the other.
//
// Threading: owned by one driver, used on its thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class NMEASentenceParser;
class RTCMParser;

class NMEAStream
{
public:
    enum class Event { None, RtcmFrame, Sentence };

    explicit NMEAStream(size_t maxSentenceLength);
    ~NMEAStream();

    // Frames are looked for only once this was called (it also forgets a partial frame).
    void collectRtcm();
    void resetSentence();

    Event addByte(uint8_t byte);
    // After RtcmFrame: the whole frame.
    const uint8_t* rtcmFrame() const;
    size_t rtcmLength() const { return _rtcmLength; }
    // After Sentence: a copy, so a handler that waits for an answer may parse further bytes.
    std::string sentence() const;

private:
    std::unique_ptr<NMEASentenceParser> _sentences;
    std::unique_ptr<RTCMParser> _rtcm;
    size_t _rtcmLength = 0;
};
