import QtQuick

// The radio tile: which channel each stick drives.
APMParameterSummary {
    rows: [
        { label: qsTr("Roll"), name: "RCMAP_ROLL" },
        { label: qsTr("Pitch"), name: "RCMAP_PITCH" },
        { label: qsTr("Yaw"), name: "RCMAP_YAW" },
        { label: qsTr("Throttle"), name: "RCMAP_THROTTLE" }
    ]
}
