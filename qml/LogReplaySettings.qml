import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts

import Korvane.Controls

// The log replay part of the link editor: the file of the configuration being edited. The editor
// sets subEditConfig, linkManager and telemetrySavePath, and calls saveSettings() when it saves.
ColumnLayout {
    id: root

    property var subEditConfig: null
    // The link manager turns the dialog's URLs into paths and back.
    property var linkManager: null
    property string telemetrySavePath: ""
    property string telemetryFileExtension: "tlog"

    // The file dialog's URL, as the platform names the file (a Windows drive has no leading slash).
    function takeChosenFile(url) {
        if (linkManager) {
            logField.text = linkManager.logFileFromUrl(url)
        }
    }

    function saveSettings() {
        subEditConfig.filename = logField.text
    }

    RowLayout {
        KVXLabel {
            text: qsTr("Log File")
        }

        KVXTextField {
            id: logField
            objectName: "logField"
            Layout.fillWidth: true
            text: root.subEditConfig ? root.subEditConfig.filename : ""
        }

        KVXButton {
            objectName: "browseButton"
            text: qsTr("Browse")
            onClicked: fileDialogComponent.createObject(root).open()
        }
    }

    Component {
        id: fileDialogComponent

        FileDialog {
            objectName: "logReplaySettingsFileDialog"
            title: qsTr("Select Telemetery Log")
            nameFilters: [ qsTr("Telemetry Logs (*.%1)").arg(root.telemetryFileExtension), qsTr("All Files (*)") ]
            currentFolder: root.linkManager ? root.linkManager.folderUrl(root.telemetrySavePath) : ""
            onAccepted: {
                root.takeChosenFile(selectedFile)
                destroy()
            }
            onRejected: destroy()
        }
    }
}
