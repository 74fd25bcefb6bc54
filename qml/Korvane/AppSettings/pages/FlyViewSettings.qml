import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.AppSettings
import Korvane.Controls
import Korvane.FactControls
import Korvane.ScreenTools

SettingsPage {
    readonly property var _flyViewSettings: Korvane.settingsManager.flyViewSettings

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
}
