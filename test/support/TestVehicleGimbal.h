#pragma once

// A gimbal of the test vehicle, as the gimbal protocol version 2 has it: a gimbal manager component
// (the autopilot, component 1, unless told otherwise) responsible for one gimbal device. A device
// id above 6 is a MAVLink gimbal device of its own with that component id, which reports its
// attitude itself with a device id of 0; a device id of 1 to 6 is attached to the manager, which
// reports the attitude for it.
//
// Answers: MAV_CMD_REQUEST_MESSAGE for GIMBAL_MANAGER_INFORMATION (to the manager) and
// MAV_CMD_SET_MESSAGE_INTERVAL for GIMBAL_MANAGER_STATUS (to the manager) and for
// GIMBAL_DEVICE_ATTITUDE_STATUS (to whoever reports the attitude) each with one message, after the
// acknowledgement. Commands to the vehicle's own component are acknowledged by the vehicle's
// commands responder; this one acknowledges those to the device component (MAV_RESULT_ACCEPTED,
// MAV_RESULT_UNSUPPORTED for anything but the attitude interval). Every COMMAND_LONG addressed to
// the manager or the device component is recorded with its time.
//
//   TestVehicleGimbal gimbal(vehicle, 1, 154);      // manager 1, MAVLink device 154
//   gimbal.setPrimaryControl(42, 1);                 // another ground station holds it
//   gimbal.setAttitude({ 1, 0, 0, 0 }, 16);          // what the next attitude message says
//   gimbal.setAnswering(false);                      // only what the test sends on cue
//   gimbal.sendAttitude();
//   gimbal.commandsOf(1000)                          // the MAV_CMD_DO_GIMBAL_MANAGER_PITCHYAWs
//
// Threading: GUI thread only, like its vehicle.

#include "mavlink_types.h"

#include <QtCore/QList>
#include <QtCore/QObject>

#include <array>
#include <cstdint>

class TestVehicle;

class TestVehicleGimbal : public QObject
{
    Q_OBJECT

public:
    struct Command {
        qint64 msecs = 0; // since the vehicle's start()
        uint8_t targetComponent = 0;
        uint16_t command = 0;
        float params[7] = { 0, 0, 0, 0, 0, 0, 0 };
    };

    TestVehicleGimbal(TestVehicle& vehicle, uint8_t managerComponentId = 1, uint8_t deviceId = 154);
    ~TestVehicleGimbal() override;

    uint8_t managerComponentId() const { return _managerComponentId; }
    uint8_t deviceId() const { return _deviceId; }
    // Who sends GIMBAL_DEVICE_ATTITUDE_STATUS: the device itself, or the manager for an attached one.
    uint8_t attitudeComponentId() const;

    // Off: requests are still acknowledged and recorded, but no gimbal message follows.
    void setAnswering(bool answering) { _answering = answering; }
    // The primary control the status reports (0, 0: nobody).
    void setPrimaryControl(uint8_t systemId, uint8_t componentId);
    // The attitude quaternion (w, x, y, z) and GIMBAL_DEVICE_FLAGS of the next attitude messages.
    void setAttitude(const std::array<float, 4>& q, uint16_t flags);

    void sendInformation();
    void sendStatus();
    void sendAttitude();
    // The message sendAttitude sends, for a test that sends it itself.
    mavlink_message_t attitudeMessage() const;
    // A HEARTBEAT of the device component (a MAVLink gimbal, MAV_TYPE_GIMBAL).
    void sendDeviceHeartbeat();

    const QList<Command>& commands() const { return _commands; }
    QList<Command> commandsOf(uint16_t command) const;
    // MAV_CMD_SET_MESSAGE_INTERVAL for one message id.
    QList<Command> intervalRequestsOf(uint32_t messageId) const;
    // MAV_CMD_REQUEST_MESSAGE for one message id.
    QList<Command> messageRequestsOf(uint32_t messageId) const;
    void clearCommands() { _commands.clear(); }

signals:
    // After the command was recorded: its MAV_CMD.
    void commandReceived(int command);

private:
    void _messageReceived(const mavlink_message_t& message);
    void _answer(const Command& command);

    TestVehicle& _vehicle;
    uint8_t _managerComponentId = 1;
    uint8_t _deviceId = 154;
    bool _answering = true;
    uint8_t _primarySystemId = 0;
    uint8_t _primaryComponentId = 0;
    std::array<float, 4> _q { 1, 0, 0, 0 };
    uint16_t _flags = 0;
    QList<Command> _commands;
};
