import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.AppSettings
import Korvane.Controls
import Korvane.FactControls
import Korvane.ScreenTools

SettingsPage {
    readonly property var _adsbSettings: Korvane.settingsManager.adsbVehicleManagerSettings

    SettingsGroupLayout {
        Layout.fillWidth: true
        heading: qsTr("ADSB Server")
        headingDescription: qsTr("Aircraft traffic from an SBS server")
        visible: _adsbSettings.visible

        FactCheckBoxSlider {
            id: _connectEnabled
            Layout.fillWidth: true
            text: fact.shortDescription
            fact: _adsbSettings.adsbServerConnectEnabled
            visible: fact.visible
        }

        LabelledFactTextField {
            Layout.fillWidth: true
            label: fact.shortDescription
            fact: _adsbSettings.adsbServerHostAddress
            visible: fact.visible
            enabled: _connectEnabled.checked
        }

        LabelledFactTextField {
            Layout.fillWidth: true
            label: fact.shortDescription
            fact: _adsbSettings.adsbServerPort
            visible: fact.visible
            enabled: _connectEnabled.checked
        }
    }
}
