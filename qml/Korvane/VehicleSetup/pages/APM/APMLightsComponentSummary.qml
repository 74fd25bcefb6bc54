import QtQuick

// The lights tile.
APMParameterSummary {
    rows: [
        { label: qsTr("Brightness steps"), name: "LIGHTS_STEPS" }
    ]
}
