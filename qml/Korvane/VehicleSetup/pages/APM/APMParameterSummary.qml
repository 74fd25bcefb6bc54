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
            Layout.fillWidth: index % 2 === 1
            elide: Text.ElideRight
            text: index % 2 === 0 ? _row.label
                                  : _controller.getParameterFact(-1, _row.name, false).enumOrValueString
        }
    }
}
