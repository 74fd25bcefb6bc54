import QtQuick

// The power summary tile: the first battery's monitoring and cells.
ParameterSummaryGrid {
    rows: [ [qsTr("Battery source"), "BAT1_SOURCE"], [qsTr("Number of cells"), "BAT1_N_CELLS"],
            [qsTr("Full voltage"), "BAT1_V_CHARGED"], [qsTr("Empty voltage"), "BAT1_V_EMPTY"] ]
}
