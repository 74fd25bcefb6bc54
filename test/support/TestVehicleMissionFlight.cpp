/*
 * A repeating timer drives a small state machine that moves the vehicle through the list held by
 * its mission responder. A start command only records the request and switches the mode; the next
 * timer step begins the flight once the vehicle is armed. Later steps interpolate along the
 * current leg, and on arrival _reach picks the next item or ends the flight. The list is read
 * again at each step, so a change to it during flight takes effect at once.
 */
#include "TestVehicleMissionFlight.h"

#include "TestVehicle.h"
#include "TestVehicleMission.h"
#include "msgs/command_int.h"
#include "msgs/command_long.h"
#include "msgs/global_position_int.h"
#include "msgs/mission_current.h"
#include "msgs/mission_item_reached.h"

#include <cmath>

namespace {

constexpr uint16_t cmdMissionStart = 300; // MAV_CMD_MISSION_START
constexpr uint16_t cmdReturnToLaunch = 20;
constexpr uint16_t cmdLand = 21;
constexpr uint16_t cmdVtolLand = 85;
constexpr uint8_t frameGlobal = 0; // altitude above mean sea level
constexpr uint8_t frameMission = 2; // no position
constexpr uint8_t safetyArmed = 128; // MAV_MODE_FLAG_SAFETY_ARMED
constexpr uint8_t customModeEnabled = 1; // MAV_MODE_FLAG_CUSTOM_MODE_ENABLED
constexpr uint8_t missionStateActive = 3; // MISSION_STATE_ACTIVE
constexpr uint8_t missionStateComplete = 5; // MISSION_STATE_COMPLETE
constexpr float homeAmsl = 400; // m, the ground the vehicle starts on

// Navigation commands are below 100; a return, a frame without position or (0, 0) is flown in place.
bool hasPosition(const TestVehicleMission::Item& item)
{
    // Only a pair of zeros counts as no position: an item on the equator with x 0 and y 85456000
    // is still flown to.
    return item.command < 100 && item.command != cmdReturnToLaunch && item.frame != frameMission
        && (item.x != 0 || item.y != 0);
}

} // namespace

TestVehicleMissionFlight::TestVehicleMissionFlight(TestVehicle& vehicle, QObject* parent)
    : QObject(parent)
    , _vehicle(vehicle)
{
    connect(&vehicle, &TestVehicle::messageReceived, this, &TestVehicleMissionFlight::_messageReceived);
    connect(&_timer, &QTimer::timeout, this, &TestVehicleMissionFlight::_step);
    // The timer also runs while nothing flies, because _step is what notices arming and mode
    // changes.
    _timer.start(20);
}

bool TestVehicleMissionFlight::_armed() const
{
    return (_vehicle.baseMode() & safetyArmed) != 0;
}

bool TestVehicleMissionFlight::_inMissionMode() const
{
    return _vehicle.customMode() == _missionMode;
}

void TestVehicleMissionFlight::_messageReceived(const mavlink_message_t& message)
{
    if (!_vehicle.isForMe(message)) {
        return;
    }
    uint16_t command = 0;
    if (message.msgid == MAVLINK_MSG_ID_COMMAND_LONG) {
        mavlink_command_long_t commandLong;
        mavlink_decode_command_long(&message, &commandLong);
        command = commandLong.command;
    } else if (message.msgid == MAVLINK_MSG_ID_COMMAND_INT) {
        mavlink_command_int_t commandInt;
        mavlink_decode_command_int(&message, &commandInt);
        command = commandInt.command;
    }
    if (command != cmdMissionStart) {
        return;
    }
    // The vehicle switches itself to its mission mode, as ArduPilot does on the ground.
    _startRequested = true;
    // Without this a finished mission could not be flown again, since _step stays idle while
    // _finished is set.
    _finished = false;
    if (!_inMissionMode()) {
        // The present bits are kept, so the command does not arm the vehicle; a request made while
        // disarmed waits in _startRequested.
        _vehicle.setMode(uint8_t(_vehicle.baseMode() | customModeEnabled), _missionMode);
        _vehicle.sendHeartbeat();
    }
}

void TestVehicleMissionFlight::_begin()
{
    const QList<TestVehicleMission::Item>& items = _vehicle.mission().items(0);
    // ArduPilot's index 0 is home, never flown to.
    _current = _vehicle.autopilot() == 3 ? 1 : 0;
    // The request is used up here, so after a pause only the mission mode or a new command starts
    // the flight again.
    _startRequested = false;
    // An ArduPilot list holding just home has count 1 and ends here, without the flightFinished
    // signal.
    if (_current >= items.count()) {
        _finished = true;
        return;
    }
    _flying = true;
    _legStart = _position;
    _legStartAltitude = _relativeAltitude;
    _legSteps = 0;
    _sendCurrent(missionStateActive);
}

