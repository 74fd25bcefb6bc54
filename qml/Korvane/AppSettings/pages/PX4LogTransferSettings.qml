import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.AppSettings
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The active vehicle's streamed PX4 logs: starting and stopping the stream, the upload service's
// form fields, and the logs on disk with selection, upload, cancel and delete.
SettingsPage {
    id: root

    readonly property var _activeVehicle: Korvane.multiVehicleManager.activeVehicle
    readonly property var _logManager: _activeVehicle ? _activeVehicle.mavlinkLogManager : null
    readonly property real _fieldWidth: ScreenTools.defaultFontPixelWidth * 36

    // The outcome of the last upload run (one or more selected logs, one after the other).
    property bool _uploadRunning: false
    property int _uploadsDone: 0
    property int _uploadsFailed: 0
    readonly property string _uploadOutcome: {
        if (_uploadRunning || _uploadsDone + _uploadsFailed === 0) {
            return ""
        }
        if (_uploadsFailed === 0) {
            return _uploadsDone === 1 ? qsTr("Log uploaded.") : qsTr("%1 logs uploaded.").arg(_uploadsDone)
        }
        if (_uploadsDone === 0 && _uploadsFailed === 1) {
            return qsTr("The upload failed. The log stays on this computer and can be uploaded again.")
        }
        return qsTr("%1 of %2 uploads failed. Those logs stay on this computer and can be uploaded again.")
            .arg(_uploadsFailed).arg(_uploadsDone + _uploadsFailed)
    }

    KVXPalette {
        id: _palette
    }

    Connections {
        target: root._logManager
        function onUploadingChanged() {
            if (root._logManager.uploading && !root._uploadRunning) {
                root._uploadsDone = 0
                root._uploadsFailed = 0
            }
            root._uploadRunning = root._logManager.uploading
        }
        function onSucceed() { root._uploadsDone++ }
        function onFailed() { root._uploadsFailed++ }
    }

    SettingsGroupLayout {
        Layout.fillWidth: true
        heading: qsTr("MAVLink Logging")
        headingDescription: qsTr("Stream the vehicle's flight log to this computer while it flies.")

        KVXLabel {
            Layout.fillWidth: true
            visible: !_logManager
            wrapMode: Text.WordWrap
            text: qsTr("Connect a PX4 vehicle to stream its logs.")
        }

        RowLayout {
            Layout.fillWidth: true
            visible: _logManager !== null
            spacing: ScreenTools.defaultFontPixelWidth * 2

            KVXLabel {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: _logManager && !_logManager.canStartLog ? qsTr("The vehicle refused to stream its log.")
                      : (_logManager && _logManager.logRunning ? qsTr("Logging") : qsTr("Manual Start/Stop:"))
            }
            KVXButton {
                text: qsTr("Start Logging")
                enabled: _logManager && !_logManager.logRunning && _logManager.canStartLog
                onClicked: _logManager.startLogging()
            }
            KVXButton {
                text: qsTr("Stop Logging")
                enabled: _logManager && _logManager.logRunning
                onClicked: _logManager.stopLogging()
            }
        }

        KVXCheckBoxSlider {
            Layout.fillWidth: true
            visible: _logManager !== null
            text: qsTr("Enable automatic logging")
            checked: _logManager ? _logManager.enableAutoStart : false
            onClicked: _logManager.enableAutoStart = checked
        }
    }

    SettingsGroupLayout {
        Layout.fillWidth: true
        heading: qsTr("PX4 Log Upload")
        visible: _logManager !== null

        Repeater {
            model: [
                { label: qsTr("Email address for Log Upload:"), property: "emailAddress" },
                { label: qsTr("Default Description:"), property: "description" },
                { label: qsTr("Default Upload URL:"), property: "uploadURL" },
                { label: qsTr("Video URL:"), property: "videoURL" },
                { label: qsTr("Additional Feedback:"), property: "feedback" },
            ]

            RowLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: ScreenTools.defaultFontPixelWidth * 2

                KVXLabel {
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: modelData.label
                }
                KVXTextField {
                    objectName: "logField_" + modelData.property
                    Layout.preferredWidth: root._fieldWidth
                    text: _logManager ? _logManager[modelData.property] : ""
                    onEditingFinished: _logManager[modelData.property] = text
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: ScreenTools.defaultFontPixelWidth * 2

            KVXLabel {
                Layout.fillWidth: true
                text: qsTr("Wind Speed:")
            }
            KVXComboBox {
                Layout.preferredWidth: root._fieldWidth
                readonly property var _values: [-1, 0, 5, 8, 10]
                model: [qsTr("Please Select"), qsTr("Calm"), qsTr("Breeze"), qsTr("Gale"), qsTr("Storm")]
                currentIndex: _logManager ? Math.max(0, _values.indexOf(_logManager.windSpeed)) : 0
                onActivated: (index) => _logManager.windSpeed = _values[index]
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: ScreenTools.defaultFontPixelWidth * 2

            KVXLabel {
                Layout.fillWidth: true
                text: qsTr("Flight Rating:")
            }
            KVXComboBox {
                objectName: "flightRatingCombo"
                Layout.preferredWidth: root._fieldWidth
                // Each text beside the key the log service files it under, so the two cannot drift apart.
                textRole: "text"
                valueRole: "value"
                model: [
                    { text: qsTr("Please Select"), value: "notset" },
                    { text: qsTr("Crashed (Pilot Error)"), value: "crash_pilot" },
                    { text: qsTr("Crashed (Software or Hardware issue)"), value: "crash_sw_hw" },
                    { text: qsTr("Unsatisfactory"), value: "unsatisfactory" },
                    { text: qsTr("Good"), value: "good" },
                    { text: qsTr("Great"), value: "great" }
                ]
                currentIndex: _logManager ? Math.max(0, indexOfValue(_logManager.rating)) : 0
                onActivated: (index) => _logManager.rating = valueAt(index)
            }
        }

        KVXCheckBoxSlider {
            Layout.fillWidth: true
            text: qsTr("Make this log publicly available")
            checked: _logManager ? _logManager.publicLog : false
            onClicked: _logManager.publicLog = checked
        }
        KVXCheckBoxSlider {
            Layout.fillWidth: true
            text: qsTr("Enable automatic log uploads")
            checked: _logManager ? _logManager.enableAutoUpload : false
            onClicked: _logManager.enableAutoUpload = checked
        }
        KVXCheckBoxSlider {
            Layout.fillWidth: true
            text: qsTr("Delete log file after uploading")
            checked: _logManager ? _logManager.deleteAfterUpload : false
            onClicked: _logManager.deleteAfterUpload = checked
        }
    }

    SettingsGroupLayout {
        Layout.fillWidth: true
        heading: qsTr("Saved Log Files")
        visible: _logManager !== null

        KVXLabel {
            Layout.fillWidth: true
            visible: _logManager && _logManager.logFiles.count === 0
            text: qsTr("No logs yet.")
        }

        Repeater {
            model: _logManager ? _logManager.logFiles : []

            RowLayout {
                required property var object
                Layout.fillWidth: true
                spacing: ScreenTools.defaultFontPixelWidth

                KVXCheckBox {
                    objectName: "logSelect_" + object.name
                    checked: object.selected
                    enabled: !object.writing && !object.uploading
                    onClicked: object.selected = checked
                }
                KVXLabel {
                    Layout.fillWidth: true
                    elide: Text.ElideMiddle
                    text: object.name
                    color: object.writing ? _palette.warningText : _palette.text
                }
                KVXLabel {
                    text: object.uploading ? qsTr("%1 %").arg(Math.round(object.progress * 100))
                          : (object.uploaded ? qsTr("Uploaded") : qsTr("%1 KB").arg(Math.ceil(object.size / 1024)))
                }
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: ScreenTools.defaultFontPixelWidth

            KVXButton {
                objectName: "uploadSelected"
                text: qsTr("Upload Selected")
                enabled: _logManager && !_logManager.uploading && !_logManager.logRunning
                         && _logManager.emailAddress !== ""
                onClicked: _logManager.uploadLog()
            }
            KVXButton {
                text: qsTr("Delete Selected")
                enabled: _logManager && !_logManager.uploading && !_logManager.logRunning
                onClicked: _logManager.deleteLog()
            }
            KVXButton {
                text: qsTr("Cancel")
                enabled: _logManager && _logManager.uploading
                onClicked: _logManager.cancelUpload()
            }
        }

        // The upload service takes a log only with an email address; said here rather than the
        // selection being dropped without a word.
        KVXLabel {
            objectName: "uploadNeedsEmail"
            Layout.fillWidth: true
            visible: _logManager !== null && _logManager.emailAddress === ""
            wrapMode: Text.WordWrap
            text: qsTr("Logs are uploaded only with an email address for log upload (above).")
        }

        KVXLabel {
            objectName: "uploadStatus"
            Layout.fillWidth: true
            visible: root._uploadOutcome !== ""
            wrapMode: Text.WordWrap
            text: root._uploadOutcome
            color: root._uploadsFailed > 0 ? _palette.warningText : _palette.text
        }
    }
}
