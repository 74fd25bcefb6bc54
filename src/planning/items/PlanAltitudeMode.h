#pragma once

// How a plan item's altitude is read and which MAVLink frame carries it. The values are those of
// the QML singleton's AltMode, which QML uses for the same properties.
namespace PlanAltitudeMode {

enum Mode {
    Mixed = 0, // a mission-wide choice only
    Relative = 1, // above the home position, frame 3
    Absolute = 2, // above mean sea level, frame 0
    CalcAboveTerrain = 3, // above the terrain, sent as AMSL in frame 0
    TerrainFrame = 4, // above the terrain, frame 10: the vehicle follows it
    None = 5, // never written
};

} // namespace PlanAltitudeMode

namespace PlanAltitudeMode {

// The QML singleton's enumerator name of a mode, for log lines.
inline const char* enumeratorName(int mode)
{
    switch (mode) {
    case Mixed:
        return "AltitudeModeMixed";
    case Relative:
        return "AltitudeModeRelative";
    case Absolute:
        return "AltitudeModeAbsolute";
    case CalcAboveTerrain:
        return "AltitudeModeCalcAboveTerrain";
    case TerrainFrame:
        return "AltitudeModeTerrainFrame";
    case None:
        return "AltitudeModeNone";
    default:
        return "unknown altitude mode";
    }
}

} // namespace PlanAltitudeMode
