import QtQuick
import QtQuick.Layouts
import QtQuick.Window

import Korvane
import Korvane.Controls
import Korvane.Palette

// The vehicle's Remote ID transmitter, shown once it has reported its arm status: green while
// everything it needs is good, orange while the transmitter works but the ground station's part
// (its position, the basic or the operator ID) is missing, red while the transmitter is silent,
// refuses to arm or an emergency is declared. The drop-down holds the flags and the emergency
// button.
IndicatorButton {
    id: root

    readonly property var _vehicle: Korvane.multiVehicleManager.activeVehicle
    readonly property var _manager: _vehicle ? _vehicle.remoteIDManager : null
    readonly property var _settings: Korvane.settingsManager.remoteIDSettings
    readonly property bool _operatorIDRequired: _settings.region.rawValue === 1 || _settings.sendOperatorID.rawValue === true
    // "red", "orange" or "green", as coloured.
    readonly property string status: {
        if (!_manager) {
            return "red"
        }
        if (!_manager.commsGood || !_manager.armStatusGood || _manager.emergencyDeclared) {
            return "red"
        }
        if (!_manager.gcsGPSGood || !_manager.basicIDGood || (_operatorIDRequired && !_manager.operatorIDGood)) {
            return "orange"
        }
        return "green"
    }

    objectName: "remoteIDIndicator"
    // Read by the tool bar, which leaves the indicator out while it is false.
    readonly property bool showIndicator: _manager !== null && _manager.available
    visible: showIndicator
    iconSource: "qrc:/qmlimages/RidIcon.svg"
    iconColor: status === "green" ? _palette.colorGreen : (status === "orange" ? _palette.colorOrange : _palette.colorRed)
    onClicked: _popup.show()

    KVXPalette {
        id: _palette
    }

    ToolIndicatorPopup {
        id: _popup
        objectName: "remoteIDPopup"
        indicator: root
        title: qsTr("Remote ID")

        RemoteIDIndicatorPage {
            manager: root._manager
            operatorIDRequired: root._operatorIDRequired
        }

        // Application Settings opened from here starts on the Remote ID page (the name as the
        // settings view translates it).
        KVXButton {
            objectName: "remoteIDSettingsButton"
            Layout.fillWidth: true
            text: qsTr("Remote ID Settings")
            onClicked: {
                _popup.close()
                root.Window.window.showSettingsTool(qsTranslate("AppSettings", "Remote ID"))
            }
        }
    }
}
