import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.FactControls
import Korvane.FactSystem
import Korvane.ScreenTools

// ArduPilot's flight-mode indicator: the common one; for a multirotor its drop-down also sets the
// return altitude once the parameters are there.
FlightModeIndicator {
    id: root

    readonly property var _apmVehicle: Korvane.multiVehicleManager.activeVehicle
    readonly property bool _parametersReady: _apmVehicle !== null && _apmVehicle.parameterManager.parametersReady

    expandedPage: _parametersReady && _apmVehicle.multiRotor ? _rtlPage : null

    Component {
        id: _rtlPage

        SettingsGroupLayout {
            id: _group
            objectName: "returnToLaunch"
            heading: qsTr("Return to Launch")

            FactPanelController {
                id: _controller
            }

            readonly property var _rtlAlt: _controller.getParameterFact(-1, "RTL_ALT", false)
            readonly property int _specifiedAltitude: 1500 // cm

            GridLayout {
                visible: _group._rtlAlt !== null
                columns: 2
                columnSpacing: ScreenTools.defaultFontPixelWidth

                KVXLabel { text: qsTr("Return At") }
                KVXComboBox {
                    objectName: "returnAt"
                    sizeToContents: true
                    model: [ qsTr("Current alttiude"), qsTr("Specified altitude") ]
                    currentIndex: _group._rtlAlt && Number(_group._rtlAlt.rawValue) !== 0 ? 1 : 0
                    onActivated: (index) => _group._rtlAlt.rawValue = index === 0 ? 0 : _group._specifiedAltitude
                }
                KVXLabel { text: qsTr("Altitude") }
                FactTextField {
                    objectName: "rtlAltitude"
                    fact: _group._rtlAlt
                    enabled: _group._rtlAlt !== null && Number(_group._rtlAlt.rawValue) !== 0
                }
            }
        }
    }
}
