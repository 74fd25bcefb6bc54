import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The TCP part of the link editor. Unlike the other link pages it applies nothing while editing:
// the link settings page calls saveSettings when the user saves the link.
GridLayout {
    id: root
    columns: 2

    property var subEditConfig: null

    function saveSettings() {
        subEditConfig.host = hostField.text
        subEditConfig.port = parseInt(portField.text)
    }

    Label { text: qsTr("Server Address") }
    TextField {
        id: hostField
        objectName: "hostField"
        Layout.fillWidth: true
        text: subEditConfig ? subEditConfig.host : ""
    }

    Label { text: qsTr("Port") }
    TextField {
        id: portField
        objectName: "portField"
        text: subEditConfig ? subEditConfig.port.toString() : ""
        inputMethodHints: Qt.ImhDigitsOnly
    }
}
