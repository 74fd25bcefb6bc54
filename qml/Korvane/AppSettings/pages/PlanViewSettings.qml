import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.AppSettings
import Korvane.Controls
import Korvane.FactControls
import Korvane.ScreenTools

SettingsPage {
    readonly property var _planViewSettings: Korvane.settingsManager.planViewSettings
    readonly property var _appSettings: Korvane.settingsManager.appSettings

    SettingsGroupLayout {
        Layout.fillWidth: true
        heading: qsTr("Plan View")

        LabelledFactTextField {
            Layout.fillWidth: true
            label: qsTr("Default Mission Altitude")
            fact: _appSettings.defaultMissionItemAltitude
            visible: fact.visible
        }

        LabelledFactTextField {
            Layout.fillWidth: true
            label: qsTr("VTOL Transition Distance")
            fact: _planViewSettings.vtolTransitionDistance
            visible: fact.visible
        }

        FactCheckBoxSlider {
            Layout.fillWidth: true
            text: qsTr("Use MAV_CMD_CONDITION_GATE for pattern generation")
            fact: _planViewSettings.useConditionGate
            visible: fact.visible
        }

        FactCheckBoxSlider {
            Layout.fillWidth: true
            text: qsTr("Missions Do Not Require Takeoff Item")
            fact: _planViewSettings.takeoffItemNotRequired
            visible: fact.visible
        }
    }

    // What plans are made for while no vehicle is connected; the first-run prompt sends the
    // operator here to change it. A connected vehicle rewrites both with its own.
    SettingsGroupLayout {
        objectName: "offlineVehicleSettings"
        Layout.fillWidth: true
        heading: qsTr("Vehicle for planning without a connection")
        headingDescription: qsTr("Each vehicle that connects sets these to its own firmware and type, so they follow the last connected vehicle.")

        LabelledFactComboBox {
            objectName: "offlineFirmwareSetting"
            Layout.fillWidth: true
            label: qsTr("Firmware")
            fact: _appSettings.offlineEditingFirmwareClass
            indexModel: false
            visible: !Korvane.singleFirmwareSupport
        }

        LabelledFactComboBox {
            objectName: "offlineVehicleSetting"
            Layout.fillWidth: true
            label: qsTr("Vehicle")
            fact: _appSettings.offlineEditingVehicleClass
            indexModel: false
            visible: !Korvane.singleVehicleSupport
        }
    }
}