void TestVehicleMissionFlight::_step()
{
    if (!_flying) {
        // _finished keeps a vehicle that is still armed in its mission mode from starting over
        // after the last item.
        if (!_finished && _armed() && (_startRequested || _inMissionMode())) {
            _begin();
        }
        return;
    }
    if (!_armed() || !_inMissionMode()) {
        // Paused where it is; a new start flies on from here.
        _flying = false;
        return;
    }
    const QList<TestVehicleMission::Item>& items = _vehicle.mission().items(0);
    // The list may have become shorter since the last step; this keeps items.at within its range.
    if (_current >= items.count()) {
        _flying = false;
        _finished = true;
        emit flightFinished();
        return;
    }
    const TestVehicleMission::Item& item = items.at(_current);
    // Such an item takes one timer step and sends no position.
    if (!hasPosition(item)) {
        _reach();
        return;
    }
    _legSteps++;
    // With 3 steps per item the shares are 1/3, 2/3 and 1.
    const double share = double(_legSteps) / _stepsPerItem;
    const QGeoCoordinate target(item.x / 1e7, item.y / 1e7);
    // An item in the global frame with z 450 is flown at 50 m above home; z in other frames is
    // taken as relative already.
    const double targetAltitude = item.frame == frameGlobal ? item.z - homeAmsl : item.z;
    const double distance = _legStart.distanceTo(target);
    // Each point is computed from the start of the leg, not from the previous point, so rounding
    // does not add up. A leg of no length has no direction and takes the target itself.
    _position = distance > 0 ? _legStart.atDistanceAndAzimuth(distance * share, _legStart.azimuthTo(target)) : target;
    // The coordinate is kept two-dimensional; the height lives in _relativeAltitude.
    _position.setAltitude(qQNaN());
    if (_legSteps >= _stepsPerItem) {
        // The last step lands on the item exactly, free of the rounding in the distance and
        // azimuth calculation.
        _position = target;
    }
    _relativeAltitude = _legStartAltitude + (targetAltitude - _legStartAltitude) * share;
    _sendPosition();
    _sendCurrent(missionStateActive);
    if (_legSteps >= _stepsPerItem) {
        _reach();
    }
}

void TestVehicleMissionFlight::_reach()
{
    const QList<TestVehicleMission::Item>& items = _vehicle.mission().items(0);
    const int reached = _current;
    // Copied before the message and the signal go out, so the landing check does not depend on
    // what a slot does to the list.
    const uint16_t command = items.at(reached).command;
    _vehicle.send(mavlink_pack_mission_item_reached, uint16_t(reached));
    _reached.append(reached);
    emit itemReached(reached);
    _legStart = _position;
    _legStartAltitude = _relativeAltitude;
    _legSteps = 0;
    // A landing ends the flight even when more items follow it.
    const bool landed = command == cmdLand || command == cmdVtolLand;
    if (!landed && reached + 1 < items.count()) {
        _current = reached + 1;
        _sendCurrent(missionStateActive);
        return;
    }
    // The state is settled before flightFinished is emitted, so a slot already sees flying() false
    // and finished() true.
    _flying = false;
    _finished = true;
    _sendCurrent(missionStateComplete);
    if (landed) {
        _relativeAltitude = 0;
        _sendPosition();
        // Only the armed bit is cleared. As _finished stays set, another flight needs a new start
        // command as well as arming.
        _vehicle.setMode(uint8_t(_vehicle.baseMode() & ~safetyArmed), _vehicle.customMode());
        _vehicle.sendHeartbeat();
    }
    emit flightFinished();
}

void TestVehicleMissionFlight::_sendPosition()
{
    _positionsSent.append(_position);
    // Degrees go out times 1e7 and metres as millimetres: at 50 m above home the two altitudes are
    // 450000 and 50000.
    _vehicle.send(mavlink_pack_global_position_int, uint32_t(0), int32_t(std::lround(_position.latitude() * 1e7)),
        int32_t(std::lround(_position.longitude() * 1e7)), int32_t(std::lround((homeAmsl + _relativeAltitude) * 1000)),
        int32_t(std::lround(_relativeAltitude * 1000)), int16_t(0), int16_t(0), int16_t(0), uint16_t(65535));
}

void TestVehicleMissionFlight::_sendCurrent(uint8_t missionState)
{
    const int count = int(_vehicle.mission().items(0).count());
    _vehicle.send(mavlink_pack_mission_current, uint16_t(_current), uint16_t(count), missionState, uint8_t(1),
        uint32_t(0), uint32_t(0), uint32_t(0));
}
