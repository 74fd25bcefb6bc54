import QtQuick
import QtQuick.Controls

import Korvane.Palette
import Korvane.ScreenTools

Slider {
    id: control

    property bool tickmarksEnabled: false
    // Distance between tick marks; the step size unless a coarser one is given.
    property real tickInterval: stepSize

    implicitHeight: ScreenTools.implicitSliderHeight * 1.5

    KVXPalette {
        id: _palette
        colorGroupEnabled: control.enabled
    }

    background: Rectangle {
        x: control.leftPadding
        y: control.topPadding + control.availableHeight / 2 - height / 2
        implicitWidth: ScreenTools.defaultFontPixelWidth * 20
        implicitHeight: 4
        width: control.availableWidth
        height: implicitHeight
        radius: 2
        color: _palette.windowShadeLight

        Rectangle {
            width: control.visualPosition * parent.width
            height: parent.height
            color: _palette.primaryButton
            radius: 2
        }

        Repeater {
            model: control.tickmarksEnabled && control.tickInterval > 0
                   ? Math.min(101, Math.floor(Math.abs(control.to - control.from) / control.tickInterval) + 1) : 0
            Rectangle {
                x: (index * control.tickInterval / Math.max(control.tickInterval, Math.abs(control.to - control.from))) * parent.width - width / 2
                y: parent.height
                width: 1
                height: 4
                color: _palette.text
            }
        }
    }

    handle: Rectangle {
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: control.topPadding + control.availableHeight / 2 - height / 2
        implicitWidth: ScreenTools.defaultFontPixelHeight
        implicitHeight: implicitWidth
        radius: width / 2
        color: control.pressed ? _palette.buttonHighlight : _palette.button
        border.color: _palette.buttonBorder
    }
}
