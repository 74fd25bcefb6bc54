import QtQuick
import QtQuick.Dialogs
import QtQuick.Layouts

import Korvane
import Korvane.AppSettings
import Korvane.Controllers
import Korvane.Controls
import Korvane.FactControls
import Korvane.ScreenTools

SettingsPage {
    readonly property var _flyViewSettings: Korvane.settingsManager.flyViewSettings
    readonly property var _viewer3DSettings: Korvane.settingsManager.viewer3DSettings

    SettingsGroupLayout {
        Layout.fillWidth: true
        heading: qsTr("General")

        FactCheckBoxSlider {
            Layout.fillWidth: true
            text: qsTr("Keep Map Centered On Vehicle")
            fact: _flyViewSettings.keepMapCenteredOnVehicle
            visible: fact.visible
        }

        FactCheckBoxSlider {
            Layout.fillWidth: true
            text: qsTr("Show Telemetry Log Replay Status Bar")
            fact: _flyViewSettings.showLogReplayStatusBar
            visible: fact.visible
        }

        FactCheckBoxSlider {
            Layout.fillWidth: true
            text: qsTr("Show simple camera controls (DIGICAM_CONTROL)")
            fact: _flyViewSettings.showSimpleCameraControl
            visible: fact.visible
        }

        FactCheckBoxSlider {
            Layout.fillWidth: true
            text: qsTr("Show obstacle distance overlay")
            fact: _flyViewSettings.showObstacleDistanceOverlay
            visible: fact.visible
        }

        FactCheckBoxSlider {
            Layout.fillWidth: true
            text: qsTr("Update return to home position based on device location.")
            fact: _flyViewSettings.updateHomePosition
            visible: fact.visible
        }
    }

    SettingsGroupLayout {
        Layout.fillWidth: true
        heading: qsTr("Guided Commands")
        visible: _flyViewSettings.guidedMinimumAltitude.visible || _flyViewSettings.guidedMaximumAltitude.visible
                 || _flyViewSettings.maxGoToLocationDistance.visible

        LabelledFactTextField {
            Layout.fillWidth: true
            label: qsTr("Minimum Altitude")
            fact: _flyViewSettings.guidedMinimumAltitude
            visible: fact.visible
        }

        LabelledFactTextField {
            Layout.fillWidth: true
            label: qsTr("Maximum Altitude")
            fact: _flyViewSettings.guidedMaximumAltitude
            visible: fact.visible
        }

        LabelledFactTextField {
            Layout.fillWidth: true
            label: qsTr("Go To Location Max Distance")
            fact: _flyViewSettings.maxGoToLocationDistance
            visible: fact.visible
        }
    }

    SettingsGroupLayout {
        Layout.fillWidth: true
        heading: qsTr("3D View")

        FactCheckBoxSlider {
            objectName: "viewer3DEnabled"
            Layout.fillWidth: true
            text: qsTr("Enabled")
            fact: _viewer3DSettings.enabled
            visible: fact.visible
        }

        RowLayout {
            Layout.fillWidth: true
            enabled: _viewer3DSettings.enabled.rawValue
            spacing: ScreenTools.defaultFontPixelWidth

            LabelledFactTextField {
                Layout.fillWidth: true
                label: qsTr("3D Map File")
                fact: _viewer3DSettings.osmFilePath
            }

            KVXButton {
                text: qsTr("Browse")
                onClicked: _osmFileDialog.open()
            }
        }

        LabelledFactTextField {
            Layout.fillWidth: true
            enabled: _viewer3DSettings.enabled.rawValue
            label: qsTr("Average Building Level Height")
            fact: _viewer3DSettings.buildingLevelHeight
        }

        LabelledFactTextField {
            Layout.fillWidth: true
            enabled: _viewer3DSettings.enabled.rawValue
            label: qsTr("Vehicles Altitude Bias")
            fact: _viewer3DSettings.altitudeBias
        }
    }

    KVXFileDialog {
        id: _osmFileDialog
        title: qsTr("Select an OpenStreetMap file")
        nameFilters: [qsTr("OpenStreetMap files (*.osm)"), qsTr("All files (*)")]
        onAccepted: _viewer3DSettings.osmFilePath.rawValue = _fileController.urlToLocalFile(selectedFile)
    }

    KVXFileDialogController {
        id: _fileController
    }
}
