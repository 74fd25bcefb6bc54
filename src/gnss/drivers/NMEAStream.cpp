/*
 * Separates RTCM3 frames from sentences by offering each byte to the frame collector first, when
 * that is on, and then to the sentence parser unless the byte completed a frame.
 */
#include "NMEAStream.h"

#include "NMEASentenceParser.h"
#include "RTCMParser.h"

NMEAStream::NMEAStream(size_t maxSentenceLength)
    : _sentences(std::make_unique<NMEASentenceParser>(maxSentenceLength))
{
}

NMEAStream::~NMEAStream() = default;

void NMEAStream::collectRtcm()
{
    if (!_rtcm) {
        _rtcm = std::make_unique<RTCMParser>();
    }
    _rtcm->reset();
}

void NMEAStream::resetSentence()
{
    _sentences->reset();
}

NMEAStream::Event NMEAStream::addByte(uint8_t byte)
{
    if (_rtcm && (!_sentences->inSentence() || _rtcm->collecting()) && _rtcm->addByte(byte)) {
        // The length is saved first because reset() zeroes it; the frame's bytes stay in the
        // collector's buffer for rtcmFrame().
        _rtcmLength = _rtcm->length();
        _rtcm->reset();
        _sentences->reset();
        return Event::RtcmFrame;
    }
    if (!_sentences->addByte(byte)) {
        return Event::None;
    }
    if (_rtcm) {
        _rtcm->reset();
    }
    return Event::Sentence;
}

const uint8_t* NMEAStream::rtcmFrame() const
{
    return _rtcm ? _rtcm->frame() : nullptr;
}

std::string NMEAStream::sentence() const
{
    return std::string(_sentences->sentence());
}
