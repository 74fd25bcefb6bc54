import QtQuick

// The submarine frame tile.
APMParameterSummary {
    rows: [
        { label: qsTr("Frame"), name: "FRAME_CONFIG" }
    ]
}
