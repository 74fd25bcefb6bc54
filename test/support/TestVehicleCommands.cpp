/*
 * Decodes SET_MODE, COMMAND_LONG and COMMAND_INT messages and acts on them for the vehicle. A
 * command becomes one Command record, its sender is remembered, a result is chosen, the vehicle's
 * mode may change, and the acknowledgement goes out last. That order matters, since the answering
 * callbacks may read the record, and sendAck addresses the remembered sender. sendAckAs bypasses
 * that memory and takes its addresses from the caller.
 */
#include "TestVehicleCommands.h"

#include "TestVehicle.h"
#include "msgs/command_ack.h"
#include "msgs/command_int.h"
#include "msgs/command_long.h"
#include "msgs/set_mode.h"

namespace {

constexpr uint8_t mavResultAccepted = 0;
constexpr uint16_t mavCmdRequestMessage = 512;

} // namespace

bool TestVehicleCommands::handleMessage(const mavlink_message_t& message)
{
    if (message.msgid == MAVLINK_MSG_ID_SET_MODE) {
        // Unless mode following is on, SET_MODE is left unhandled. Either way it is not added to
        // _received, which holds commands only.
        if (!_followsModeAndArming) {
            return false;
        }
        // PX4's way: the mode message itself, answered by the next heartbeat.
        mavlink_set_mode_t setMode;
        mavlink_decode_set_mode(&message, &setMode);
        _vehicle.setMode(setMode.base_mode, setMode.custom_mode);
        _vehicle.sendHeartbeat();
        return true;
    }
    Command command;
    if (message.msgid == MAVLINK_MSG_ID_COMMAND_LONG) {
        mavlink_command_long_t commandLong;
        mavlink_decode_command_long(&message, &commandLong);
        command.command = commandLong.command;
        command.targetComponent = commandLong.target_component;
        command.confirmation = commandLong.confirmation;
        const float params[7] = { commandLong.param1, commandLong.param2, commandLong.param3, commandLong.param4,
            commandLong.param5, commandLong.param6, commandLong.param7 };
        std::copy(std::begin(params), std::end(params), command.params);
    } else if (message.msgid == MAVLINK_MSG_ID_COMMAND_INT) {
        mavlink_command_int_t commandInt;
        mavlink_decode_command_int(&message, &commandInt);
        command.commandInt = true;
        command.command = commandInt.command;
        command.targetComponent = commandInt.target_component;
        command.frame = commandInt.frame;
        command.x = commandInt.x;
        command.y = commandInt.y;
        // A float keeps 24 significant bits, so a large x or y is rounded here: 473977419 becomes
        // 473977408. The exact integers stay in command.x and command.y.
        const float params[7] = { commandInt.param1, commandInt.param2, commandInt.param3, commandInt.param4,
            float(commandInt.x), float(commandInt.y), commandInt.z };
        std::copy(std::begin(params), std::end(params), command.params);
    } else {
        return false;
    }
    _received.append(command);
    _requesterSystem = message.sysid;
    _requesterComponent = message.compid;

    std::optional<uint8_t> result = mavResultAccepted;
    // Parameter 1 of a message request is the message id. For other commands the end iterator
    // makes the first branch below fail. The order of the branches is the precedence: once a
    // handler is set, ignore() and setResult() have no effect.
    const auto answer = command.command == mavCmdRequestMessage ? _requestAnswers.constFind(uint32_t(command.params[0]))
                                                                : _requestAnswers.cend();
    if (answer != _requestAnswers.cend()) {
        result = answer.value()(command);
    } else if (_handler) {
        result = _handler(command);
    } else if (_ignored.contains(command.command)) {
        result.reset();
    } else if (_results.contains(command.command)) {
        result = _results.value(command.command);
    }
    // A refused or unanswered command leaves the mode alone. On acceptance the new heartbeat is
    // sent before the acknowledgement.
    if (result && *result == mavResultAccepted && _followsModeAndArming) {
        constexpr uint16_t doSetMode = 176; // MAV_CMD_DO_SET_MODE
        constexpr uint16_t armDisarm = 400; // MAV_CMD_COMPONENT_ARM_DISARM
        constexpr uint8_t safetyArmed = 128; // MAV_MODE_FLAG_SAFETY_ARMED
        if (command.command == doSetMode) {
            // The armed bit is carried over from the current base mode: with 209 now and parameter
            // 1 at 1, the result is 128 | 1 = 129.
            _vehicle.setMode(
                uint8_t((_vehicle.baseMode() & safetyArmed) | uint8_t(command.params[0])), uint32_t(command.params[1]));
            _vehicle.sendHeartbeat();
        } else if (command.command == armDisarm) {
            // Exactly 1 arms and any other value disarms; only bit 128 changes, so 81 becomes 209
            // and back.
            const bool arm = command.params[0] == 1.0f;
            _vehicle.setMode(uint8_t(arm ? (_vehicle.baseMode() | safetyArmed) : (_vehicle.baseMode() & ~safetyArmed)),
                _vehicle.customMode());
            _vehicle.sendHeartbeat();
        }
    }
    if (result) {
        sendAck(command.command, *result);
    }
    return true;
}

void TestVehicleCommands::sendAck(uint16_t command, uint8_t result, uint8_t progress, int32_t resultParam2)
{
    _vehicle.send(
        mavlink_pack_command_ack, command, result, progress, resultParam2, _requesterSystem, _requesterComponent);
}

void TestVehicleCommands::sendAckAs(uint8_t senderComponent, uint16_t command, uint8_t result, uint8_t targetSystem,
    uint8_t targetComponent, uint8_t progress)
{
    mavlink_message_t message {};
    mavlink_pack_command_ack(_vehicle.systemId(), senderComponent, TestVehicle::packChannel, &message, command, result,
        progress, 0, targetSystem, targetComponent);
    _vehicle.sendMessage(message);
}

// Mode following and the remembered requester survive a reset.
void TestVehicleCommands::reset()
{
    _results.clear();
    _ignored.clear();
    _handler = nullptr;
    _requestAnswers.clear();
    _received.clear();
}

int TestVehicleCommands::receivedCount(uint16_t command) const
{
    int count = 0;
    for (const Command& received : _received) {
        count += received.command == command ? 1 : 0;
    }
    return count;
}
