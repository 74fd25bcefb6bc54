import QtQuick

// The safety tile: failsafes and return altitude.
APMParameterSummary {
    rows: [
        { label: qsTr("Throttle failsafe"), name: "FS_THR_ENABLE" },
        { label: qsTr("GCS failsafe"), name: "FS_GCS_ENABLE" },
        { label: qsTr("RTL altitude"), name: "RTL_ALT" },
        { label: qsTr("Arming checks"), name: "ARMING_CHECK" }
    ]
}
