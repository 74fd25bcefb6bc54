import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts

// The log replay part of the link editor: the file of the configuration being edited. The editor
// sets subEditConfig and telemetrySavePath, and calls saveSettings() when it saves.
ColumnLayout {
    id: root

    property var subEditConfig: null
    property string telemetrySavePath: ""
    property string telemetryFileExtension: "tlog"

    function saveSettings() {
        subEditConfig.filename = logField.text
    }

    RowLayout {
        Label {
            text: qsTr("Log File")
        }

        TextField {
            id: logField
            objectName: "logField"
            Layout.fillWidth: true
            text: root.subEditConfig ? root.subEditConfig.filename : ""
        }

        Button {
            objectName: "browseButton"
            text: qsTr("Browse")
            onClicked: fileDialogComponent.createObject(root).open()
        }
    }

    Component {
        id: fileDialogComponent

        FileDialog {
            title: qsTr("Select Telemetery Log")
            nameFilters: [ qsTr("Telemetry Logs (*.%1)").arg(root.telemetryFileExtension), qsTr("All Files (*)") ]
            currentFolder: root.telemetrySavePath ? "file://" + root.telemetrySavePath : ""
            onAccepted: {
                logField.text = decodeURIComponent(selectedFile.toString().replace(/^file:\/\//, ""))
                destroy()
            }
            onRejected: destroy()
        }
    }
}
