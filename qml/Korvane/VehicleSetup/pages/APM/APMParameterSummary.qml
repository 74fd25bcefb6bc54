import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.FactSystem
import Korvane.ScreenTools

// A summary tile's rows: a label and the value of each parameter the vehicle has.
GridLayout {
    id: root

    property var vehicleComponent
    // Each { label, name }.
    property var rows: []

    columns: 2
    columnSpacing: ScreenTools.defaultFontPixelWidth
    rowSpacing: 0

    FactPanelController {
        id: _controller
    }

    Repeater {
        model: root.rows.filter(row => _controller.parameterExists(-1, row.name)).length * 2

        KVXLabel {
            readonly property var _row: root.rows.filter(row => _controller.parameterExists(-1, row.name))[Math.floor(index / 2)]
            readonly property var _fact: _controller.getParameterFact(-1, _row.name, false)
            objectName: index % 2 === 0 ? "" : "summaryValue_" + _row.name
            Layout.fillWidth: index % 2 === 1
            Layout.alignment: Qt.AlignTop
            // A long choice wraps within the tile rather than losing its end.
            wrapMode: index % 2 === 1 ? Text.WordWrap : Text.NoWrap
            text: {
                if (index % 2 === 0) {
                    return _row.label
                }
                // A bitmask as the names of its bits; a number with its unit; a choice as it reads.
                if (_fact.enumStrings.length === 0 && _fact.bitmaskStrings.length > 0) {
                    var names = []
                    for (var i = 0; i < _fact.bitmaskStrings.length; i++) {
                        if ((_fact.value & _fact.bitmaskValues[i]) !== 0) {
                            names.push(_fact.bitmaskStrings[i])
                        }
                    }
                    return names.length > 0 ? names.join(", ") : qsTr("None")
                }
                if (_fact.enumStrings.length === 0 && _fact.units !== "") {
                    return _fact.valueString + " " + _fact.units
                }
                return _fact.enumOrValueString
            }
        }
    }
}
