#pragma once

// The command queue of one vehicle: every COMMAND_LONG and COMMAND_INT the ground station sends to
// it. A command is refused while the same command to the same component still waits for its
// acknowledgement (motor tests excepted), is sent again at every check after its acknowledgement
// timeout until its tries are used up, is matched to the COMMAND_ACK of the component it was sent
// to, and reports its outcome exactly once: to the requester's result handler (while its context
// lives), or else to the user (message box, when showError) and to QML (Vehicle::mavCommandResult).
// A command taken out, or still waiting when the queue goes, ends as cancelled.
//
// Threading: GUI thread only, like its Vehicle (its QObject parent). Handlers may queue further
// commands while they run.

#include "Vehicle.h"
#include "VehicleCommandRequest.h"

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
        VehicleCommandRequest request;
        int maxTries = 1;
        int tryCount = 0;
        QElapsedTimer elapsedTimer; // restarted only by MAV_RESULT_IN_PROGRESS
        int ackTimeoutMs = 0;
    };

    // parent: the vehicle, unless a test keeps a queue of its own.
    explicit VehicleCommandQueue(Vehicle* vehicle, QObject* parent = nullptr);
    ~VehicleCommandQueue() override;

    void setTiming(const Timing& timing);
    const Timing& timing() const { return _timing; }

    void enqueueCommand(VehicleCommandRequest request);

    // Every COMMAND_ACK of the vehicle's system.
    void handleCommandAck(const mavlink_message_t& message);

    // Takes the first entry for (component, command) out; it ends as cancelled. False when none.
    bool removeQueuedCommand(int targetComponent, int command);
    // Every entry ends as cancelled (the vehicle calls this as it goes away).
    void cancelAll();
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
    static QString ackErrorText(int command, int result);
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
    // Tells the requester (handler while its context lives, else mavCommandResult) how it ended.
    void _end(const VehicleCommandRequest& request, const VehicleCommandResult& result);
    // An ending the queue decided itself (result MAV_RESULT_FAILED).
    void _endMadeUp(const VehicleCommandRequest& request, Vehicle::MavCmdResultFailureCode_t failureCode);
    bool _isAddressedToUs(int targetSystem, int targetComponent) const;
    void _handleInProgress(int index, const VehicleCommandResult& result);

    Vehicle* _vehicle = nullptr;
    QPointer<QObject> _vehicleAlive; // null once the vehicle's QObject part is going
    Timing _timing;
    QTimer _timer;
    QList<MavCommandQueueEntry> _entries;
};
