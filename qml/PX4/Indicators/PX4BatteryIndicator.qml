import QtQuick
import QtQuick.Layouts

import Korvane.Controls
import Korvane.FactSystem
import Korvane.ScreenTools

// PX4's battery indicator: the common one, with the low-battery failsafe below the batteries once
// the vehicle's parameters are there.
BatteryIndicator {
    id: root

    readonly property bool _parametersReady: _vehicle && _vehicle.parameterManager
                                             && _vehicle.parameterManager.parametersReady

    expandedPage: _parametersReady ? _expandedPage : null

    Component {
        id: _expandedPage

        ColumnLayout {
            objectName: "px4BatterySettings"
            spacing: ScreenTools.defaultFontPixelHeight / 4

            FactPanelController {
                id: _controller
            }

            function _fact(name) {
                return _controller.parameterExists(-1, name) ? _controller.getParameterFact(-1, name) : null
            }

            KVXLabel {
                text: qsTr("Low Battery Failsafe")
                font.bold: true
            }

            IndicatorFactCombo {
                objectName: "lowBatteryAction"
                Layout.fillWidth: true
                visible: fact !== null
                label: qsTr("Action")
                fact: parent._fact("COM_LOW_BAT_ACT")
            }

            IndicatorFactSlider {
                objectName: "warningLevel"
                Layout.fillWidth: true
                visible: fact !== null
                label: qsTr("Warning Level")
                fact: parent._fact("BAT_LOW_THR")
                tickStep: 5
            }

            IndicatorFactSlider {
                objectName: "criticalLevel"
                Layout.fillWidth: true
                visible: fact !== null
                label: qsTr("Critical Level")
                fact: parent._fact("BAT_CRIT_THR")
                tickStep: 5
            }

            IndicatorFactSlider {
                objectName: "emergencyLevel"
                Layout.fillWidth: true
                visible: fact !== null
                label: qsTr("Emergency Level")
                fact: parent._fact("BAT_EMERGEN_THR")
                tickStep: 5
            }
        }
    }
}
