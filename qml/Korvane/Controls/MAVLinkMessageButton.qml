import QtQuick
import QtQuick.Controls

import Korvane.Palette
import Korvane.ScreenTools

// One row of the inspector's message list: the component, the message's name and its rate.
Button {
    id: control

    property string compID
    property string rateText
    // The page's widest row, raised by each row as it is made.
    property var maxWidthTarget: null

    checkable: true
    autoExclusive: true
    focusPolicy: Qt.ClickFocus
    padding: ScreenTools.defaultFontPixelWidth / 2
    implicitHeight: ScreenTools.defaultFontPixelHeight * 1.6
    implicitWidth: _compCell.width + _nameText.implicitWidth + _rateCell.width + padding * 2
                   + ScreenTools.defaultFontPixelWidth * 2
    font.pointSize: ScreenTools.defaultFontPointSize
    font.family: ScreenTools.normalFontFamily

    KVXPalette {
        id: _palette
    }

    readonly property color _textColor: control.checked ? _palette.buttonHighlightText : _palette.buttonText

    background: Rectangle {
        color: control.checked ? _palette.buttonHighlight : _palette.button
        radius: ScreenTools.buttonBorderRadius / 2
    }

    contentItem: Item {
        Text {
            id: _compCell
            width: ScreenTools.defaultFontPixelWidth * 3
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: control.compID
            color: control._textColor
            font: control.font
        }
        Text {
            id: _nameText
            anchors.left: _compCell.right
            anchors.leftMargin: ScreenTools.defaultFontPixelWidth
            anchors.right: _rateCell.left
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            color: control._textColor
            font: control.font
            elide: Text.ElideRight
        }
        Text {
            id: _rateCell
            width: ScreenTools.defaultFontPixelWidth * 6
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignRight
            text: control.rateText
            color: control._textColor
            font: control.font
        }
    }

    Component.onCompleted: {
        if (maxWidthTarget && maxWidthTarget.maxButtonWidth < implicitWidth) {
            maxWidthTarget.maxButtonWidth = implicitWidth
        }
    }
}
