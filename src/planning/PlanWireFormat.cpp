/*
 * Translates plan items in both directions between MissionItem objects, which hold positions as
 * doubles, and the integer message that carries them. toMissionItem and toMissionItemInt build
 * whole items and pass x and y through the two scalar helpers, while coordinateOf uses the same
 * decoding for callers that need just a position. The frame decides the scaling, so a value must
 * be decoded with the frame it was encoded with.
 */
#include "PlanWireFormat.h"

#include "MissionItem.h"

#include <cmath>
#include <limits>

namespace {

constexpr uint8_t frameGlobalInt = 5; // MAV_FRAME_GLOBAL_INT
constexpr uint8_t frameGlobalRelativeAltInt = 6; // MAV_FRAME_GLOBAL_RELATIVE_ALT_INT
constexpr uint8_t frameGlobal = 0; // MAV_FRAME_GLOBAL
constexpr uint8_t frameGlobalRelativeAlt = 3; // MAV_FRAME_GLOBAL_RELATIVE_ALT
constexpr int32_t notSpecified = std::numeric_limits<int32_t>::max();

} // namespace

namespace PlanWireFormat {

int32_t toWireInteger(double value, uint8_t frame)
{
    if (std::isnan(value)) {
        return notSpecified;
    }
    // A latitude of 47.5 becomes 475000000, while in frameMission 47.5 is rounded to 48. NaN has
    // to be gone by now, since it would fail both range checks and reach the cast.
    const double scaled = std::round(frame == frameMission ? value : value * 1e7);
    if (scaled >= double(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    if (scaled <= double(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return int32_t(scaled);
}

double fromWireInteger(int32_t value, uint8_t frame)
{
    if (value == notSpecified) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return frame == frameMission ? double(value) : double(value) * 1e-7;
}

MissionItem* toMissionItem(const mavlink_mission_item_int_t& wire, QObject* parent)
{
    uint8_t frame = wire.frame;
    if (frame == frameGlobalInt) {
        frame = frameGlobal;
    } else if (frame == frameGlobalRelativeAltInt) {
        frame = frameGlobalRelativeAlt;
    }
    return new MissionItem(wire.seq, wire.command, frame, wire.param1, wire.param2, wire.param3, wire.param4,
        fromWireInteger(wire.x, wire.frame), fromWireInteger(wire.y, wire.frame), wire.z, wire.autocontinue != 0,
        wire.current != 0, parent);
}

mavlink_mission_item_int_t toMissionItemInt(const MissionItem& item)
{
    // Zeroed first, so fields not set below, such as seq and current, stay 0 until the caller
    // fills them in.
    mavlink_mission_item_int_t wire {};
    const uint8_t frame = uint8_t(item.frame());
    wire.param1 = float(item.param1());
    wire.param2 = float(item.param2());
    wire.param3 = float(item.param3());
    wire.param4 = float(item.param4());
    wire.x = toWireInteger(item.param5(), frame);
    wire.y = toWireInteger(item.param6(), frame);
    wire.z = float(item.param7());
    wire.command = uint16_t(item.command());
    wire.frame = frame;
    wire.autocontinue = item.autoContinue() ? 1 : 0;
    return wire;
}

QGeoCoordinate coordinateOf(const mavlink_mission_item_int_t& wire)
{
    return QGeoCoordinate(fromWireInteger(wire.x, wire.frame), fromWireInteger(wire.y, wire.frame), wire.z);
}

double shiftJumpTarget(double param1, int delta)
{
    // Infinities are returned unchanged as well; a finite 4.7 moved by 2 gives 6.
    if (!std::isfinite(param1)) {
        return param1;
    }
    return std::trunc(param1) + delta;
}

} // namespace PlanWireFormat
