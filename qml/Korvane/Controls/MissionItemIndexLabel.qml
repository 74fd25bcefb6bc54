import QtQuick

import Korvane.Location
import Korvane.Palette
import Korvane.ScreenTools

// The round label of a plan item on the map: its number (or a short name), filled when selected.
// A MapBadge draws backing and text as one quad, so a plan of thousands of markers is a few batches.
MapBadge {
    id: root

    property string label: ""
    property bool checked: false
    property bool small: false
    // Drawn in the collision colour.
    property bool alert: false

    readonly property real _size: ScreenTools.defaultFontPixelHeight * (small ? 1.1 : 1.5)

    width: Math.max(_size, textWidth + ScreenTools.defaultFontPixelWidth)
    height: _size
    color: alert ? "red" : (checked ? _palette.mapButtonHighlight : "#263238")
    borderColor: "white"
    borderWidth: checked ? 2 : 1
    text: label
    textColor: "white"
    font.family: ScreenTools.normalFontFamily
    font.pointSize: small ? ScreenTools.smallFontPointSize : ScreenTools.defaultFontPointSize
    font.bold: true

    KVXPalette {
        id: _palette
    }
}
