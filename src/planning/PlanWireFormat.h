#pragma once

// The conversion between MissionItem and MISSION_ITEM_INT, shared by the plan managers. Only the
// planning library's own sources include it (it pulls in the generated message header).
//
// Positions travel as degrees * 1e7 in 32-bit integers (except in frame 2, MAV_FRAME_MISSION, where
// x and y are plain numbers): they are rounded, a NaN travels as INT32_MAX (MAVLink's "not
// specified" for integer fields) and comes back as NaN, and values outside the integer range are
// held at its ends, so no NaN or overflowing double ever reaches an integer cast.

#include "msgs/mission_item_int.h"

#include <QtPositioning/QGeoCoordinate>

class MissionItem;
class QObject;

namespace PlanWireFormat {

constexpr int commandDoJump = 177; // MAV_CMD_DO_JUMP
constexpr uint8_t frameMission = 2; // MAV_FRAME_MISSION

int32_t toWireInteger(double value, uint8_t frame);
double fromWireInteger(int32_t value, uint8_t frame);

// Command, frame (5 and 6 read as 0 and 3), parameters, auto-continue, current flag and sequence.
MissionItem* toMissionItem(const mavlink_mission_item_int_t& wire, QObject* parent);
// Command, frame, parameters and auto-continue; the protocol fills in the rest.
mavlink_mission_item_int_t toMissionItemInt(const MissionItem& item);
// (x, y, z) of the message as latitude, longitude and altitude.
QGeoCoordinate coordinateOf(const mavlink_mission_item_int_t& wire);

// A DO_JUMP target moved by delta items: the integer part of param1 plus delta; NaN stays NaN.
double shiftJumpTarget(double param1, int delta);

} // namespace PlanWireFormat
