import QtQuick

import Korvane.Controllers

// The flight modes tile: the mode channel and the mode of each slot.
APMParameterSummary {
    APMFlightModesComponentController {
        id: _modes
    }

    rows: [
        { label: qsTr("Flight mode channel"), name: _modes.modeChannelParam },
        { label: qsTr("Flight Mode 1"), name: _modes.modeParamPrefix + "1" },
        { label: qsTr("Flight Mode 2"), name: _modes.modeParamPrefix + "2" },
        { label: qsTr("Flight Mode 3"), name: _modes.modeParamPrefix + "3" },
        { label: qsTr("Flight Mode 4"), name: _modes.modeParamPrefix + "4" },
        { label: qsTr("Flight Mode 5"), name: _modes.modeParamPrefix + "5" },
        { label: qsTr("Flight Mode 6"), name: _modes.modeParamPrefix + "6" }
    ]
}
