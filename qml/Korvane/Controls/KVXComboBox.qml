import QtQuick
import QtQuick.Controls

import Korvane.Palette
import Korvane.ScreenTools

ComboBox {
    id: control

    // As wide as the widest entry.
    property bool sizeToContents: false
    property real _popupWidth: sizeToContents ? _contentWidth : width
    property real _contentWidth: 0

    font.pointSize: ScreenTools.defaultFontPointSize
    font.family: ScreenTools.normalFontFamily
    implicitHeight: ScreenTools.implicitComboBoxHeight
    // The widest entry with the text's own padding and the control's: nothing of it is elided.
    implicitWidth: sizeToContents ? Math.ceil(_contentWidth) + 1 + ScreenTools.comboBoxPadding + indicator.width
                                    + leftPadding + rightPadding
                                  : ScreenTools.defaultFontPixelWidth * 16

    KVXPalette {
        id: _palette
        colorGroupEnabled: control.enabled
    }

    TextMetrics {
        id: _textMetrics
        font: control.font
    }

    // Only a box that sizes itself to its entries measures them: a long list (the ~300 telemetry
    // icons) would otherwise be laid out entry by entry in every box showing it.
    function _measure() {
        if (!sizeToContents) {
            _contentWidth = 0
            return
        }
        var widest = 0
        for (var i = 0; i < count; i++) {
            _textMetrics.text = textAt(i)
            widest = Math.max(widest, _textMetrics.width)
        }
        _contentWidth = widest
    }

    onSizeToContentsChanged: _measure()
    onModelChanged: _measure()
    onCountChanged: _measure()
    Component.onCompleted: _measure()

    background: Rectangle {
        implicitWidth: ScreenTools.implicitComboBoxWidth
        color: _palette.button
        border.color: _palette.buttonBorder
        border.width: 1
        radius: ScreenTools.buttonBorderRadius
    }

    contentItem: Text {
        leftPadding: ScreenTools.comboBoxPadding
        rightPadding: control.indicator.width
        text: control.displayText
        font: control.font
        color: _palette.buttonText
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    indicator: Text {
        x: control.width - width - ScreenTools.comboBoxPadding / 2
        y: (control.height - height) / 2
        text: "\u25be"
        font.pointSize: control.font.pointSize
        color: _palette.buttonText
    }

    delegate: ItemDelegate {
        width: Math.max(control.width, control._popupWidth + ScreenTools.comboBoxPadding * 2)
        highlighted: control.highlightedIndex === index
        contentItem: Text {
            text: control.textRole ? (Array.isArray(control.model) ? modelData[control.textRole] : model[control.textRole])
                                   : modelData
            font: control.font
            color: highlighted ? _palette.buttonHighlightText : _palette.buttonText
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            color: highlighted ? _palette.buttonHighlight : _palette.button
        }
    }

    popup.width: Math.max(control.width, control._popupWidth + ScreenTools.comboBoxPadding * 2)
    // The list is wider than the box: beside the window's edge it is moved in, not cut off.
    popup.margins: 0
    // Modal without a shade: a click beside the open list closes it and reaches nothing behind,
    // also while the dialog holding the box lets go of its own modality (DropDownLists).
    popup.modal: true
    popup.dim: false

    property bool _countedOpen: false
    function _countOpen(open) {
        if (open !== _countedOpen) {
            _countedOpen = open
            DropDownLists.openCount += open ? 1 : -1
        }
    }
    Connections {
        target: control.popup
        function onVisibleChanged() { control._countOpen(control.popup.visible) }
    }
    Component.onDestruction: _countOpen(false)
}
