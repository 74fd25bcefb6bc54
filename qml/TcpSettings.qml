import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane.Controls

// The TCP part of the link editor. Unlike the other link pages it applies nothing while editing:
// the link settings page calls saveSettings when the user saves the link.
GridLayout {
    id: root
    columns: 2

    property var subEditConfig: null

    function saveSettings() {
        subEditConfig.host = hostField.text.trim()
        subEditConfig.port = parseInt(portField.text)
    }

    // The editor keeps Save disabled while this is false.
    readonly property bool valid: hostField.text.trim() !== "" && portField.acceptableInput

    KVXLabel { text: qsTr("Server Address") }
    KVXTextField {
        id: hostField
        objectName: "hostField"
        Layout.fillWidth: true
        text: subEditConfig ? subEditConfig.host : ""
    }

    Item { width: 1; height: 1; visible: hostError.visible }
    KVXLabel {
        id: hostError
        objectName: "hostError"
        visible: hostField.text.trim() === ""
        color: "red"
        text: qsTr("A server address is needed")
    }

    KVXLabel { text: qsTr("Port") }
    KVXTextField {
        id: portField
        objectName: "portField"
        text: subEditConfig ? subEditConfig.port.toString() : ""
        inputMethodHints: Qt.ImhDigitsOnly
        validator: IntValidator { bottom: 1; top: 65535 }
    }

    Item { width: 1; height: 1; visible: portError.visible }
    KVXLabel {
        id: portError
        objectName: "portError"
        visible: !portField.acceptableInput
        color: "red"
        text: qsTr("A port from 1 to 65535")
    }
}
