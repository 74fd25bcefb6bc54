import QtQuick
import QtQuick.Layouts

import Korvane.Palette
import Korvane.ScreenTools

// A headed section of a settings page: a heading, an optional description, and its controls in a
// framed column.
ColumnLayout {
    id: root

    property string heading: ""
    property string headingDescription: ""
    default property alias contents: _contents.data

    spacing: ScreenTools.defaultFontPixelHeight / 2

    KVXPalette {
        id: _palette
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 0
        visible: root.heading !== ""

        KVXLabel {
            text: root.heading
            font.pointSize: ScreenTools.mediumFontPointSize
            font.bold: true
        }

        KVXLabel {
            Layout.fillWidth: true
            text: root.headingDescription
            visible: text !== ""
            wrapMode: Text.WordWrap
            font.pointSize: ScreenTools.smallFontPointSize
            opacity: 0.8
        }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitWidth: _contents.implicitWidth + ScreenTools.defaultFontPixelHeight
        implicitHeight: _contents.implicitHeight + ScreenTools.defaultFontPixelHeight
        color: "transparent"
        border.color: _palette.groupBorder
        radius: ScreenTools.defaultFontPixelWidth / 2

        ColumnLayout {
            id: _contents
            anchors.fill: parent
            anchors.margins: ScreenTools.defaultFontPixelHeight / 2
            spacing: ScreenTools.defaultFontPixelHeight / 2
        }
    }
}
