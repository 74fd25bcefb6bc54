import QtQuick

// The radio's summary tile: the channels of the stick functions and the mode switch.
ParameterSummaryGrid {
    rows: [ [qsTr("Roll"), "RC_MAP_ROLL"], [qsTr("Pitch"), "RC_MAP_PITCH"], [qsTr("Yaw"), "RC_MAP_YAW"],
            [qsTr("Throttle"), "RC_MAP_THROTTLE"], [qsTr("Flight Mode switch"), "RC_MAP_FLTMODE"],
            [qsTr("Kill switch"), "RC_MAP_KILL_SW"] ]
}
