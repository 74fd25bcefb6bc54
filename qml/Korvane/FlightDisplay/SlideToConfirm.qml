import QtQuick

import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// A track with a handle: dragging the handle to the far end confirms; letting go earlier springs
// it back.
Rectangle {
    id: root

    property string text: qsTr("Slide to confirm")

    signal accepted()

    readonly property real _travel: width - _handle.width - 4

    implicitWidth: ScreenTools.defaultFontPixelWidth * 36
    implicitHeight: ScreenTools.defaultFontPixelHeight * 2.2
    radius: height / 2
    color: _palette.windowShade
    border.color: _palette.groupBorder

    KVXPalette {
        id: _palette
    }

    KVXLabel {
        anchors.centerIn: parent
        anchors.horizontalCenterOffset: _handle.width / 2
        text: root.text
    }

    Rectangle {
        id: _handle
        objectName: "slideHandle"
        x: 2
        y: 2
        width: parent.height - 4
        height: width
        radius: width / 2
        color: _palette.primaryButton
        border.color: _palette.buttonBorder

        Text {
            anchors.centerIn: parent
            text: "\u00bb"
            color: _palette.primaryButtonText
            font.pointSize: ScreenTools.largeFontPointSize
            font.bold: true
        }

        Behavior on x {
            enabled: !_drag.drag.active
            NumberAnimation { duration: 150 }
        }

        MouseArea {
            id: _drag
            anchors.fill: parent
            drag.target: _handle
            drag.axis: Drag.XAxis
            drag.minimumX: 2
            drag.maximumX: 2 + root._travel
            onReleased: {
                if (_handle.x >= 2 + root._travel * 0.9) {
                    root.accepted()
                }
                _handle.x = 2
            }
        }
    }
}
