import QtQuick

// The power tile: battery monitor and capacity.
APMParameterSummary {
    rows: [
        { label: qsTr("Battery monitor"), name: "BATT_MONITOR" },
        { label: qsTr("Battery capacity"), name: "BATT_CAPACITY" },
        { label: qsTr("Low action"), name: "BATT_FS_LOW_ACT" }
    ]
}
