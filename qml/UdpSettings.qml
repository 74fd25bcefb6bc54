import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane.Controls

// The UDP part of the link editor. Every change is applied to the configuration at once.
// The link settings page sets subEditConfig (the configuration being edited).
ColumnLayout {
    id: root
    spacing: 6

    property var subEditConfig: null

    // Every change is applied at once: nothing is left to save.
    function saveSettings() {
    }

    // The editor keeps Save disabled while this is false.
    readonly property bool valid: localPortField.acceptableInput

    KVXLabel {
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        text: qsTr("Note: For best performance, please disable AutoConnect to UDP devices on the Comm Links page.")
    }

    RowLayout {
        KVXLabel { text: qsTr("Port") }
        KVXTextField {
            id: localPortField
            objectName: "localPortField"
            text: subEditConfig ? subEditConfig.localPort.toString() : ""
            inputMethodHints: Qt.ImhDigitsOnly
            validator: IntValidator { bottom: 1; top: 65535 }
            onTextChanged: {
                if (subEditConfig && acceptableInput) {
                    subEditConfig.localPort = parseInt(text)
                }
            }
        }
        KVXLabel {
            objectName: "localPortError"
            visible: !localPortField.acceptableInput
            color: "red"
            text: qsTr("A port from 1 to 65535")
        }
    }

    KVXLabel { text: qsTr("Server Addresses (optional)") }

    Repeater {
        model: subEditConfig ? subEditConfig.hostList : []

        RowLayout {
            KVXLabel { text: modelData }
            KVXButton {
                objectName: "removeHost_" + modelData
                text: qsTr("Remove")
                onClicked: subEditConfig.removeHost(modelData)
            }
        }
    }

    RowLayout {
        KVXTextField {
            id: hostField
            objectName: "hostField"
            Layout.fillWidth: true
            placeholderText: qsTr("Example: 127.0.0.1:14550")
        }
        KVXButton {
            objectName: "addHostButton"
            text: qsTr("Add Server")
            enabled: hostField.text !== ""
            onClicked: {
                subEditConfig.addHost(hostField.text)
                hostField.text = ""
            }
        }
    }
}
