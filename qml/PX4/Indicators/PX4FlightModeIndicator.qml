import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.FactSystem
import Korvane.ScreenTools

// PX4's flight-mode indicator: the common one, with the return altitude, landing descent rate and
// geofence settings below the modes once the vehicle's parameters are there.
FlightModeIndicator {
    id: root

    readonly property bool _parametersReady: _vehicle && _vehicle.parameterManager
                                             && _vehicle.parameterManager.parametersReady

    expandedPage: _parametersReady ? _expandedPage : null

    Component {
        id: _expandedPage

        ColumnLayout {
            objectName: "px4FlightModeSettings"
            spacing: ScreenTools.defaultFontPixelHeight / 4

            readonly property var _flyViewSettings: Korvane.settingsManager.flyViewSettings
            readonly property var _units: Korvane.unitsConversion

            FactPanelController {
                id: _controller
            }

            IndicatorFactSlider {
                objectName: "rtlAltitude"
                Layout.fillWidth: true
                visible: fact !== null
                label: qsTr("RTL Altitude")
                fact: _controller.parameterExists(-1, "RTL_RETURN_ALT") ? _controller.getParameterFact(-1, "RTL_RETURN_ALT") : null
                defaultUpperEnd: _units.metersToAppSettingsVerticalDistanceUnits(121.92)
                tickStep: 10
            }

            IndicatorFactSlider {
                objectName: "landDescentRate"
                Layout.fillWidth: true
                visible: fact !== null && !root._vehicle.fixedWing
                label: qsTr("Land Descent Rate")
                fact: _controller.parameterExists(-1, "MPC_LAND_SPEED") ? _controller.getParameterFact(-1, "MPC_LAND_SPEED") : null
                defaultUpperEnd: _units.metersSecondToAppSettingsSpeedUnits(4)
                tickStep: 0.5
            }

            KVXLabel {
                text: qsTr("GeoFence")
                font.bold: true
            }

            IndicatorFactCombo {
                objectName: "geofenceAction"
                Layout.fillWidth: true
                visible: fact !== null
                label: qsTr("Breach Action")
                fact: _controller.parameterExists(-1, "GF_ACTION") ? _controller.getParameterFact(-1, "GF_ACTION") : null
            }

            IndicatorFactCheckSlider {
                objectName: "geofenceMaxDistance"
                Layout.fillWidth: true
                visible: fact !== null
                label: qsTr("Max Distance")
                fact: _controller.parameterExists(-1, "GF_MAX_HOR_DIST") ? _controller.getParameterFact(-1, "GF_MAX_HOR_DIST") : null
                defaultUpperEnd: _flyViewSettings.maxGoToLocationDistance.value
                tickStep: 500
            }

            IndicatorFactCheckSlider {
                objectName: "geofenceMaxAltitude"
                Layout.fillWidth: true
                visible: fact !== null
                label: qsTr("Max Altitude")
                fact: _controller.parameterExists(-1, "GF_MAX_VER_DIST") ? _controller.getParameterFact(-1, "GF_MAX_VER_DIST") : null
                defaultUpperEnd: _flyViewSettings.guidedMaximumAltitude.value
                tickStep: 10
            }
        }
    }
}
