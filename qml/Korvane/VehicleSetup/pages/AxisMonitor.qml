import QtQuick

import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// One joystick axis as a bar: the raw value (-32768 to 32767) as an indicator across it (mirrored when
// reversed), the deadband as a bar about the centre while deadbands are on, "Not Mapped" otherwise.
Item {
    id: root

    property int axisValue: 0
    property int deadbandValue: 0
    property bool narrowIndicator: false
    property color deadbandColor: "#8c161a"
    property bool mapped: false
    property bool reversed: false
    // The page's controller; its deadbandToggle shows the deadband.
    property var controller: null

    implicitWidth: ScreenTools.defaultFontPixelWidth * 25
    implicitHeight: ScreenTools.defaultFontPixelHeight

    KVXPalette {
        id: _palette
    }

    Rectangle {
        id: _bar
        anchors.fill: parent
        radius: height / 2
        color: _palette.windowShade
        border.color: _palette.groupBorder
    }

    Rectangle {
        objectName: "axisMonitorDeadband"
        anchors.verticalCenter: parent.verticalCenter
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width * 2 * root.deadbandValue / 65536
        height: parent.height / 2
        color: root.deadbandColor
        visible: root.controller !== null && root.controller.deadbandToggle
    }

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 1
        height: parent.height
        color: _palette.text
    }

    KVXLabel {
        anchors.centerIn: parent
        visible: !root.mapped
        text: qsTr("Not Mapped")
        font.pointSize: ScreenTools.smallFontPointSize
    }

    Rectangle {
        objectName: "axisMonitorIndicator"
        visible: root.mapped
        width: root.narrowIndicator ? ScreenTools.defaultFontPixelWidth / 2 : parent.height * 0.75
        height: parent.height * 0.75
        radius: root.narrowIndicator ? 0 : width / 2
        anchors.verticalCenter: parent.verticalCenter
        color: _palette.text
        x: {
            var fraction = (root.axisValue + 32768) / 65536
            if (root.reversed) {
                fraction = 1 - fraction
            }
            return Math.max(0, Math.min(parent.width - width, fraction * parent.width - width / 2))
        }
    }
}
