#pragma once

// The one place through which the PX4 plugin sends its MAVLink commands to a vehicle's default
// component: the vehicle's command queue (acknowledgements, retries, duplicate refusal), with an
// optional result handler that belongs to that one request.
//
// A handler is called exactly once (accepted, failed, refused, no answer) unless the command is
// cancelled (taken out of the queue, or the vehicle goes away); it belongs to its request, so none
// can act on a later acknowledgement.
//
// Threading: GUI thread only.

#include <functional>

class Vehicle;

namespace PX4CommandSender {

// result: MAV_RESULT; failureCode: Vehicle::MavCmdResultFailureCode_t.
using ResultHandler = std::function<void(int result, int failureCode)>;

struct Params {
    float param1 = 0;
    float param2 = 0;
    float param3 = 0;
    float param4 = 0;
    double param5 = 0; // latitude in degrees for COMMAND_INT
    double param6 = 0; // longitude in degrees for COMMAND_INT
    float param7 = 0;
};

// COMMAND_LONG. With a handler the caller reports failures (the queue then shows nothing); without
// one showError decides whether the queue reports them.
void sendLong(Vehicle& vehicle, int command, bool showError, const Params& params, ResultHandler handler = {});
// COMMAND_INT in the given MAV_FRAME; param5/param6 in degrees.
void sendInt(Vehicle& vehicle, int command, int frame, bool showError, const Params& params, ResultHandler handler = {});

// The command queue's texts for a command that failed (nothing for an accepted one), for requests
// that gave a handler and still want their failures shown.
void reportFailure(int command, int result, int failureCode);

} // namespace PX4CommandSender
