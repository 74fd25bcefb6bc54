import QtQuick
import QtQuick.Controls
import QtQuick.Window

// The root window. The application object calls _showMessageDialog, showCriticalVehicleMessage and
// showVehicleConfig on it and reads _forceClose.
ApplicationWindow {
    id: mainWindow
    width: 1280
    height: 800
    visible: true
    title: "Talvenko"

    property bool _forceClose: false

    function _showMessageDialog(dialogTitle, dialogText) {
        var dialog = messageDialogComponent.createObject(mainWindow, { title: dialogTitle, text: dialogText })
        dialog.open()
    }

    function showCriticalVehicleMessage(message) {
        criticalVehicleMessageText.text = message
        criticalVehicleMessagePopup.open()
    }

    function showVehicleConfig() {
    }

    Text {
        anchors.centerIn: parent
        text: qsTr("Waiting for a vehicle connection")
    }

    Component {
        id: messageDialogComponent

        Dialog {
            property alias text: messageText.text

            anchors.centerIn: parent
            modal: true
            standardButtons: Dialog.Ok
            onClosed: destroy()

            Label {
                id: messageText
                width: Math.min(implicitWidth, mainWindow.width * 0.6)
                wrapMode: Text.WordWrap
            }
        }
    }

    Popup {
        id: criticalVehicleMessagePopup
        x: (mainWindow.width - width) / 2
        y: 20
        modal: false
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

        Label {
            id: criticalVehicleMessageText
            width: Math.min(implicitWidth, mainWindow.width * 0.6)
            wrapMode: Text.WordWrap
        }
    }
}
