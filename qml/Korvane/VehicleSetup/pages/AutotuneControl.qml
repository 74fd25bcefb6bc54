import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools
import Korvane.VehicleSetup

// The autopilot's in-flight tuning: "Start AutoTune" (only while the vehicle flies, is not landing
// and no run is going on) asks first, then starts the run; the status line and the progress bar
// follow what the vehicle reports.
Rectangle {
    id: root

    readonly property var _vehicle: Korvane.multiVehicleManager.activeVehicle
    readonly property var _autotune: _vehicle ? _vehicle.autotune : null
    readonly property bool _inProgress: _autotune ? _autotune.autotuneInProgress : false
    readonly property bool canStart: _autotune !== null && _vehicle.flying && !_vehicle.landing && !_inProgress

    implicitHeight: _column.implicitHeight + ScreenTools.defaultFontPixelHeight
    color: _palette.windowShade
    border.color: _palette.groupBorder
    radius: ScreenTools.defaultFontPixelWidth / 2

    KVXPalette {
        id: _palette
    }

    ColumnLayout {
        id: _column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: ScreenTools.defaultFontPixelHeight / 2
        spacing: ScreenTools.defaultFontPixelHeight / 2

        KVXLabel {
            text: qsTr("AutoTune")
            font.bold: true
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: ScreenTools.defaultFontPixelWidth * 2

            KVXButton {
                objectName: "autotuneStart"
                text: qsTr("Start AutoTune")
                primary: true
                enabled: root.canStart
                onClicked: _confirm.open()
            }
            KVXLabel {
                objectName: "autotuneStatus"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: root._autotune ? root._autotune.autotuneStatus : ""
            }
        }

        ProgressBar {
            id: _progress
            objectName: "autotuneProgress"
            Layout.fillWidth: true
            from: 0
            to: 1
            value: root._autotune ? Math.min(root._autotune.autotuneProgress, 1) : 0

            // A bordered track and a fill in the theme's green: the style's own fill barely showed
            // against its track.
            background: Rectangle {
                objectName: "autotuneProgressTrack"
                implicitWidth: ScreenTools.defaultFontPixelWidth * 20
                implicitHeight: ScreenTools.defaultFontPixelHeight * 0.6
                radius: height / 2
                color: _progressPalette.windowShade
                border.color: _progressPalette.groupBorder
            }
            contentItem: Item {
                implicitHeight: ScreenTools.defaultFontPixelHeight * 0.6

                Rectangle {
                    objectName: "autotuneProgressFill"
                    width: _progress.visualPosition * parent.width
                    height: parent.height
                    radius: height / 2
                    color: _progressPalette.colorGreen
                }
            }

            KVXPalette {
                id: _progressPalette
            }
        }

        KVXLabel {
            Layout.fillWidth: true
            visible: !root.canStart && !root._inProgress
            wrapMode: Text.WordWrap
            font.pointSize: ScreenTools.smallFontPointSize
            opacity: 0.7
            text: qsTr("AutoTune can be started while the vehicle is flying.")
        }
    }

    SetupConfirmDialog {
        id: _confirm
        objectName: "autotuneConfirm"
        title: qsTr("Start AutoTune")
        text: qsTr("The vehicle will fly tuning manoeuvres on each axis in turn. Keep it in a clear area, at a safe "
                   + "height, and be ready to take over. Land and disarm when it is done to keep the new gains.\n\n"
                   + "Start AutoTune now?")
        onAccepted: {
            if (root._autotune) {
                root._autotune.autotuneRequest()
            }
        }
    }
}
