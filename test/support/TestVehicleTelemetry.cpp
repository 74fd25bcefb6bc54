/*
 * Turns one shared state into five MAVLink messages. The constructor registers a sender per
 * message with the vehicle's streams, whose timers call it from then on. Each sender reads the
 * state afresh and converts it to the message's units, so a changed field shows in the next
 * message that carries it.
 */
#include "TestVehicleTelemetry.h"

#include "TestVehicle.h"
#include "TestVehicleStreams.h"
#include "msgs/attitude.h"
#include "msgs/battery_status.h"
#include "msgs/global_position_int.h"
#include "msgs/gps_raw_int.h"
#include "msgs/vfr_hud.h"

#include <cmath>

namespace {

constexpr double degreesToRadians = M_PI / 180.0;

// Heading in degrees to MAVLink's -pi..pi yaw.
float yawRadians(float headingDegrees)
{
    // fmod keeps the sign and drops whole turns: 450 becomes 90 degrees, and 270 becomes -90 after
    // the subtraction below.
    const double yaw = std::fmod(double(headingDegrees), 360.0) * degreesToRadians;
    return float(yaw > M_PI ? yaw - 2 * M_PI : yaw);
}

} // namespace

TestVehicleTelemetry::TestVehicleTelemetry(TestVehicle& vehicle)
    : TestVehicleTelemetry(vehicle, State())
{
}

TestVehicleTelemetry::TestVehicleTelemetry(TestVehicle& vehicle, const State& initial)
    : _state(std::make_shared<State>(initial))
{
    // A local copy of the pointer lets the senders capture a share of the state instead of this,
    // which may be gone when they run.
    const std::shared_ptr<State> state = _state;
    TestVehicleStreams& streams = vehicle.streams();
    streams.addStream(MAVLINK_MSG_ID_ATTITUDE, 10, [&vehicle, state] {
        vehicle.send(mavlink_pack_attitude, uint32_t(0), float(state->rollDegrees * degreesToRadians),
            float(state->pitchDegrees * degreesToRadians), yawRadians(state->headingDegrees), 0.0f, 0.0f, 0.0f);
    });
    streams.addStream(MAVLINK_MSG_ID_GLOBAL_POSITION_INT, 4, [&vehicle, state] {
        // Adding a turn first brings slightly negative headings into 0..360: -90 becomes 270,
        // which the unsigned heading field can hold.
        const double heading = std::fmod(double(state->headingDegrees) + 360.0, 360.0);
        // Ground speed is split along the heading: 10 m/s at 90 degrees is 0 north and 10 east,
        // sent as 1000 cm/s.
        const double north = state->groundSpeed * std::cos(heading * degreesToRadians);
        const double east = state->groundSpeed * std::sin(heading * degreesToRadians);
        // Degrees go out times 1e7 and altitudes in millimetres, so 400 m becomes 400000. The
        // vertical speed counts downwards as positive, hence the negated climb rate.
        vehicle.send(mavlink_pack_global_position_int, uint32_t(0), int32_t(std::lround(state->latitude * 1e7)),
            int32_t(std::lround(state->longitude * 1e7)),
            int32_t(std::lround((state->groundAltitude + state->relativeAltitude) * 1000)),
            int32_t(std::lround(state->relativeAltitude * 1000)), int16_t(std::lround(north * 100)),
            int16_t(std::lround(east * 100)), int16_t(std::lround(-state->climbRate * 100)),
            uint16_t(std::lround(heading * 100)));
    });
    streams.addStream(MAVLINK_MSG_ID_VFR_HUD, 4, [&vehicle, state] {
        const double heading = std::fmod(double(state->headingDegrees) + 360.0, 360.0);
        // The ground speed stands in for the airspeed too, and the throttle reads 45 percent
        // whenever the vehicle moves.
        vehicle.send(mavlink_pack_vfr_hud, state->groundSpeed, state->groundSpeed, int16_t(std::lround(heading)),
            uint16_t(state->groundSpeed > 0 ? 45 : 0), state->groundAltitude + state->relativeAltitude,
            state->climbRate);
    });
    streams.addStream(MAVLINK_MSG_ID_GPS_RAW_INT, 2, [&vehicle, state] {
        // The vertical dilution is the horizontal one plus 40, so 80 gives 120. UINT16_MAX marks
        // the course as unknown.
        vehicle.send(mavlink_pack_gps_raw_int, uint64_t(0), state->fixType, int32_t(std::lround(state->latitude * 1e7)),
            int32_t(std::lround(state->longitude * 1e7)),
            int32_t(std::lround((state->groundAltitude + state->relativeAltitude) * 1000)), state->hdopCentimetres,
            uint16_t(state->hdopCentimetres + 40), uint16_t(std::lround(state->groundSpeed * 100)), uint16_t(UINT16_MAX),
            state->satellites, int32_t(0), uint32_t(0), uint32_t(0), uint32_t(0), uint32_t(0), uint16_t(0));
    });
    streams.addStream(MAVLINK_MSG_ID_BATTERY_STATUS, 2, [&vehicle, state] {
        // One cell reading for the pack; the others unused.
        uint16_t cells[10];
        uint16_t cellsExtended[4];
        for (uint16_t& cell : cells) {
            cell = UINT16_MAX;
        }
        // The extension cells mark an unused slot with 0, not with UINT16_MAX as the first ten do.
        for (uint16_t& cell : cellsExtended) {
            cell = 0;
        }
        // Volts to millivolts: 15.6 becomes 15600. The field holds up to 65.535 V.
        cells[0] = uint16_t(std::lround(state->voltage * 1000));
        vehicle.send(mavlink_pack_battery_status, uint8_t(0), uint8_t(0), uint8_t(0), int16_t(2500),
            static_cast<const uint16_t*>(cells), int16_t(std::lround(state->current * 100)), state->consumedMah,
            int32_t(-1), state->remainingPercent, int32_t(0), uint8_t(1), static_cast<const uint16_t*>(cellsExtended),
            uint8_t(0), uint32_t(0));
    });
}
