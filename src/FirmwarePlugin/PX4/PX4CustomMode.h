#pragma once

// How PX4 packs its flight mode into HEARTBEAT.custom_mode: the main mode in the third byte and
// the sub mode (of the auto and position modes) in the fourth; the low 16 bits are 0. HIGH_LATENCY
// messages carry the same two bytes as a 16-bit value (main mode low byte, sub mode high byte).

#include <cstdint>

namespace PX4CustomMode {

enum MainMode : uint8_t {
    MainModeManual = 1,
    MainModeAltitudeControl = 2,
    MainModePositionControl = 3,
    MainModeAuto = 4,
    MainModeAcro = 5,
    MainModeOffboard = 6,
    MainModeStabilized = 7,
    MainModeRattitude = 8,
    MainModeSimple = 9,
};

enum AutoSubMode : uint8_t {
    AutoSubModeReady = 1,
    AutoSubModeTakeoff = 2,
    AutoSubModeLoiter = 3,
    AutoSubModeMission = 4,
    AutoSubModeRtl = 5,
    AutoSubModeLand = 6,
    AutoSubModeRtgs = 7,
    AutoSubModeFollowTarget = 8,
    AutoSubModePrecland = 9,
};

enum PositionSubMode : uint8_t {
    PositionSubModeOrbit = 1,
};

constexpr uint32_t customMode(uint8_t mainMode, uint8_t subMode = 0)
{
    return (uint32_t(mainMode) << 16) | (uint32_t(subMode) << 24);
}

constexpr uint32_t fromHighLatency(uint16_t highLatencyCustomMode)
{
    return uint32_t(highLatencyCustomMode & 0xFFFF) << 16;
}

static_assert(customMode(MainModeAuto, AutoSubModeMission) == 0x4040000, "mission mode packing");
static_assert(fromHighLatency(0x0404) == 0x4040000, "high-latency mode packing");

} // namespace PX4CustomMode
