#pragma once

// The command queue of one vehicle: every COMMAND_LONG and COMMAND_INT the ground station sends to
// it. A command is refused while the same command to the same component still waits for its
// acknowledgement (motor tests excepted), is sent again at every check after its acknowledgement
// timeout until its tries are used up, is matched to the COMMAND_ACK of the component it was sent
// to, and reports its outcome exactly once: to the requester's result handler, or else to the user
// (message box, when showError) and to QML (Vehicle::mavCommandResult).
//
// Threading: GUI thread only, like its Vehicle (its QObject parent). Handlers may queue further
// commands while they run.

#include "Vehicle.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <functional>

class VehicleCommandQueue : public QObject
{
    Q_OBJECT

public:
    // The queue's clock. Tests shorten it; the vehicle runs with the defaults.
    struct Timing {
        int checkIntervalMs = 500;
        int ackTimeoutMs = 3000;
        int highLatencyAckTimeoutMs = 120000;
    };

    struct MavCommandQueueEntry {
        int targetComponent = 0;
        bool useCommandInt = false;
        int command = 0;
        int frame = 0;
        float param1 = 0;
        float param2 = 0;
        float param3 = 0;
        float param4 = 0;
        double param5 = 0; // latitude in degrees for COMMAND_INT
        double param6 = 0; // longitude in degrees for COMMAND_INT
        float param7 = 0; // z for COMMAND_INT
        bool showError = false;
        Vehicle::MavCmdAckHandlerInfo ackHandlerInfo;
        int maxTries = 1;
        int tryCount = 0;
        QElapsedTimer elapsedTimer; // restarted only by MAV_RESULT_IN_PROGRESS
        int ackTimeoutMs = 0;
    };

    explicit VehicleCommandQueue(Vehicle* vehicle);
    ~VehicleCommandQueue() override;

    void setTiming(const Timing& timing);
    const Timing& timing() const { return _timing; }

    // handlerInfo may be null (no handler).
    void enqueueCommand(bool useCommandInt, bool showError, const Vehicle::MavCmdAckHandlerInfo* handlerInfo,
        int targetComponent, int command, int frame, float param1, float param2, float param3, float param4,
        double param5, double param6, float param7);

    // Every COMMAND_ACK of the vehicle's system.
    void handleCommandAck(const mavlink_message_t& message);

    // Takes the first entry for (component, command) out without telling anyone; false when none.
    bool removeQueuedCommand(int targetComponent, int command);
    bool isWaiting(int targetComponent, int command) const
    {
        return _findQueuedCommand(targetComponent, command) != -1;
    }
    int count() const { return int(_entries.count()); }

    static int maxTriesForCommand(int command);

    // The command's raw MAVLink name for operator texts. Until a name table is installed (the mission
    // command tree does so), "MAV_CMD(<id>)".
    using CommandNameResolver = std::function<QString(int command)>;
    static void setCommandNameResolver(CommandNameResolver resolver);
    static QString rawCommandName(int command);

    // The operator text of a failing acknowledgement result; empty for results that are not shown.
    static QString ackErrorText(const mavlink_command_ack_t& ack);
    static QString noResponseText(int command);

    // COMMAND_INT x and y: degrees scaled by 10^7 (as they stand for MAV_FRAME_MISSION), truncated
    // and limited to the int32 range; NaN gives INT32_MIN.
    static int32_t commandIntCoordinate(double value, int frame);

    static constexpr int commandDoMotorTest = 209; // MAV_CMD_DO_MOTOR_TEST
    static constexpr int frameMission = 2; // MAV_FRAME_MISSION

private slots:
    void _sendMavCommandResponseTimeoutCheck();

private:
    int _findQueuedCommand(int targetComponent, int command) const;
    void _transmitQueuedCommand(int index);
    void _sendEntry(const MavCommandQueueEntry& entry);
    // Tells the requester (handler, else mavCommandResult) of an outcome the queue made up itself.
    void _reportMadeUpOutcome(const MavCommandQueueEntry& entry, Vehicle::MavCmdResultFailureCode_t failureCode);
    static bool _isAddressedToUs(const mavlink_command_ack_t& ack);
    void _handleInProgress(int index, int senderComponent, const mavlink_command_ack_t& ack);

    Vehicle* _vehicle = nullptr; // the owner
    Timing _timing;
    QTimer _timer;
    QList<MavCommandQueueEntry> _entries;
};
