/*
 * Acts as the vehicle's side of the MAVLink mission protocol for three plan types, over a link
 * with scripted delay and loss. Incoming messages pass the loss and delay stage in handleMessage
 * before _handle, and replies pass the same stage in _send. An upload starts with a count, after
 * which the vehicle requests one item at a time and collects them in plan.incoming; the stored
 * list is replaced when the last one is in. Changes of uploadId and requestId turn outstanding
 * re-request timers into no-ops.
 */
#include "TestVehicleMission.h"

#include "TestVehicle.h"
#include "msgs/mission_ack.h"
#include "msgs/mission_clear_all.h"
#include "msgs/mission_count.h"
#include "msgs/mission_item.h"
#include "msgs/mission_item_int.h"
#include "msgs/mission_request.h"
#include "msgs/mission_request_int.h"
#include "msgs/mission_request_list.h"

namespace {

constexpr uint8_t missionAccepted = 0; // MAV_MISSION_ACCEPTED
constexpr uint8_t missionInvalidSequence = 13; // MAV_MISSION_INVALID_SEQUENCE
constexpr uint8_t missionTypeMission = 0;

} // namespace

// The delay applies in each direction, so a request and its reply take twice this time. Reseeding
// makes a run of losses repeatable as long as the messages come in the same order.
void TestVehicleMission::setLink(int oneWayDelayMsecs, double lossIncoming, double lossOutgoing, quint32 seed)
{
    _delayMsecs = oneWayDelayMsecs;
    _lossIncoming = lossIncoming;
    _lossOutgoing = lossOutgoing;
    _random.seed(seed);
}

bool TestVehicleMission::_lose(double probability)
{
    // A probability of 0 draws no random number, so a direction without loss does not shift the
    // losses of the other.
    return probability > 0 && _random.generateDouble() < probability;
}

bool TestVehicleMission::_isPlanMessage(uint32_t msgid) const
{
    switch (msgid) {
    case MAVLINK_MSG_ID_MISSION_REQUEST_LIST:
    case MAVLINK_MSG_ID_MISSION_REQUEST_INT:
    case MAVLINK_MSG_ID_MISSION_REQUEST:
    case MAVLINK_MSG_ID_MISSION_COUNT:
    case MAVLINK_MSG_ID_MISSION_ITEM_INT:
    case MAVLINK_MSG_ID_MISSION_ITEM:
    case MAVLINK_MSG_ID_MISSION_CLEAR_ALL:
    case MAVLINK_MSG_ID_MISSION_ACK:
        return true;
    default:
        return false;
    }
}

bool TestVehicleMission::handleMessage(const mavlink_message_t& message)
{
    if (!_isPlanMessage(message.msgid)) {
        return false;
    }
    if (_lose(_lossIncoming)) {
        _droppedIncoming++;
        // A lost message still counts as handled, just as one that was processed does.
        return true;
    }
    if (_delayMsecs > 0) {
        // The message is captured by copy, since the reference does not last until the delayed
        // call.
        _vehicle.schedule(_delayMsecs, [this, message] { _handle(message); });
    } else {
        _handle(message);
    }
    return true;
}

void TestVehicleMission::_handle(const mavlink_message_t& message)
{
    switch (message.msgid) {
    case MAVLINK_MSG_ID_MISSION_REQUEST_LIST: {
        mavlink_mission_request_list_t request;
        mavlink_decode_mission_request_list(&message, &request);
        mavlink_message_t reply {};
        mavlink_pack_mission_count(_vehicle.systemId(), _vehicle.componentId(), TestVehicle::packChannel, &reply,
            message.sysid, message.compid, uint16_t(items(request.mission_type).count()), request.mission_type,
            uint32_t(0));
        _send(reply);
        break;
    }
    // Both forms of request are answered with the same MISSION_ITEM_INT.
    case MAVLINK_MSG_ID_MISSION_REQUEST_INT: {
        mavlink_mission_request_int_t request;
        mavlink_decode_mission_request_int(&message, &request);
        _sendItem(message.sysid, message.compid, request.mission_type, request.seq);
        break;
    }
    case MAVLINK_MSG_ID_MISSION_REQUEST: {
        mavlink_mission_request_t request;
        mavlink_decode_mission_request(&message, &request);
        _sendItem(message.sysid, message.compid, request.mission_type, request.seq);
        break;
    }
    case MAVLINK_MSG_ID_MISSION_COUNT:
        _handleCount(message);
        break;
    case MAVLINK_MSG_ID_MISSION_ITEM_INT:
        _handleItem(message);
        break;
    case MAVLINK_MSG_ID_MISSION_CLEAR_ALL:
        _handleClearAll(message);
        break;
    case MAVLINK_MSG_ID_MISSION_ITEM: {
        // The guided-mode item (current 2, or 3 for an altitude change), acknowledged as ArduPilot does.
        mavlink_mission_item_t item;
        mavlink_decode_mission_item(&message, &item);
        if (item.current == 2 || item.current == 3) {
            _guidedItems++;
            _sendAck(message.sysid, message.compid, item.mission_type, _guidedItemResult);
        }
        break;
    }
    default:
        break;
    }
}

