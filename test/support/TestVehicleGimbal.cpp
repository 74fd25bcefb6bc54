/*
 * Plays a gimbal manager and its gimbal device on top of the test vehicle's message stream. An
 * incoming COMMAND_LONG is filtered by target, recorded, acknowledged where the target is not the
 * vehicle's own component, announced through commandReceived, and then handed to _answer through
 * the vehicle's scheduler. The answers go out through the same public send methods that a test can
 * call directly, so both report whatever setPrimaryControl and setAttitude stored last. The
 * command queries filter the recorded list and leave it unchanged.
 */
#include "TestVehicleGimbal.h"

#include "TestVehicle.h"
#include "msgs/command_ack.h"
#include "msgs/command_long.h"
#include "msgs/gimbal_device_attitude_status.h"
#include "msgs/gimbal_manager_information.h"
#include "msgs/gimbal_manager_status.h"
#include "msgs/heartbeat.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr uint16_t setMessageInterval = 511;
constexpr uint16_t requestMessage = 512;
constexpr uint8_t resultAccepted = 0;
constexpr uint8_t resultUnsupported = 3;
// Device ids up to this one belong to a gimbal attached to the manager; a higher id doubles as the
// component id of the device. The attitude sender, the command filter and the id field in the
// attitude message all branch on this limit and have to agree.
constexpr uint8_t lastAttachedDeviceId = 6;
constexpr uint8_t mavTypeGimbal = 26;
constexpr uint8_t mavAutopilotInvalid = 8;

} // namespace

// The vehicle becomes the QObject parent and so deletes this object if it is still alive then; an
// instance on the stack has to be destroyed before its vehicle.
TestVehicleGimbal::TestVehicleGimbal(TestVehicle& vehicle, uint8_t managerComponentId, uint8_t deviceId)
    : QObject(&vehicle)
    , _vehicle(vehicle)
    , _managerComponentId(managerComponentId)
    , _deviceId(deviceId)
{
    connect(&vehicle, &TestVehicle::messageReceived, this, &TestVehicleGimbal::_messageReceived);
}

TestVehicleGimbal::~TestVehicleGimbal() = default;

uint8_t TestVehicleGimbal::attitudeComponentId() const
{
    // With manager 1, device 154 reports from component 154, while device 2 is reported from
    // component 1.
    return _deviceId <= lastAttachedDeviceId ? _managerComponentId : _deviceId;
}

void TestVehicleGimbal::setPrimaryControl(uint8_t systemId, uint8_t componentId)
{
    _primarySystemId = systemId;
    _primaryComponentId = componentId;
}

void TestVehicleGimbal::setAttitude(const std::array<float, 4>& q, uint16_t flags)
{
    _q = q;
    _flags = flags;
}

// Returns copies in the order of arrival, so the result stays valid after clearCommands.
QList<TestVehicleGimbal::Command> TestVehicleGimbal::commandsOf(uint16_t command) const
{
    QList<Command> matching;
    std::copy_if(_commands.cbegin(), _commands.cend(), std::back_inserter(matching),
        [command](const Command& entry) { return entry.command == command; });
    return matching;
}

QList<TestVehicleGimbal::Command> TestVehicleGimbal::intervalRequestsOf(uint32_t messageId) const
{
    QList<Command> matching;
    for (const Command& entry : commandsOf(setMessageInterval)) {
        // Param 1 carries the message id as a float, which is exact for whole numbers up to 2^24,
        // so the cast back gives the id that was sent.
        if (uint32_t(entry.params[0]) == messageId) {
            matching.append(entry);
        }
    }
    return matching;
}

QList<TestVehicleGimbal::Command> TestVehicleGimbal::messageRequestsOf(uint32_t messageId) const
{
    QList<Command> matching;
    for (const Command& entry : commandsOf(requestMessage)) {
        // Here too param 1 is the id of the wanted message.
        if (uint32_t(entry.params[0]) == messageId) {
            matching.append(entry);
        }
    }
    return matching;
}

