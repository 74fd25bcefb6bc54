#pragma once

// The receive side of the events protocol for one component: every event is handed on exactly once
// and in sequence order. A gap is asked for again with REQUEST_EVENT, one sequence at a time, on a
// single-shot timer (100 ms, 2000 ms on a high-latency link); after 20 unanswered requests the
// missing event is reported lost and the receiver moves on, so a vanished event never blocks the
// ones behind it. Duplicates and events older than the last one handed on are dropped. Sequences
// are 16-bit and wrap: a is newer than b when (a - b) mod 65536 lies in 1..32767.
//
// Threading: plain object, used on the owner's thread; the callbacks run synchronously.

#include "mavlink_types.h"
#include "msgs/event.h"
#include "msgs/request_event.h"

#include <functional>

namespace events {

class SequenceReceiver
{
public:
    using EventsLostCallback = std::function<void(int count)>;
    using SendRequestCallback = std::function<void(const mavlink_request_event_t& request)>;
    using DeliverCallback = std::function<void(const mavlink_event_t& event)>;
    // Negative: stop the timer; otherwise start it single-shot with that many milliseconds.
    using TimerCallback = std::function<void(int msecs)>;

    static constexpr int requestIntervalMsecs = 100;
    static constexpr int highLatencyRequestIntervalMsecs = 2000;
    static constexpr int maxRequestTries = 20;

    SequenceReceiver(uint8_t ownSystemId, uint8_t ownComponentId, uint8_t targetSystemId, uint8_t targetComponentId,
        EventsLostCallback eventsLost, SendRequestCallback sendRequest, DeliverCallback deliver, TimerCallback timer);

    void processMessage(const mavlink_message_t& message);
    void handleEvent(const mavlink_message_t& message);
    void requestEvent(uint16_t sequence);
    void timeout();

    void setHighLatency(bool highLatency) { _highLatency = highLatency; }
    bool highLatency() const { return _highLatency; }

    static bool isNewer(uint16_t a, uint16_t b) { return a != b && uint16_t(a - b) <= 0x7FFF; }

private:
    void _handleCurrentSequence(const mavlink_message_t& message);
    void _handleErrorResponse(const mavlink_message_t& message);
    uint16_t _nextExpected() const { return uint16_t(_lastSequence + 1); }
    // A sequence newer than the last one handed on that the component is known to have sent.
    bool _newerKnown();
    void _forgetSequence();

    EventsLostCallback _eventsLost;
    SendRequestCallback _sendRequest;
    DeliverCallback _deliver;
    TimerCallback _timer;

    uint16_t _lastSequence = 0;
    bool _sequenceKnown = false;
    uint32_t _lastEventTime = 0;
    bool _currentSequenceKnown = false;
    uint16_t _currentSequence = 0;
    // The newest sequence seen out of order; it exists on the component, so it is asked for in its
    // turn without waiting for the next event.
    bool _newestSeenKnown = false;
    uint16_t _newestSeen = 0;
    uint16_t _requestedSequence = 0;
    int _requestTries = 0;
    bool _highLatency = false;

    uint8_t _ownSystemId;
    uint8_t _ownComponentId;
    uint8_t _targetSystemId;
    uint8_t _targetComponentId;
};

} // namespace events
