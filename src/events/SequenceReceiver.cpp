/*
 * Puts a component's event stream in order before handing it on, and asks again for events that
 * were missed. An event with the next expected sequence is delivered; a later one shows a gap and
 * triggers a request; an earlier one is dropped as a duplicate. Announced sequences reveal gaps at
 * the end of the stream, and error responses and timeouts move past events that can no longer be
 * had. The owner has to feed in the messages and call timeout() when the interval given to the
 * timer callback has run out.
 */
#include "SequenceReceiver.h"

#include "EventsLogging.h"
#include "msgs/current_event_sequence.h"
#include "msgs/response_event_error.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace events {

namespace {

// An event may be up to 10 seconds older than the last one before it is taken as a sign of a
// reboot.
constexpr uint32_t rebootTimeSlackMsecs = 10000;
// Below this a wrapping boot time cannot be taken for a reboot (2^32 - 60001).
constexpr uint32_t rebootTimeLimit = 4294907295u;
constexpr uint8_t currentSequenceResetFlag = 1;

// Protocol trace, printf-style as the protocol's texts are written, at debug level.
void trace(const char* format, ...)
{
    // Checked first, so that the formatting costs nothing while debug output is off.
    if (!EventsLog().isDebugEnabled()) {
        return;
    }
    char buffer[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    const size_t length = std::strlen(buffer);
    // Drops the newline the texts end with, as the log adds its own. The length test keeps an
    // empty text from indexing before the buffer.
    if (length > 0) {
        buffer[length - 1] = '\0';
    }
    qCDebug(EventsLog) << buffer;
}

} // namespace

// The four callbacks are called without a check, so each must hold a function; calling an empty
// std::function throws.
SequenceReceiver::SequenceReceiver(uint8_t ownSystemId, uint8_t ownComponentId, uint8_t targetSystemId,
    uint8_t targetComponentId, EventsLostCallback eventsLost, SendRequestCallback sendRequest, DeliverCallback deliver,
    TimerCallback timer)
    : _eventsLost(std::move(eventsLost))
    , _sendRequest(std::move(sendRequest))
    , _deliver(std::move(deliver))
    , _timer(std::move(timer))
    , _ownSystemId(ownSystemId)
    , _ownComponentId(ownComponentId)
    , _targetSystemId(targetSystemId)
    , _targetComponentId(targetComponentId)
{
}

void SequenceReceiver::processMessage(const mavlink_message_t& message)
{
    switch (message.msgid) {
    case MAVLINK_MSG_ID_EVENT:
        handleEvent(message);
        break;
    case MAVLINK_MSG_ID_CURRENT_EVENT_SEQUENCE:
        _handleCurrentSequence(message);
        break;
    case MAVLINK_MSG_ID_RESPONSE_EVENT_ERROR:
        _handleErrorResponse(message);
        break;
    default:
        break;
    }
}

void SequenceReceiver::handleEvent(const mavlink_message_t& message)
{
    if (message.compid != _targetComponentId) {
        trace("got unexpeced component id (%i != %i)\n", _targetComponentId, message.compid);
        return;
    }
    mavlink_event_t event;
    mavlink_decode_event(&message, &event);

    if (_lastEventTime == 0) {
        _lastEventTime = event.event_time_boot_ms;
    }
    // With a last time of 50000, an event at 39999 means a reboot (49999 < 50000), while one at
    // 40000 does not. Close to the 32-bit wrap a small time may just be the counter rolling over,
    // so no reset is concluded there.
    if (uint32_t(event.event_time_boot_ms + rebootTimeSlackMsecs) < _lastEventTime
        && _lastEventTime < rebootTimeLimit) {
        trace("sequence reset based on timestamp\n");
        _forgetSequence();
        // The announced sequence dates from before the reboot; kept, it could look newer and cause
        // requests for events that do not exist.
        _currentSequenceKnown = false;
    }
    if (!_sequenceKnown) {
        _sequenceKnown = true;
        // Makes the first event seen the expected one, so that reception starts with it. The cast
        // wraps: sequence 0 gives 65535.
        _lastSequence = uint16_t(event.sequence - 1);
    }
    trace("Incoming event: last seq=%i, msg seq=%i, id=%08x\n", _lastSequence, event.sequence, event.id);

    // Sequences are compared by their wrapping 16-bit distance from the expected one. With 65535
    // expected, 1 is at distance 2 and shows a gap, while 65534 is at distance 65535 and counts as
    // a duplicate; distances up to 0x7FFF are ahead.
    if (event.sequence == _nextExpected()) {
        // The sequence advances before the destination is checked, because events for other
        // systems use up numbers too; leaving them out would look like a gap.
        _lastSequence = event.sequence;
        _lastEventTime = event.event_time_boot_ms;
        // Has to come before the request, which sets its own interval.
        _timer(-1);
        if (_newerKnown()) {
            requestEvent(_nextExpected());
        }
        if (event.destination_system != 0 && event.destination_system != _ownSystemId) {
            trace("Ignoring event not for us (sys id: %i != %i)\n", event.destination_system, _ownSystemId);
            return;
        }
        if (event.destination_component != 0 && event.destination_component != _ownComponentId) {
            trace("Ignoring event not for us (comp id: %i != %i)\n", event.destination_component, _ownComponentId);
            return;
        }
        _deliver(event);
    } else if (uint16_t(event.sequence - _nextExpected()) <= 0x7FFF) {
        // Events are missing before this one; it is asked for again in its turn.
        if (!_newestSeenKnown || isNewer(event.sequence, _newestSeen)) {
            _newestSeenKnown = true;
            _newestSeen = event.sequence;
        }
        requestEvent(_nextExpected());
    } else {
        trace("Dropping duplicate event\n");
    }
}

void SequenceReceiver::_handleCurrentSequence(const mavlink_message_t& message)
{
    mavlink_current_event_sequence_t current;
    mavlink_decode_current_event_sequence(&message, &current);
    if (current.flags & currentSequenceResetFlag) {
        trace("current sequence: reset flag set\n");
        _forgetSequence();
    }
    // On a first contact or after a reset, the announced sequence becomes the starting point, so
    // older events are not asked for.
    if (!_sequenceKnown) {
        _sequenceKnown = true;
        _lastSequence = current.sequence;
    }
    if (isNewer(current.sequence, _lastSequence)) {
        requestEvent(_nextExpected());
    }
    // Stored even when nothing is missing by now; _newerKnown uses it to go on requesting, one
    // event at a time, until this sequence is reached.
    _currentSequence = current.sequence;
    _currentSequenceKnown = true;
}

void SequenceReceiver::_handleErrorResponse(const mavlink_message_t& message)
{
    mavlink_response_event_error_t error;
    mavlink_decode_response_event_error(&message, &error);
    if (error.target_system != _ownSystemId || error.target_component != _ownComponentId) {
        return;
    }
    // An answer about a sequence that has since arrived or been given up is out of date and must
    // not move the window.
    if (error.sequence != _nextExpected()) {
        return;
    }
    // An oldest available sequence before the one asked for would move the window back and hand
    // on events a second time; the bounded re-requests deal with such an answer instead.
    if (isNewer(error.sequence, error.sequence_oldest_available)) {
        trace("Ignoring error response with oldest seq %i before seq %i\n", error.sequence_oldest_available,
            error.sequence);
        return;
    }
    // Counts the events between the last one handled and the oldest still available. With 10
    // handled and 15 available, 4 are lost (11 to 14) and 15 is requested next. The cast keeps
    // this right across the wrap: 65534 and 1 give 2.
    const int lost = uint16_t(error.sequence_oldest_available - _lastSequence - 1);
    _eventsLost(lost);
    _lastSequence = uint16_t(error.sequence_oldest_available - 1);
    requestEvent(error.sequence_oldest_available);
}

void SequenceReceiver::requestEvent(uint16_t sequence)
{
    // A new sequence starts a new count of tries; asking again for the same one adds to it, which
    // is what lets timeout() give up.
    if (sequence != _requestedSequence || _requestTries == 0) {
        _requestedSequence = sequence;
        _requestTries = 0;
    }
    _requestTries++;
    mavlink_request_event_t request {};
    request.target_system = _targetSystemId;
    request.target_component = _targetComponentId;
    // The range covers one event, so a longer gap is filled step by step as each answer arrives.
    request.first_sequence = sequence;
    request.last_sequence = sequence;
    trace("requesting seq %i\n", sequence);
    _sendRequest(request);
    _timer(_highLatency ? highLatencyRequestIntervalMsecs : requestIntervalMsecs);
}

void SequenceReceiver::timeout()
{
    const uint16_t expected = _nextExpected();
    // The tries belong to the requested sequence; if another one is expected by now, it gets its
    // own full number of tries.
    if (expected == _requestedSequence && _requestTries >= maxRequestTries) {
        // The component does not answer for this event: count it lost rather than wait forever.
        trace("giving up on seq=%i\n", expected);
        _requestTries = 0;
        // Treating the event as handled moves the window past it, so the events after it can be
        // delivered.
        _lastSequence = expected;
        _eventsLost(1);
        if (_newerKnown()) {
            requestEvent(_nextExpected());
        } else {
            _timer(-1);
        }
        return;
    }
    trace("timeout, re-requesting seq=%i\n", expected);
    requestEvent(expected);
}

// Tells whether events are still outstanding, from the announced sequence or from the newest event
// that came too early. It also clears the latter once it is used up, so it is more than a query.
bool SequenceReceiver::_newerKnown()
{
    // Once the window has passed it, the seen sequence says nothing more (and would turn "newer"
    // again half a wrap later).
    if (_newestSeenKnown && !isNewer(_newestSeen, _lastSequence)) {
        _newestSeenKnown = false;
    }
    return (_currentSequenceKnown && isNewer(_currentSequence, _lastSequence))
        || (_newestSeenKnown && isNewer(_newestSeen, _lastSequence));
}

// The announced sequence is left to the callers: one marks it unknown, the other overwrites it
// with the new one.
void SequenceReceiver::_forgetSequence()
{
    _sequenceKnown = false;
    _newestSeenKnown = false;
}

} // namespace events