void TestVehicleMission::_handleCount(const mavlink_message_t& message)
{
    mavlink_mission_count_t count;
    mavlink_decode_mission_count(&message, &count);
    // The remainder keeps the index within 0 to 2, so an unexpected type 255 lands on plan 0.
    // Replies still carry the type as it was received.
    Plan& plan = _plans[count.mission_type % 3];
    // A new count restarts an upload that is under way. The stored items stay as they are until
    // the new list is complete.
    plan.incoming.clear();
    plan.expected = count.count;
    // Makes timers left over from an earlier upload return without effect.
    plan.uploadId++;
    plan.lastAckSent = false;
    if (count.count == 0) {
        // An upload of no items is complete at once and empties the list; there is nothing to
        // request.
        _completeUpload(plan, message.sysid, message.compid, count.mission_type);
    } else {
        plan.rerequests = 0;
        _request(message.sysid, message.compid, count.mission_type, 0);
    }
}

void TestVehicleMission::_handleItem(const mavlink_message_t& message)
{
    mavlink_mission_item_int_t received;
    mavlink_decode_mission_item_int(&message, &received);
    Plan& plan = _plans[received.mission_type % 3];
    // A negative expected count means that no upload is running.
    if (plan.expected < 0) {
        // The ack of a finished upload was lost and the ground station sends its last item again.
        if (plan.lastAckSent && received.seq + 1 == plan.items.count()) {
            _sendAck(message.sysid, message.compid, received.mission_type, missionAccepted);
        }
        return;
    }
    // The next item wanted has the number of items already held. A repeat or a gap is not stored;
    // the wanted item is requested again, in ArduPilot mode after an invalid sequence ack.
    if (received.seq != plan.incoming.count()) {
        if (_arduPilot) {
            _sendAck(message.sysid, message.compid, received.mission_type, missionInvalidSequence);
        }
        _request(message.sysid, message.compid, received.mission_type, uint16_t(plan.incoming.count()));
        return;
    }
    // A scripted refusal ends the upload with the result set for this item, and the previously
    // stored list remains.
    if (plan.refusals.contains(received.seq)) {
        plan.expected = -1;
        plan.incoming.clear();
        plan.uploadId++;
        _sendAck(message.sysid, message.compid, received.mission_type, plan.refusals.value(received.seq));
        return;
    }
    Item item;
    item.command = received.command;
    item.frame = received.frame;
    item.current = received.current;
    item.autocontinue = received.autocontinue;
    item.params[0] = received.param1;
    item.params[1] = received.param2;
    item.params[2] = received.param3;
    item.params[3] = received.param4;
    item.x = received.x;
    item.y = received.y;
    item.z = received.z;
    plan.incoming.append(item);
    // The limit on repeated requests counts per item, so each accepted item starts it afresh.
    plan.rerequests = 0;
    if (plan.incoming.count() == plan.expected) {
        // Must come before _completeUpload, which clears incoming.
        plan.items = plan.incoming;
        _completeUpload(plan, message.sysid, message.compid, received.mission_type);
    } else {
        _request(message.sysid, message.compid, received.mission_type, uint16_t(plan.incoming.count()));
    }
}

