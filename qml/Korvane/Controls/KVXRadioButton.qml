import QtQuick
import QtQuick.Controls

import Korvane.Palette
import Korvane.ScreenTools

RadioButton {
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
        radius: width / 2
        color: _palette.button
        border.color: _palette.buttonBorder

        Rectangle {
            anchors.centerIn: parent
            width: parent.width / 2
            height: width
            radius: width / 2
            visible: control.checked
            color: _palette.buttonText
        }
    }

    contentItem: Text {
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        font: control.font
        color: _palette.text
        verticalAlignment: Text.AlignVCenter
        // A label longer than the width a layout gives wraps, as a check box's does, instead of
        // running under the field beside it.
        wrapMode: Text.WordWrap
    }
}
