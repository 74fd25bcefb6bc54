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
}
