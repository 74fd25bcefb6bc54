import QtQuick
import QtQuick.Layouts

import Korvane.Controls
import Korvane.FactSystem
import Korvane.ScreenTools

// PX4's page of the main status drop-down: the common health and sensor overview, then the
// ground-control data link failsafe once the vehicle's parameters are there.
ColumnLayout {
    id: root

    property var vehicle: null

    readonly property bool _parametersReady: vehicle && vehicle.parameterManager
                                             && vehicle.parameterManager.parametersReady

    spacing: ScreenTools.defaultFontPixelHeight / 2

    MainStatusIndicatorContentItem {
        Layout.fillWidth: true
        vehicle: root.vehicle
    }

    Loader {
        Layout.fillWidth: true
        active: root._parametersReady
        visible: active
        sourceComponent: ColumnLayout {
            objectName: "px4DataLinkSettings"
            spacing: ScreenTools.defaultFontPixelHeight / 4

            FactPanelController {
                id: _controller
            }

            function _fact(name) {
                return _controller.parameterExists(-1, name) ? _controller.getParameterFact(-1, name) : null
            }

            KVXLabel {
                text: qsTr("Ground Control Data Link Failsafe")
                font.bold: true
            }

            IndicatorFactCombo {
                objectName: "dataLinkLossAction"
                Layout.fillWidth: true
                visible: fact !== null
                label: qsTr("Action")
                fact: parent._fact("NAV_DLL_ACT")
            }

            IndicatorFactSlider {
                objectName: "lossTimeout"
                Layout.fillWidth: true
                visible: fact !== null
                label: qsTr("Loss Timeout")
                fact: parent._fact("COM_DL_LOSS_T")
                tickStep: 5
            }
        }
    }
}
