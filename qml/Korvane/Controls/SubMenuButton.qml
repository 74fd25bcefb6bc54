import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane.Palette
import Korvane.ScreenTools

// An exclusive page button with an icon beside its text, as in a column of pages.
Button {
    id: control

    property url imageResource

    checkable: true
    autoExclusive: true
    focusPolicy: Qt.ClickFocus
    hoverEnabled: !ScreenTools.isMobile
    padding: ScreenTools.defaultFontPixelWidth * 0.75
    implicitHeight: Math.max(ScreenTools.defaultFontPixelHeight * 2.5, implicitContentHeight + topPadding + bottomPadding)
    font.pointSize: ScreenTools.defaultFontPointSize
    font.family: ScreenTools.normalFontFamily

    KVXPalette {
        id: _palette
        colorGroupEnabled: control.enabled
    }

    background: Rectangle {
        radius: ScreenTools.buttonBorderRadius
        color: control.checked || control.pressed ? _palette.buttonHighlight : _palette.button
        opacity: control.hovered && !control.checked ? 0.85 : 1.0
    }

    contentItem: RowLayout {
        spacing: ScreenTools.defaultFontPixelWidth

        Image {
            Layout.preferredWidth: ScreenTools.defaultFontPixelHeight * 1.5
            Layout.preferredHeight: Layout.preferredWidth
            sourceSize.width: Layout.preferredWidth
            sourceSize.height: Layout.preferredHeight
            source: control.imageResource
            visible: source != ""
            fillMode: Image.PreserveAspectFit
        }

        Text {
            Layout.fillWidth: true
            text: control.text
            font: control.font
            color: control.checked || control.pressed ? _palette.buttonHighlightText : _palette.buttonText
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
    }
}
