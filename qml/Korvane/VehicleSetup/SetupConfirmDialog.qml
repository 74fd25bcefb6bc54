import QtQuick
import QtQuick.Controls

import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// A question of a setup page with Ok and Cancel (or only Ok with cancelVisible false); accepted() on Ok.
Dialog {
    id: root

    property alias text: _message.text
    property bool cancelVisible: true
    default property alias extraContent: _extra.data

    modal: true
    anchors.centerIn: Overlay.overlay
    closePolicy: Popup.CloseOnEscape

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

    Column {
        spacing: ScreenTools.defaultFontPixelHeight / 2

        KVXLabel {
            id: _message
            width: Math.min(implicitWidth, ScreenTools.defaultFontPixelWidth * 60,
                            root.parent ? root.parent.width * 0.7 : implicitWidth)
            wrapMode: Text.WordWrap
        }

        Column {
            id: _extra
            spacing: ScreenTools.defaultFontPixelHeight / 3
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        // The dialog's frame shows through below the buttons.
        background: Item { }

        // Ok before Cancel, as in the main window's messages.
        KVXButton {
            objectName: "setupDialogOk"
            text: qsTr("Ok")
            primary: true
            onClicked: root.accept()
        }
        KVXButton {
            objectName: "setupDialogCancel"
            text: qsTr("Cancel")
            visible: root.cancelVisible
            onClicked: root.reject()
        }
    }
}
