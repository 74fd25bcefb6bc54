import QtQuick
import QtQuick.Controls

import Korvane.Palette
import Korvane.ScreenTools

// A simple message with an OK button; destroys itself once closed.
Dialog {
    id: root

    property alias text: _message.text
    // A dialog made for one message goes once it is closed; one declared in a page stays.
    property bool destroyOnClose: true

    modal: true
    anchors.centerIn: Overlay.overlay
    closePolicy: Popup.CloseOnEscape
    onClosed: {
        if (destroyOnClose) {
            destroy()
        }
    }

    KVXPalette {
        id: _palette
    }

    background: Rectangle {
        color: _palette.window
        border.color: _palette.groupBorder
        radius: ScreenTools.defaultFontPixelWidth / 2
    }

    header: KVXLabel {
        text: root.title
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

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: Rectangle { color: _palette.window }

        KVXButton {
            text: qsTr("OK")
            primary: true
            onClicked: root.close()
        }
    }
}
