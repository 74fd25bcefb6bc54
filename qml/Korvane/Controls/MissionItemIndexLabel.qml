import QtQuick

import Korvane.Location
import Korvane.Palette
import Korvane.ScreenTools

// The round label of a plan item on the map: its number (or a short name), filled when selected.
// The backing is a MapBadge, which a plan of thousands of markers draws as one batch.
MapBadge {
    id: root

    property string label: ""
    property bool checked: false
    property bool small: false
    // Drawn in the collision colour.
    property bool alert: false

    signal clicked()

    readonly property real _size: ScreenTools.defaultFontPixelHeight * (small ? 1.1 : 1.5)

    width: Math.max(_size, _text.implicitWidth + ScreenTools.defaultFontPixelWidth)
    height: _size
    color: alert ? "red" : (checked ? _palette.mapButtonHighlight : "#263238")
    borderColor: "white"
    borderWidth: checked ? 2 : 1

    KVXPalette {
        id: _palette
    }

    Text {
        id: _text
        anchors.centerIn: parent
        text: root.label
        color: "white"
        font.family: ScreenTools.normalFontFamily
        font.pointSize: root.small ? ScreenTools.smallFontPointSize : ScreenTools.defaultFontPointSize
        font.bold: true
        // Glyphs from the native glyph cache: a plan's thousands of labels cost far less to fill than
        // as distance fields.
        renderType: Text.NativeRendering
    }
}