void TestVehicleGimbal::_messageReceived(const mavlink_message_t& message)
{
    if (message.msgid != MAVLINK_MSG_ID_COMMAND_LONG) {
        return;
    }
    mavlink_command_long_t commandLong;
    mavlink_decode_command_long(&message, &commandLong);
    const bool toManager = commandLong.target_component == _managerComponentId;
    // An attached device has no component of its own. Without the id check, a command to component
    // 2 would be taken as one for attached device 2.
    const bool toDevice = _deviceId > lastAttachedDeviceId && commandLong.target_component == _deviceId;
    // Target system 0 is a broadcast and is accepted along with the vehicle's own id. Target
    // component 0 gets no such treatment: it has to equal the manager's or the device's id.
    if ((!toManager && !toDevice)
        || (commandLong.target_system != 0 && commandLong.target_system != _vehicle.systemId())) {
        return;
    }
    Command command;
    command.msecs = _vehicle.elapsedMsecs();
    command.targetComponent = commandLong.target_component;
    command.command = commandLong.command;
    const float params[7] = { commandLong.param1, commandLong.param2, commandLong.param3, commandLong.param4,
        commandLong.param5, commandLong.param6, commandLong.param7 };
    std::copy(std::begin(params), std::end(params), command.params);
    _commands.append(command);

    // The vehicle's own component is acknowledged by its commands responder.
    if (command.targetComponent != _vehicle.componentId()) {
        // A manager with a component id other than the vehicle's accepts whatever command it gets.
        // The device component accepts just the interval request for its attitude and answers the
        // rest with unsupported.
        const bool supported = toManager
            || (command.command == setMessageInterval
                && uint32_t(command.params[0]) == MAVLINK_MSG_ID_GIMBAL_DEVICE_ATTITUDE_STATUS);
        mavlink_message_t ack {};
        // The acknowledgement comes from the component that was addressed and goes back to the ids
        // of the command's sender.
        mavlink_pack_command_ack(_vehicle.systemId(), command.targetComponent, TestVehicle::packChannel, &ack,
            command.command, supported ? resultAccepted : resultUnsupported, 0, 0, message.sysid, message.compid);
        _vehicle.sendMessage(ack);
    }
    // Emitted before _answering is read, so a directly connected slot finds the command in
    // commands() and can still switch off the answer to it with setAnswering.
    emit commandReceived(command.command);
    if (_answering) {
        // After the acknowledgement, as a real component answers.
        _vehicle.schedule(0, [this, command] { _answer(command); });
    }
}

// Matches the command, the target and the message id together; a combination not listed gets no
// message. With manager 1 and device 154, an attitude interval request sent to component 1 is
// recorded but brings no attitude, because attitudeComponentId() is 154.
void TestVehicleGimbal::_answer(const Command& command)
{
    const auto messageId = uint32_t(command.params[0]);
    const bool toManager = command.targetComponent == _managerComponentId;
    if (command.command == requestMessage && toManager && messageId == MAVLINK_MSG_ID_GIMBAL_MANAGER_INFORMATION) {
        sendInformation();
    } else if (command.command == setMessageInterval && toManager
        && messageId == MAVLINK_MSG_ID_GIMBAL_MANAGER_STATUS) {
        // An interval request brings one message at once; the interval in param 2 is not used and
        // no periodic stream is started.
        sendStatus();
    } else if (command.command == setMessageInterval && command.targetComponent == attitudeComponentId()
        && messageId == MAVLINK_MSG_ID_GIMBAL_DEVICE_ATTITUDE_STATUS) {
        sendAttitude();
    }
}

void TestVehicleGimbal::sendInformation()
{
    mavlink_gimbal_manager_information_t information {};
    information.gimbal_device_id = _deviceId;
    information.cap_flags = 0;
    // The limits are in radians: pitch from about -90 to 29 degrees, yaw about 180 degrees to
    // either side.
    information.pitch_min = -1.57f;
    information.pitch_max = 0.5f;
    information.yaw_min = -3.14f;
    information.yaw_max = 3.14f;
    mavlink_message_t message {};
    mavlink_encode_gimbal_manager_information(
        _vehicle.systemId(), _managerComponentId, TestVehicle::packChannel, &message, &information);
    _vehicle.sendMessage(message);
}

void TestVehicleGimbal::sendStatus()
{
    // Zero initialisation leaves the fields not set below, such as the secondary control ids, at
    // 0.
    mavlink_gimbal_manager_status_t status {};
    status.gimbal_device_id = _deviceId;
    status.primary_control_sysid = _primarySystemId;
    status.primary_control_compid = _primaryComponentId;
    mavlink_message_t message {};
    mavlink_encode_gimbal_manager_status(
        _vehicle.systemId(), _managerComponentId, TestVehicle::packChannel, &message, &status);
    _vehicle.sendMessage(message);
}

void TestVehicleGimbal::sendAttitude()
{
    _vehicle.sendMessage(attitudeMessage());
}

mavlink_message_t TestVehicleGimbal::attitudeMessage() const
{
    mavlink_gimbal_device_attitude_status_t attitude {};
    std::copy(_q.cbegin(), _q.cend(), std::begin(attitude.q));
    attitude.flags = _flags;
    // NaN is how the message says that a value is unknown, whereas 0 would claim a gimbal at rest.
    attitude.angular_velocity_x = std::nanf("");
    attitude.angular_velocity_y = std::nanf("");
    attitude.angular_velocity_z = std::nanf("");
    attitude.delta_yaw = std::nanf("");
    attitude.delta_yaw_velocity = std::nanf("");
    // A MAVLink device names itself by its component id; an attached one by its device id.
    attitude.gimbal_device_id = _deviceId <= lastAttachedDeviceId ? _deviceId : 0;
    mavlink_message_t message {};
    mavlink_encode_gimbal_device_attitude_status(
        _vehicle.systemId(), attitudeComponentId(), TestVehicle::packChannel, &message, &attitude);
    return message;
}

void TestVehicleGimbal::sendDeviceHeartbeat()
{
    mavlink_message_t message {};
    // For an attached device the sender is the manager's component, since attitudeComponentId()
    // returns that.
    mavlink_pack_heartbeat(_vehicle.systemId(), attitudeComponentId(), TestVehicle::packChannel, &message,
        mavTypeGimbal, mavAutopilotInvalid, 0, 0, 4, 3);
    _vehicle.sendMessage(message);
}
