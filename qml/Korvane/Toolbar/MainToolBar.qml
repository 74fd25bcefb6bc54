import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The tool bar across the top of the main window: the product name, the link state and one button
// per tool. The views of the main window (fly, plan, setup, analysis) add their buttons to
// toolButtons as they arrive; each entry is { text, checked, action }.
Rectangle {
    id: root

    property var toolButtons: []
    property string statusText: ""

    implicitHeight: ScreenTools.toolbarHeight
    color: _palette.toolbarBackground

    KVXPalette {
        id: _palette
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: ScreenTools.defaultFontPixelWidth
        anchors.rightMargin: ScreenTools.defaultFontPixelWidth
        spacing: ScreenTools.defaultFontPixelWidth * 2

        KVXLabel {
            text: "Talvenko"
            font.pointSize: ScreenTools.largeFontPointSize
            font.bold: true
            color: _palette.brandingBlue
        }

        KVXLabel {
            text: root.statusText
            font.pointSize: ScreenTools.mediumFontPointSize
        }

        Item {
            Layout.fillWidth: true
        }

        Repeater {
            model: root.toolButtons

            KVXButton {
                text: modelData.text
                showHighlight: modelData.checked
                onClicked: modelData.action()
            }
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: _palette.groupBorder
    }
}
