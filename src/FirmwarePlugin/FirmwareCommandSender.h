#pragma once

// The one place through which the PX4 and ArduPilot firmware plugins send their MAVLink commands
// to a vehicle's default component: the vehicle's command queue (acknowledgements, retries,
// duplicate refusal), with an optional result handler that belongs to that one request. Both
// plugins' shared guided actions are here too.
//
// A handler is called exactly once (accepted, failed, refused, no answer) unless the command is
// cancelled (taken out of the queue, or the vehicle goes away); it belongs to its request, so none
// can act on a later acknowledgement.
//
// Threading: GUI thread only.

#include "KVXMAVLink.h"

#include <QtCore/QList>

#include <functional>

class QGeoCoordinate;
class SettingsManager;
class Vehicle;

namespace FirmwareCommandSender {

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
void sendInt(
    Vehicle& vehicle, int command, int frame, bool showError, const Params& params, ResultHandler handler = {});

// The command queue's texts for a command that failed (nothing for an accepted one), for requests
// that gave a handler and still want their failures shown.
void reportFailure(int command, int result, int failureCode);

// MAV_CMD_DO_REPOSITION's parameters with the change of mode to guided: yaw (NaN: unchanged),
// latitude and longitude (NaN: stay) and altitude AMSL (NaN: keep).
Params repositionParams(float yaw, double latitude, double longitude, float altitudeAMSL);

// Whether a guided turn towards the coordinate can be asked of the vehicle (capable: the plugin
// offers it); when not, the operator is told why.
bool headingChangePossible(Vehicle& vehicle, bool capable, const QGeoCoordinate& headingCoord);

// The plan commands that depend on the vehicle class and on the plan view's settings, after a
// plugin's own: the VTOL commands (in the plugin's order) for VTOL and generic vehicles, landing
// and takeoff for those and planes and multirotors, and the condition gate when the plan view
// asks for it.
void appendClassMissionCommands(QList<int>& commands, KVXMAVLink::VehicleClass_t vehicleClass,
    const QList<int>& vtolCommands, SettingsManager* settings);

} // namespace FirmwareCommandSender
