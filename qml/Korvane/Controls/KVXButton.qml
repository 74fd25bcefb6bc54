import QtQuick
import QtQuick.Controls

import Korvane.Palette
import Korvane.ScreenTools

Button {
    id: control

    property bool primary: false
    // Shown selected, as in a list of page buttons.
    property bool showHighlight: false
    // A long name in a narrow column wraps onto more lines instead of being cut.
    property int wrapMode: Text.NoWrap

    hoverEnabled: !ScreenTools.isMobile
    topPadding: ScreenTools.defaultFontPixelHeight * 0.3
    bottomPadding: topPadding
    leftPadding: ScreenTools.defaultFontPixelWidth * 1.5
    rightPadding: leftPadding
    implicitHeight: Math.max(ScreenTools.implicitButtonHeight, implicitContentHeight + topPadding + bottomPadding)
    focusPolicy: Qt.ClickFocus
    font.pointSize: ScreenTools.defaultFontPointSize
    font.family: ScreenTools.normalFontFamily

    readonly property bool _showHighlight: control.pressed || control.checked || control.showHighlight

    KVXPalette {
        id: _palette
        colorGroupEnabled: control.enabled
    }

    background: Rectangle {
        radius: ScreenTools.buttonBorderRadius
        border.width: 1
        border.color: _palette.buttonBorder
        color: control._showHighlight ? _palette.buttonHighlight
                                      : (control.primary ? _palette.primaryButton : _palette.button)
        opacity: control.hovered && !control._showHighlight ? 0.85 : 1.0
    }

    contentItem: Text {
        text: control.text
        font: control.font
        color: control._showHighlight ? _palette.buttonHighlightText
                                      : (control.primary ? _palette.primaryButtonText : _palette.buttonText)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: control.wrapMode
        elide: control.wrapMode === Text.NoWrap ? Text.ElideRight : Text.ElideNone
    }
}
