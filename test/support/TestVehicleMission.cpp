#include "TestVehicleMission.h"

#include "TestVehicle.h"
#include "msgs/mission_ack.h"
#include "msgs/mission_clear_all.h"
#include "msgs/mission_count.h"
#include "msgs/mission_item_int.h"
#include "msgs/mission_request.h"
#include "msgs/mission_request_int.h"
#include "msgs/mission_request_list.h"

namespace {

constexpr uint8_t missionAccepted = 0; // MAV_MISSION_ACCEPTED
constexpr uint8_t missionInvalidSequence = 13; // MAV_MISSION_INVALID_SEQUENCE

} // namespace

bool TestVehicleMission::handleMessage(const mavlink_message_t& message)
{
    switch (message.msgid) {
    case MAVLINK_MSG_ID_MISSION_REQUEST_LIST: {
        mavlink_mission_request_list_t request;
        mavlink_decode_mission_request_list(&message, &request);
        _vehicle.send(mavlink_pack_mission_count, message.sysid, message.compid,
            uint16_t(items(request.mission_type).count()), request.mission_type, uint32_t(0));
        return true;
    }
    case MAVLINK_MSG_ID_MISSION_REQUEST_INT: {
        mavlink_mission_request_int_t request;
        mavlink_decode_mission_request_int(&message, &request);
        _sendItem(message.sysid, message.compid, request.mission_type, request.seq);
        return true;
    }
    case MAVLINK_MSG_ID_MISSION_REQUEST: {
        mavlink_mission_request_t request;
        mavlink_decode_mission_request(&message, &request);
        _sendItem(message.sysid, message.compid, request.mission_type, request.seq);
        return true;
    }
    case MAVLINK_MSG_ID_MISSION_COUNT: {
        mavlink_mission_count_t count;
        mavlink_decode_mission_count(&message, &count);
        Plan& plan = _plans[count.mission_type % 3];
        plan.incoming.clear();
        plan.expected = count.count;
        if (count.count == 0) {
            plan.items.clear();
            plan.expected = -1;
            plan.uploadsCompleted++;
            _sendAck(message.sysid, message.compid, count.mission_type, missionAccepted);
        } else {
            _request(message.sysid, message.compid, count.mission_type, 0);
        }
        return true;
    }
    case MAVLINK_MSG_ID_MISSION_ITEM_INT: {
        mavlink_mission_item_int_t received;
        mavlink_decode_mission_item_int(&message, &received);
        Plan& plan = _plans[received.mission_type % 3];
        if (plan.expected < 0 || received.seq != plan.incoming.count()) {
            // A repeat of an item already stored, or one out of turn: ask for the one expected.
            if (plan.expected >= 0) {
                _request(message.sysid, message.compid, received.mission_type, uint16_t(plan.incoming.count()));
            }
            return true;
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
        if (plan.incoming.count() == plan.expected) {
            plan.items = plan.incoming;
            plan.expected = -1;
            plan.uploadsCompleted++;
            _sendAck(message.sysid, message.compid, received.mission_type, missionAccepted);
        } else {
            _request(message.sysid, message.compid, received.mission_type, uint16_t(plan.incoming.count()));
        }
        return true;
    }
    case MAVLINK_MSG_ID_MISSION_CLEAR_ALL: {
        mavlink_mission_clear_all_t clear;
        mavlink_decode_mission_clear_all(&message, &clear);
        items(clear.mission_type).clear();
        _sendAck(message.sysid, message.compid, clear.mission_type, missionAccepted);
        return true;
    }
    case MAVLINK_MSG_ID_MISSION_ACK:
        return true;
    default:
        return false;
    }
}

void TestVehicleMission::_sendItem(uint8_t target, uint8_t targetComponent, uint8_t missionType, uint16_t seq)
{
    const QList<Item>& list = items(missionType);
    if (seq >= list.count()) {
        _sendAck(target, targetComponent, missionType, missionInvalidSequence);
        return;
    }
    const Item& item = list[seq];
    _vehicle.send(mavlink_pack_mission_item_int, target, targetComponent, seq, item.frame, item.command, item.current,
        item.autocontinue, item.params[0], item.params[1], item.params[2], item.params[3], item.x, item.y, item.z,
        missionType);
}

void TestVehicleMission::_sendAck(uint8_t target, uint8_t targetComponent, uint8_t missionType, uint8_t result)
{
    _vehicle.send(mavlink_pack_mission_ack, target, targetComponent, result, missionType, uint32_t(0));
}

void TestVehicleMission::_request(uint8_t target, uint8_t targetComponent, uint8_t missionType, uint16_t seq)
{
    _vehicle.send(mavlink_pack_mission_request_int, target, targetComponent, seq, missionType);
}
