import QtQuick
import QtQuick.Layouts

import Korvane.Controls
import Korvane.ScreenTools

// Label and value pairs of an indicator's drop-down; values arrive as texts ("--" where missing).
GridLayout {
    id: root

    // [ { label: "...", value: "..." }, ... ]
    property var rows: []

    columns: 2
    columnSpacing: ScreenTools.defaultFontPixelWidth * 2
    rowSpacing: ScreenTools.defaultFontPixelHeight / 4

    Repeater {
        model: root.rows.length * 2

        KVXLabel {
            readonly property var _row: root.rows[Math.floor(index / 2)]
            text: index % 2 === 0 ? _row.label : _row.value
            Layout.alignment: index % 2 === 0 ? Qt.AlignLeft : Qt.AlignRight
        }
    }
}
