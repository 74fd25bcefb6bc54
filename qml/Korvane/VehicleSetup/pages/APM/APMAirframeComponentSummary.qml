import QtQuick

// The frame tile: frame class and type.
APMParameterSummary {
    rows: [
        { label: qsTr("Frame class"), name: "FRAME_CLASS" },
        { label: qsTr("Frame type"), name: "FRAME_TYPE" }
    ]
}
