import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The plan view's tool bar: back to the Fly view, the mission statistics, the upload button while a
// vehicle is connected, and the transfer's progress along its bottom edge.
Rectangle {
    id: root

    property var planMasterController: null

    signal exitRequested()
    signal uploadRequested()

    readonly property var _missionController: planMasterController ? planMasterController.missionController : null
    readonly property real _progress: _missionController ? _missionController.progressPct : 0
    // The mission is only the first part of a transfer: the geofence and rally points follow it.
    readonly property bool _syncing: planMasterController ? planMasterController.syncInProgress : false
    // A transfer that ended with the plan still not as the vehicle holds it has failed.
    readonly property bool _failed: _progress >= 1 && !_syncing && planMasterController !== null
                                    && planMasterController.dirty
    readonly property real _margin: ScreenTools.defaultFontPixelWidth

    // Tall enough for the four rows of "Selected Waypoint" above the transfer's progress bar.
    implicitHeight: Math.max(ScreenTools.defaultFontPixelHeight * 3.6,
                             _indicators.implicitHeight + _progressBar.height * 2 + ScreenTools.defaultFontPixelHeight / 4)
    color: _palette.toolbarBackground

    KVXPalette {
        id: _palette
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: root._margin
        anchors.rightMargin: root._margin
        spacing: root._margin * 2

        KVXButton {
            objectName: "exitPlanButton"
            text: "\u00d7  " + qsTr("Exit Plan")
            onClicked: root.exitRequested()
        }

        PlanToolBarIndicators {
            id: _indicators
            Layout.fillWidth: true
            Layout.fillHeight: true
            missionController: root._missionController
        }

        KVXButton {
            id: _uploadButton
            objectName: "uploadButton"
            visible: root.planMasterController && !root.planMasterController.offline
                     && !root.planMasterController.syncInProgress
            // Translated once: a plan's dirty flag is announced again with each edit.
            readonly property string _uploadText: qsTr("Upload")
            readonly property string _uploadRequiredText: qsTr("Upload Required")
            text: root.planMasterController && root.planMasterController.dirty ? _uploadRequiredText : _uploadText
            primary: root.planMasterController ? root.planMasterController.dirty : false
            onClicked: root.uploadRequested()

            SequentialAnimation on opacity {
                running: _uploadButton.visible && root.planMasterController && root.planMasterController.dirty
                loops: Animation.Infinite
                onRunningChanged: if (!running) _uploadButton.opacity = 1
                NumberAnimation { from: 1; to: 0.5; duration: 1000 }
                NumberAnimation { from: 0.5; to: 1; duration: 1000 }
            }
        }
    }

    // The transfer's progress; it stays full for a moment after the transfer ends.
    Rectangle {
        id: _progressBar
        objectName: "planProgressBar"
        anchors.bottom: parent.bottom
        height: 4
        width: parent.width * root._progress
        color: _palette.colorGreen
        visible: root._progress > 0 && root._progress < 1 || _hideTimer.running
    }

    Timer {
        id: _hideTimer
        interval: 3000
    }

    // Covers the tool bar while a transfer runs ("Syncing Mission"), then says it is done until
    // the operator clicks it away or the progress bar goes. A failed transfer is never "Done": the
    // overlay steps aside for the message that says what failed. Drawn in the window's own colours,
    // so it reads in the light and the dark theme alike.
    Rectangle {
        id: _syncOverlay
        objectName: "syncOverlay"
        anchors.fill: parent
        anchors.bottomMargin: _progressBar.height
        color: _palette.window
        border.color: _palette.groupBorder
        visible: (root._progress > 0 && root._progress < 1) || (_hideTimer.running && !_dismissed && !root._failed)
        property bool _dismissed: false
        readonly property bool _done: root._progress >= 1 && !root._syncing

        MouseArea {
            anchors.fill: parent
            enabled: _syncOverlay._done
            onClicked: _syncOverlay._dismissed = true
        }

        Column {
            anchors.centerIn: parent
            spacing: 0
            KVXLabel {
                objectName: "syncOverlayText"
                anchors.horizontalCenter: parent.horizontalCenter
                text: _syncOverlay._done ? qsTr("Done") : qsTr("Syncing Mission")
                color: _palette.text
                font.pointSize: ScreenTools.largeFontPointSize
                font.bold: true
            }
            KVXLabel {
                objectName: "syncOverlayHint"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: _syncOverlay._done
                text: qsTr("Click anywhere to hide")
                color: _palette.text
            }
        }
    }

    on_ProgressChanged: {
        if (_progress >= 1) {
            _hideTimer.restart()
        } else if (_progress > 0) {
            _syncOverlay._dismissed = false
        }
    }
    // "Done" is shown for its full time from the end of the last part.
    on_SyncingChanged: {
        if (!_syncing && _progress >= 1) {
            _hideTimer.restart()
        }
    }
}
