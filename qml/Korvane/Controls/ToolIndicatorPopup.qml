import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane.Palette
import Korvane.ScreenTools

// The drop-down of a tool bar indicator: opens below the indicator, kept inside the window.
Popup {
    id: root

    // The indicator the drop-down belongs to.
    property Item indicator: null
    // The drop-down's title; empty for none.
    property string title: ""
    default property alias content: _column.data

    parent: Overlay.overlay
    padding: ScreenTools.defaultFontPixelWidth
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    function show() {
        _place()
        open()
    }

    function _place() {
        if (indicator && parent) {
            var point = indicator.mapToItem(parent, 0, indicator.height)
            x = Math.max(0, Math.min(point.x, parent.width - implicitWidth))
            y = point.y
        }
    }

    // The content's size is known only once it is shown the first time.
    onOpened: _place()

    KVXPalette {
        id: _palette
    }

    background: Rectangle {
        color: _palette.window
        border.color: _palette.groupBorder
        radius: ScreenTools.defaultFontPixelWidth / 2
    }

    contentItem: ColumnLayout {
        spacing: ScreenTools.defaultFontPixelHeight / 2

        Label {
            visible: root.title !== ""
            text: root.title
            color: _palette.text
            font.family: ScreenTools.normalFontFamily
            font.pointSize: ScreenTools.mediumFontPointSize
            font.bold: true
        }

        ColumnLayout {
            id: _column
            spacing: ScreenTools.defaultFontPixelHeight / 4
        }
    }
}
