import QtQuick
import QtQuick.Layouts

import Korvane.Controls
import Korvane.FactSystem
import Korvane.ScreenTools

// A summary tile's body: one row per parameter of the vehicle's default component, its label and
// its value (the choice's name where it has choices). Rows whose parameter the vehicle lacks are
// left out.
GridLayout {
    id: root

    property var vehicleComponent
    // [ [label, parameter name], ... ]
    property var rows: []

    columns: 2
    columnSpacing: ScreenTools.defaultFontPixelWidth
    rowSpacing: 0

    FactPanelController {
        id: _controller
    }

    Repeater {
        model: root.rows

        KVXLabel {
            required property var modelData
            required property int index
            Layout.row: index
            Layout.column: 0
            visible: _controller.parameterExists(-1, modelData[1])
            text: modelData[0]
        }
    }

    Repeater {
        model: root.rows

        KVXLabel {
            required property var modelData
            required property int index
            readonly property var _fact: _controller.parameterExists(-1, modelData[1])
                                         ? _controller.getParameterFact(-1, modelData[1]) : null
            Layout.row: index
            Layout.column: 1
            Layout.fillWidth: true
            visible: _fact !== null
            elide: Text.ElideRight
            text: _fact ? _fact.enumOrValueString + (_fact.units !== "" ? " " + _fact.units : "") : ""
        }
    }
}