void TestVehicleMission::_completeUpload(Plan& plan, uint8_t target, uint8_t targetComponent, uint8_t missionType)
{
    // Has to be tested before expected is set to -1 below. For an upload with items the caller has
    // already stored the new list.
    if (plan.expected == 0) {
        plan.items.clear();
    }
    plan.incoming.clear();
    plan.expected = -1;
    plan.uploadId++;
    plan.uploadsCompleted++;
    // Allows _handleItem to repeat the ack if the last item arrives again.
    plan.lastAckSent = true;
    _sendAck(target, targetComponent, missionType, missionAccepted);
}

void TestVehicleMission::_handleClearAll(const mavlink_message_t& message)
{
    mavlink_mission_clear_all_t clear;
    mavlink_decode_mission_clear_all(&message, &clear);
    Plan& plan = _plans[clear.mission_type % 3];
    plan.items.clear();
    plan.expected = -1;
    // A clear also cancels an upload in progress, and this silences its timer.
    plan.uploadId++;
    // In ArduPilot mode a cleared mission still holds the home item, so the next list request
    // reports a count of 1.
    if (_arduPilot && clear.mission_type == missionTypeMission) {
        plan.items.append(_home);
    }
    _sendAck(message.sysid, message.compid, clear.mission_type, missionAccepted);
}

void TestVehicleMission::_sendItem(uint8_t target, uint8_t targetComponent, uint8_t missionType, uint16_t seq)
{
    const QList<Item>& list = items(missionType);
    // Covers an empty list as well, where even seq 0 is answered with an invalid sequence ack.
    if (seq >= list.count()) {
        _sendAck(target, targetComponent, missionType, missionInvalidSequence);
        return;
    }
    const Item& item = list[seq];
    mavlink_message_t message {};
    mavlink_pack_mission_item_int(_vehicle.systemId(), _vehicle.componentId(), TestVehicle::packChannel, &message,
        target, targetComponent, seq, item.frame, item.command, item.current, item.autocontinue, item.params[0],
        item.params[1], item.params[2], item.params[3], item.x, item.y, item.z, missionType);
    _send(message);
}

void TestVehicleMission::_sendAck(uint8_t target, uint8_t targetComponent, uint8_t missionType, uint8_t result)
{
    mavlink_message_t message {};
    mavlink_pack_mission_ack(_vehicle.systemId(), _vehicle.componentId(), TestVehicle::packChannel, &message, target,
        targetComponent, result, missionType, uint32_t(0));
    _send(message);
}

// Sends the request and arms a timer that repeats it. Each repeat goes through this method again
// and arms the next timer, until the item arrives, the upload changes or the limit is reached.
void TestVehicleMission::_request(uint8_t target, uint8_t targetComponent, uint8_t missionType, uint16_t seq)
{
    mavlink_message_t message {};
    mavlink_pack_mission_request_int(_vehicle.systemId(), _vehicle.componentId(), TestVehicle::packChannel, &message,
        target, targetComponent, seq, missionType);
    _send(message);
    // Ask again when the item does not come.
    Plan& plan = _plans[missionType % 3];
    // A newer request for the same plan takes over from this one, so two timers never both repeat
    // a request.
    const int requestId = ++plan.requestId;
    const int uploadId = plan.uploadId;
    _vehicle.schedule(_rerequestMsecs, [this, target, targetComponent, missionType, seq, uploadId, requestId] {
        Plan& current = _plans[missionType % 3];
        // Item 3 is requested while 3 items are held. If it has arrived by now the count is 4 and
        // the timer does nothing.
        if (current.uploadId != uploadId || current.requestId != requestId || current.expected < 0
            || current.incoming.count() != seq) {
            return;
        }
        // With a limit of 2 the item is requested three times in all, and the third timeout ends
        // the upload without an ack.
        if (current.rerequests >= _maxRerequests) {
            // Given up: the old list stays.
            current.expected = -1;
            current.incoming.clear();
            current.uploadId++;
            return;
        }
        current.rerequests++;
        _rerequestsSent++;
        _request(target, targetComponent, missionType, seq);
    });
}

void TestVehicleMission::_send(const mavlink_message_t& message)
{
    // Loss is decided when the message is sent, before the delay, so a lost message is never
    // scheduled.
    if (_lose(_lossOutgoing)) {
        _droppedOutgoing++;
        return;
    }
    if (_delayMsecs > 0) {
        _vehicle.sendMessageLater(_delayMsecs, message);
    } else {
        _vehicle.sendMessage(message);
    }
}
