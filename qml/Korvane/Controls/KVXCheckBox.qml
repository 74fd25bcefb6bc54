import QtQuick
import QtQuick.Controls

import Korvane.Palette
import Korvane.ScreenTools

CheckBox {
    id: control

    font.pointSize: ScreenTools.defaultFontPointSize
    font.family: ScreenTools.normalFontFamily
    focusPolicy: Qt.ClickFocus
    spacing: ScreenTools.defaultFontPixelWidth / 2

    KVXPalette {
        id: _palette
        colorGroupEnabled: control.enabled
    }

    indicator: Rectangle {
        implicitWidth: ScreenTools.checkBoxIndicatorSize
        implicitHeight: implicitWidth
        x: control.leftPadding
        y: (control.height - height) / 2
        color: _palette.button
        border.color: _palette.buttonBorder
        radius: 2

        Text {
            anchors.centerIn: parent
            text: control.checkState === Qt.PartiallyChecked ? "\u2013" : "\u2713"
            visible: control.checkState !== Qt.Unchecked
            color: _palette.buttonText
            font.pointSize: ScreenTools.defaultFontPointSize
        }
    }

    contentItem: Text {
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        font: control.font
        color: _palette.text
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
    }
}
