import QtQuick
import QtQuick.Layouts

import Korvane.Palette
import Korvane.ScreenTools

// A section title over a line; clicking it folds the section (checked false) and opens it again.
Item {
    id: root

    property string text: ""
    property bool checked: true
    property bool showSpacer: true

    implicitWidth: _label.implicitWidth
    implicitHeight: _label.implicitHeight + (showSpacer ? ScreenTools.defaultFontPixelHeight / 2 : 0) + 2

    KVXPalette {
        id: _palette
    }

    KVXLabel {
        id: _label
        anchors.left: parent.left
        anchors.bottom: _line.top
        text: (root.checked ? "\u25be " : "\u25b8 ") + root.text
        font.bold: true
    }

    Rectangle {
        id: _line
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: _palette.text
        opacity: 0.5
    }

    MouseArea {
        anchors.fill: parent
        onClicked: root.checked = !root.checked
    }
}
