import QtQuick
import QtQuick.Controls

import Korvane.Palette
import Korvane.ScreenTools

// A message with its buttons (OK unless others are given as Dialog's standard buttons); destroys
// itself once closed. An accepting button (OK, Yes) runs acceptFunction.
Dialog {
    id: root

    property alias text: _message.text
    // A dialog made for one message goes once it is closed; one declared in a page stays.
    property bool destroyOnClose: true
    property int buttons: Dialog.Ok
    property var acceptFunction: null

    readonly property var _buttonList: {
        var list = []
        if (buttons & Dialog.Yes) { list.push({ text: qsTr("Yes"), accepts: true }) }
        if (buttons & Dialog.No) { list.push({ text: qsTr("No"), accepts: false }) }
        if (buttons & Dialog.Ok) { list.push({ text: qsTr("OK"), accepts: true }) }
        if (buttons & Dialog.Cancel) { list.push({ text: qsTr("Cancel"), accepts: false }) }
        return list
    }

    function _finish(accepts) {
        root.close()
        if (accepts && acceptFunction) {
            acceptFunction()
        }
    }

    modal: true
    anchors.centerIn: Overlay.overlay
    // As wide as the wrapped text (or the buttons), not as the text would be on one line: the
    // dialog's natural width would otherwise span the window around a narrow column.
    // At least as wide as its title, which would otherwise wrap over a narrow message; never wider
    // than most of the window.
    width: Math.min(Math.max(_message.width + leftPadding + rightPadding, _footer.implicitWidth,
                             Math.ceil(_titleMetrics.width) + ScreenTools.defaultFontPixelWidth * 2 + 2),
                    parent ? parent.width * 0.9 : Number.MAX_VALUE)
    closePolicy: Popup.CloseOnEscape
    onClosed: {
        if (destroyOnClose) {
            destroy()
        }
    }

    KVXPalette {
        id: _palette
    }

    TextMetrics {
        id: _titleMetrics
        font.pointSize: ScreenTools.mediumFontPointSize
        font.family: ScreenTools.normalFontFamily
        font.bold: true
        text: root.title
    }

    background: Rectangle {
        color: _palette.window
        border.color: _palette.groupBorder
        radius: ScreenTools.defaultFontPixelWidth / 2
    }

    header: KVXLabel {
        objectName: "messageDialogTitle"
        text: root.title
        wrapMode: Text.WordWrap
        padding: ScreenTools.defaultFontPixelWidth
        font.pointSize: ScreenTools.mediumFontPointSize
        font.bold: true
    }

    KVXLabel {
        id: _message
        width: Math.min(implicitWidth, ScreenTools.defaultFontPixelWidth * 60,
                        root.parent ? root.parent.width * 0.7 : implicitWidth)
        wrapMode: Text.WordWrap
    }

    footer: Rectangle {
        id: _footer
        implicitWidth: _buttonRow.implicitWidth + ScreenTools.defaultFontPixelWidth * 2
        implicitHeight: _buttonRow.implicitHeight + ScreenTools.defaultFontPixelWidth * 2
        // The background draws the frame, which an opaque footer would cover.
        color: "transparent"

        Row {
            id: _buttonRow
            anchors.right: parent.right
            anchors.rightMargin: ScreenTools.defaultFontPixelWidth
            anchors.verticalCenter: parent.verticalCenter
            spacing: ScreenTools.defaultFontPixelWidth

            Repeater {
                model: root._buttonList

                KVXButton {
                    objectName: "dialogButton_" + modelData.text
                    text: modelData.text
                    primary: index === 0
                    onClicked: root._finish(modelData.accepts)
                }
            }
        }
    }
}
