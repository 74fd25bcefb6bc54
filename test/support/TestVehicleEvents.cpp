/*
 * Publishes numbered events and keeps them by sequence, so that a later request for a range can be
 * served from the map or refused one sequence at a time. New and repeated events share _send, so
 * both carry the stored content, and both can be lost through dropEvent, which filters the
 * vehicle's outgoing messages.
 */
#include "TestVehicleEvents.h"

#include "TestVehicle.h"
#include "msgs/current_event_sequence.h"
#include "msgs/event.h"
#include "msgs/request_event.h"
#include "msgs/response_event_error.h"

#include <cstring>

namespace {

constexpr uint8_t eventErrorUnavailable = 0; // MAV_EVENT_ERROR_REASON_UNAVAILABLE

} // namespace

bool TestVehicleEvents::handleMessage(const mavlink_message_t& message)
{
    if (message.msgid != MAVLINK_MSG_ID_REQUEST_EVENT) {
        return false;
    }
    _requestsReceived++;
    mavlink_request_event_t request;
    mavlink_decode_request_event(&message, &request);
    // Sequences wrap at 65536: walk from first to last inclusive.
    for (uint16_t sequence = request.first_sequence;; sequence++) {
        const auto event = _events.constFind(sequence);
        if (event != _events.constEnd()) {
            _send(sequence, event.value());
        } else {
            // With no events kept, the next sequence to be assigned stands in for the oldest.
            const uint16_t oldest = _events.isEmpty() ? _nextSequence : _events.firstKey();
            _vehicle.send(mavlink_pack_response_event_error, message.sysid, message.compid, sequence, oldest,
                eventErrorUnavailable);
        }
        // Testing after the answer makes the range inclusive across the wrap: 65534 to 1 answers
        // 65534, 65535, 0 and 1.
        if (sequence == request.last_sequence) {
            break;
        }
    }
    return true;
}

uint16_t TestVehicleEvents::sendEvent(uint32_t id, uint8_t logLevels, const QByteArray& arguments)
{
    Event event;
    event.id = id;
    event.logLevels = logLevels;
    // The cut to 40 bytes is what keeps the copy in _send within its array.
    event.arguments = arguments.left(40);
    // The time is stored with the event, so a resend carries the original one.
    event.timeBootMs = uint32_t(_vehicle.elapsedMsecs());
    const uint16_t sequence = _nextSequence++;
    _events.insert(sequence, event);
    _send(sequence, event);
    return sequence;
}

void TestVehicleEvents::sendCurrentSequence(uint8_t flags)
{
    // The cast wraps, so a next sequence of 0 announces 65535. Skipped sequences count too, which
    // lets a receiver notice the gap.
    _vehicle.send(mavlink_pack_current_event_sequence, uint16_t(_nextSequence - 1), flags);
}

void TestVehicleEvents::_send(uint16_t sequence, const Event& event)
{
    uint8_t arguments[40] = {};
    std::memcpy(arguments, event.arguments.constData(), size_t(event.arguments.size()));
    // Broadcast unless a destination is set: every ground station listening gets the vehicle's events.
    _vehicle.send(mavlink_pack_event, _destinationComponent, _destinationSystem, event.id, event.timeBootMs, sequence,
        event.logLevels, arguments);
}

void TestVehicleEvents::dropEvent(uint16_t sequence, int times)
{
    _vehicle.dropOutgoingIf(
        [sequence](const mavlink_message_t& message) {
            if (message.msgid != MAVLINK_MSG_ID_EVENT) {
                return false;
            }
            mavlink_event_t event;
            mavlink_decode_event(&message, &event);
            return event.sequence == sequence;
        },
        times);
}
