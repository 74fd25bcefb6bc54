import QtQuick
import QtQuick.Layouts

import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// One stick of the radio page: its name, a bar over 1000 to 2000 us with the stick's value, and
// whether a channel carries it (and runs reversed).
RowLayout {
    id: root

    property string label
    property bool mapped: false
    property int rcValue: 1500
    property int reversed: 0

    spacing: ScreenTools.defaultFontPixelWidth

    readonly property int _minValue: 1000
    readonly property int _maxValue: 2000

    KVXPalette {
        id: _palette
    }

    KVXLabel {
        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 9
        text: root.label
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: ScreenTools.defaultFontPixelHeight * 0.8
        color: _palette.windowShade
        border.color: _palette.groupBorder
        radius: height / 4

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 1
            height: parent.height
            color: _palette.text
            opacity: 0.5
        }

        Rectangle {
            visible: root.mapped
            width: height
            height: parent.height
            radius: height / 2
            color: _palette.colorBlue
            x: Math.max(0, Math.min(parent.width - width,
                    (root.rcValue - root._minValue) / (root._maxValue - root._minValue) * parent.width - width / 2))
        }

        KVXLabel {
            anchors.centerIn: parent
            visible: !root.mapped
            text: qsTr("Not Mapped")
            font.pointSize: ScreenTools.smallFontPointSize
        }
    }

    KVXLabel {
        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10
        text: root.mapped ? (root.rcValue + (root.reversed ? qsTr(" Rev") : "")) : ""
    }
}
