import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts

import Korvane
import Korvane.Controllers
import Korvane.Controls
import Korvane.FactControls
import Korvane.Palette
import Korvane.ScreenTools

// The firmware page of the vehicle setup: finds a newly plugged autopilot bootloader or SiK radio,
// asks which firmware to flash, and shows the upgrade's progress and status log. The setup view may
// hand the page its controller; on its own the page makes one.
Rectangle {
    id: root

    readonly property string pageName: qsTr("Firmware")
    readonly property string pageDescription: qsTr("Firmware Setup")

    property var controller: null
    readonly property var _settings: Korvane.settingsManager.firmwareUpgradeSettings
    readonly property var _activeVehicle: Korvane.multiVehicleManager.activeVehicle
    readonly property real _margin: ScreenTools.defaultFontPixelWidth
    // Highlighted log lines: yellow on the dark log, a dark amber on the light one (yellow would not read).
    readonly property string _criticalLogColor: _palette.globalTheme === KVXPalette.Light ? "#6e5200" : "yellow"
    readonly property string _welcomeText: qsTr("Talvenko can upgrade the firmware on Pixhawk devices and SiK Radios. All Talvenko connections to vehicles must be disconnected prior to firmware upgrade.")
    readonly property string _plugInText: qsTr("Plug in your device via USB to start the firmware upgrade.")
    readonly property string _unplugText: qsTr("All Talvenko connections to vehicles must be disconnected prior to firmware upgrade. Please unplug your Pixhawk and/or Radio from USB.")
    // The search reported no board (or the board left) since it started: a board found after that
    // was plugged in for the upgrade; one found before was already there and must be unplugged.
    property bool _boardAbsentSeen: false

    color: _palette.window

    KVXPalette {
        id: _palette
    }

    Component {
        id: _controllerComponent
        FirmwareUpgradeController { }
    }

    Component.onCompleted: {
        if (!controller) {
            controller = _controllerComponent.createObject(root)
        }
        controller.statusLog = statusTextArea
        controller.progressBar = progressBar
        controller.criticalLogColor = Qt.binding(function() { return root._criticalLogColor })
        controller.startBoardSearch()
    }

    Connections {
        target: root.controller

        function onNoBoardFound() { root._showPlugIn() }
        function onBoardGone() { root._showPlugIn() }

        function onBoardFound() {
            if (root._boardAbsentSeen) {
                statusLabel.text = qsTr("Found device") + ": " + root.controller.boardType
                return
            }
            statusLabel.text = root._unplugText
            const boards = root.controller.availableBoardsName()
            if (boards.length > 1) {
                statusLabel.text = qsTr("Multiple devices detected! Remove all detected devices to perform the firmware upgrade.")
                                   + " " + qsTr("Detected:") + " " + boards.join(", ")
            }
            if (root._activeVehicle) {
                root._activeVehicle.vehicleLinkManager.autoDisconnect = true
            }
        }

        function onShowFirmwareSelectDlg() { firmwareSelectDialog.open() }

        function onError() {
            statusTextArea.append(qsTr("If you are still having problems, make sure the board is plugged into a USB port on your computer directly, not through a hub or extension cable."))
            // The controller searches afresh.
            root._boardAbsentSeen = false
        }
    }

    function _showPlugIn() {
        _boardAbsentSeen = true
        if (!_activeVehicle) {
            statusLabel.text = _plugInText
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: root._margin * 2
        spacing: ScreenTools.defaultFontPixelHeight * 0.5

        KVXLabel {
            objectName: "pageTitle"
            text: root.pageDescription
            font.pointSize: ScreenTools.mediumFontPointSize
            font.bold: true
        }

        KVXLabel {
            objectName: "statusLabel"
            id: statusLabel
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: root._welcomeText + "\n\n" + root._plugInText
        }

        // Without network the firmware lists stay empty; a local file still goes.
        KVXLabel {
            objectName: "firmwareListsUnavailable"
            Layout.fillWidth: true
            visible: root.controller !== null && root.controller.firmwareListsFailed
            wrapMode: Text.WordWrap
            color: _palette.warningText
            text: qsTr("The firmware lists could not be fetched (is the computer offline?). A firmware file on this computer can still be flashed: plug in the board, tick \"Advanced settings\" and choose \"Custom firmware file...\".")
        }

        // A track that reads as empty until a transfer starts, and a fill that stands out from it.
        ProgressBar {
            objectName: "progressBar"
            id: progressBar
            Layout.fillWidth: true
            from: 0
            to: 1

            background: Rectangle {
                objectName: "progressTrack"
                implicitHeight: ScreenTools.defaultFontPixelHeight * 0.6
                radius: height / 2
                color: _palette.windowShade
                border.color: _palette.groupBorder
            }
            contentItem: Item {
                implicitHeight: ScreenTools.defaultFontPixelHeight * 0.6

                Rectangle {
                    objectName: "progressFill"
                    width: progressBar.visualPosition * parent.width
                    height: parent.height
                    radius: height / 2
                    color: _palette.colorGreen
                }
            }
        }

        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true

            TextArea {
                objectName: "statusLog"
                id: statusTextArea
                readOnly: true
                textFormat: TextEdit.RichText
                wrapMode: TextEdit.Wrap
                color: _palette.text
                font.family: ScreenTools.fixedFontFamily
                background: Rectangle { color: _palette.windowShade }
            }
        }
    }

    FileDialog {
        id: customFirmwareDialog
        objectName: "customFirmwareDialog"
        title: qsTr("Select Firmware File")
        nameFilters: [ qsTr("Firmware Files (*.px4 *.apj *.bin *.ihx)"), qsTr("All Files (*)") ]
        onAccepted: root.controller.flashFirmwareFile(selectedFile.toString())
        onRejected: root._cancelFlash()
    }

    function _cancelFlash() {
        statusTextArea.append("<font color=\"" + root._criticalLogColor + "\">" + qsTr("Upgrade cancelled") + "</font>")
        statusTextArea.append("------------------------------------------")
        controller.cancel()
    }

    FirmwareSelectDialog {
        id: firmwareSelectDialog
        objectName: "firmwareSelectDialog"
        anchors.centerIn: parent
        controller: root.controller
        firmwareSettings: root._settings
        onFlashCustomFile: customFirmwareDialog.open()
        onRejected: root._cancelFlash()
    }
}
