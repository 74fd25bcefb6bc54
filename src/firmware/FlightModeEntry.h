#pragma once

// One flight mode as a firmware plugin offers it or a vehicle reports it. The user interface
// handles modes by name; the wire carries (base_mode, custom_mode).

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <cstdint>

struct FlightModeEntry {
    QString modeName; // display name, translated
    uint8_t standardMode = 0; // MAV_STANDARD_MODE, 0 when not a standard mode
    uint32_t customMode = 0; // as in HEARTBEAT.custom_mode
    bool canBeSet = false; // the operator may choose it
    bool advanced = false;
    bool fixedWing = false;
    bool multiRotor = false;
};

using FlightModeList = QList<FlightModeEntry>;
// Display names by custom mode. QMap is implicitly shared, so installing or copying one copies no
// data until someone writes to it.
using FlightModeCustomModeMap = QMap<uint32_t, QString>;
