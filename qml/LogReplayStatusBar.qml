import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts

import Korvane 1.0
import Korvane.Controls
import Korvane.Palette

// The log replay bar of the main window's footer: play and pause, speed, playhead and total time,
// the position slider, loading a telemetry log and closing the bar. The window hands it what it
// needs of the rest of the system, so the bar reaches nothing by itself.
Rectangle {
    id: root
    color: _palette.window
    visible: showSetting ? showSetting.rawValue : false
    height: visible ? layout.implicitHeight + 8 : 0

    // The link manager (startLogReplay), the active vehicle or null, the fly-view setting
    // showLogReplayStatusBar, the telemetry save folder and the telemetry file extension.
    property var linkManager: null
    property var activeVehicle: null
    property var showSetting: null
    property string telemetrySavePath: ""
    property string telemetryFileExtension: "tlog"
    readonly property alias controller: replayController

    readonly property var _speeds: [
        { text: "0.1", value: 0.1 }, { text: "0.25", value: 0.25 }, { text: "0.5", value: 0.5 },
        { text: "1x", value: 1 }, { text: "2x", value: 2 }, { text: "5x", value: 5 }, { text: "10x", value: 10 } ]

    KVXPalette {
        id: _palette
    }

    LogReplayLinkController {
        id: replayController
    }

    function loadTelemetryLog() {
        if (activeVehicle) {
            var message = messageDialogComponent.createObject(root)
            message.open()
            return
        }
        var dialog = fileDialogComponent.createObject(root)
        dialog.open()
    }

    // The file dialog's URL, as the platform names the file (a Windows drive has no leading slash).
    function replayChosenFile(url) {
        if (linkManager) {
            startReplay(linkManager.logFileFromUrl(url))
        }
    }

    function startReplay(file) {
        if (linkManager) {
            replayController.link = linkManager.startLogReplay(file)
        }
    }

    function close() {
        if (activeVehicle) {
            activeVehicle.closeVehicle()
        }
        if (showSetting) {
            showSetting.rawValue = false
        }
    }

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.margins: 4

        KVXButton {
            objectName: "playButton"
            text: replayController.isPlaying ? qsTr("Pause") : qsTr("Play")
            enabled: replayController.link !== null
            onClicked: replayController.isPlaying = !replayController.isPlaying
        }

        KVXComboBox {
            objectName: "speedChoice"
            model: root._speeds
            textRole: "text"
            currentIndex: 3
            onActivated: (index) => replayController.playbackSpeed = root._speeds[index].value
        }

        KVXLabel {
            text: replayController.playheadTime
        }

        KVXSlider {
            id: positionSlider
            objectName: "positionSlider"
            Layout.fillWidth: true
            from: 0
            to: 100
            enabled: replayController.link !== null
            // Follows the link's reports; only the operator's moves go back to it.
            Connections {
                target: replayController
                function onPercentCompleteChanged(percentComplete) { positionSlider.value = percentComplete }
            }
            onMoved: replayController.percentComplete = value
        }

        KVXLabel {
            text: replayController.totalTime
        }

        KVXButton {
            objectName: "loadButton"
            text: qsTr("Load Telemetry Log")
            visible: replayController.link === null
            onClicked: root.loadTelemetryLog()
        }

        KVXButton {
            objectName: "closeButton"
            text: qsTr("Close")
            onClicked: root.close()
        }
    }

    Component {
        id: messageDialogComponent

        MessageDialog {
            objectName: "logReplayMessage"
            title: qsTr("Log Replay")
            text: qsTr("You must close all connections prior to replaying a log.")
            buttons: MessageDialog.Ok
            onAccepted: destroy()
            onRejected: destroy()
        }
    }

    Component {
        id: fileDialogComponent

        FileDialog {
            objectName: "logReplayFileDialog"
            title: qsTr("Select Telemetery Log")
            nameFilters: [ qsTr("Telemetry Logs (*.%1)").arg(root.telemetryFileExtension), qsTr("All Files (*)") ]
            currentFolder: root.linkManager ? root.linkManager.folderUrl(root.telemetrySavePath) : ""
            onAccepted: {
                root.replayChosenFile(selectedFile)
                destroy()
            }
            onRejected: destroy()
        }
    }
}
