import QtQuick

// The submarine's safety tile.
APMParameterSummary {
    rows: [
        { label: qsTr("Leak failsafe"), name: "FS_LEAK_ENABLE" },
        { label: qsTr("Pressure failsafe"), name: "FS_PRESS_ENABLE" },
        { label: qsTr("GCS failsafe"), name: "FS_GCS_ENABLE" },
        { label: qsTr("Arming checks"), name: "ARMING_CHECK" }
    ]
}
