import QtQuick

// The flight modes' summary tile: the mode switch's channel and the mode of each of its six slots.
ParameterSummaryGrid {
    rows: [ [qsTr("Mode switch"), "RC_MAP_FLTMODE"], [qsTr("Flight Mode 1"), "COM_FLTMODE1"],
            [qsTr("Flight Mode 2"), "COM_FLTMODE2"], [qsTr("Flight Mode 3"), "COM_FLTMODE3"],
            [qsTr("Flight Mode 4"), "COM_FLTMODE4"], [qsTr("Flight Mode 5"), "COM_FLTMODE5"],
            [qsTr("Flight Mode 6"), "COM_FLTMODE6"] ]
}
