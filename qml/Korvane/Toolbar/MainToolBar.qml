import QtQuick
import QtQuick.Controls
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
    // While set, a click on the link state offers the saved links to connect.
    property var offlineLinkManager: null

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
            id: _status
            objectName: "linkStatus"
            text: root.statusText
            font.pointSize: ScreenTools.mediumFontPointSize

            MouseArea {
                anchors.fill: parent
                enabled: root.offlineLinkManager !== null
                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: _offlinePopup.open()
            }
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

    Popup {
        id: _offlinePopup
        objectName: "offlinePopup"
        y: root.height
        x: _status.x
        padding: ScreenTools.defaultFontPixelWidth
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

        background: Rectangle {
            color: _palette.window
            border.color: _palette.groupBorder
            radius: ScreenTools.defaultFontPixelWidth / 2
        }

        MainStatusIndicatorOfflinePage {
            width: Math.max(implicitWidth, ScreenTools.defaultFontPixelWidth * 30)
            linkManager: root.offlineLinkManager
            onLinkChosen: _offlinePopup.close()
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
