#pragma once

// A command for a vehicle's command queue (Vehicle::sendCommandRequest) and how it ended.
//
// A request carries what goes on the wire (COMMAND_LONG, or COMMAND_INT with useCommandInt) and who
// hears the outcome. The result handler is called exactly once, with the acknowledgement's result,
// a failure the queue decided (refused as a duplicate, no answer after the tries, no link) or the
// cancellation (the command was taken out, the queue or the vehicle went away), and only while the
// context object lives: a receiver that was deleted is never called. A request without a result
// handler ends through Vehicle::mavCommandResult (and, with showError, the operator's message).
//
// This header includes no MAVLink header, so that the vehicle's users do not compile them.

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <cstdint>
#include <functional>

struct VehicleCommandResult {
    int compId = 0; // the component that answered; the addressed one when the queue ended the command
    int command = 0; // MAV_CMD
    int result = 4; // MAV_RESULT; MAV_RESULT_FAILED where the queue made the ending up
    int progress = 0; // with MAV_RESULT_IN_PROGRESS: percent done
    int32_t resultParam2 = 0;
    int failureCode = 0; // Vehicle::MavCmdResultFailureCode_t
};

struct VehicleCommandRequest {
    using Handler = std::function<void(const VehicleCommandResult& result)>;

    int command = 0; // MAV_CMD
    int component = 0; // target component; MAV_COMP_ID_ALL (0) is refused
    bool showError = false; // without a result handler: failures go to the operator too
    bool useCommandInt = false;
    int frame = 0; // COMMAND_INT only
    float param1 = 0;
    float param2 = 0;
    float param3 = 0;
    float param4 = 0;
    double param5 = 0; // COMMAND_INT: x, latitude in degrees (scaled as MAV_FRAME_MISSION wants)
    double param6 = 0; // COMMAND_INT: y, longitude in degrees
    float param7 = 0; // COMMAND_INT: z

    // Guards both handlers; the vehicle itself when left empty.
    QPointer<QObject> context;
    Handler resultHandler; // exactly once
    Handler progressHandler; // each MAV_RESULT_IN_PROGRESS acknowledgement
};
