import QtQuick
import QtQuick.Controls

import Korvane.Palette
import Korvane.ScreenTools

// A switch with its label on the left, filling the width it is given.
Switch {
    id: control

    font.pointSize: ScreenTools.defaultFontPointSize
    font.family: ScreenTools.normalFontFamily
    focusPolicy: Qt.ClickFocus
    implicitHeight: ScreenTools.implicitCheckBoxHeight * 1.4

    KVXPalette {
        id: _palette
        colorGroupEnabled: control.enabled
    }

    indicator: Rectangle {
        implicitWidth: ScreenTools.defaultFontPixelWidth * 4
        implicitHeight: ScreenTools.defaultFontPixelHeight
        x: control.width - width - control.rightPadding
        y: (control.height - height) / 2
        radius: height / 2
        color: control.checked ? _palette.primaryButton : _palette.windowShade
        border.color: _palette.buttonBorder

        Rectangle {
            x: control.checked ? parent.width - width : 0
            width: parent.height
            height: parent.height
            radius: height / 2
            color: _palette.button
            border.color: _palette.buttonBorder

            Behavior on x {
                NumberAnimation { duration: 100 }
            }
        }
    }

    contentItem: Text {
        rightPadding: control.indicator.width + control.spacing
        text: control.text
        font: control.font
        color: _palette.text
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
    }
}
