import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.FactControls
import Korvane.FactSystem
import Korvane.ScreenTools

// ArduPilot's battery indicator: the common one, whose drop-down also sets the low and critical
// battery failsafes once the parameters are there and a battery monitor is configured.
BatteryIndicator {
    id: root

    readonly property var _apmVehicle: Korvane.multiVehicleManager.activeVehicle
    readonly property bool _parametersReady: _apmVehicle !== null && _apmVehicle.parameterManager.parametersReady

    expandedPage: _parametersReady ? _failsafePage : null

    Component {
        id: _failsafePage

        ColumnLayout {
            id: _page
            spacing: ScreenTools.defaultFontPixelHeight / 2

            FactPanelController {
                id: _controller
            }

            function fact(name) {
                return _controller.getParameterFact(-1, name, false)
            }

            readonly property var _monitor: fact("BATT_MONITOR")
            readonly property bool _monitored: _monitor !== null && Number(_monitor.rawValue) !== 0

            Repeater {
                model: _page._monitored
                       ? [ { title: qsTr("Low Voltage Failsafe"), action: "BATT_FS_LOW_ACT", volt: "BATT_LOW_VOLT", mah: "BATT_LOW_MAH", name: "low" },
                           { title: qsTr("Critical Voltage Failsafe"), action: "BATT_FS_CRT_ACT", volt: "BATT_CRT_VOLT", mah: "BATT_CRT_MAH", name: "critical" } ]
                       : []

                SettingsGroupLayout {
                    objectName: "batteryFailsafe_" + modelData.name
                    Layout.fillWidth: true
                    heading: modelData.title

                    RowLayout {
                        Layout.fillWidth: true
                        KVXLabel { Layout.fillWidth: true; text: qsTr("Action") }
                        FactComboBox {
                            objectName: "action"
                            fact: _page.fact(modelData.action)
                            indexModel: false
                            visible: fact !== null
                        }
                    }
                    APMFailsafeSlider {
                        objectName: "voltage"
                        Layout.fillWidth: true
                        label: qsTr("Voltage")
                        fact: _page.fact(modelData.volt)
                        from: 0
                        to: 100
                        stepSize: 5
                    }
                    APMFailsafeSlider {
                        objectName: "capacity"
                        Layout.fillWidth: true
                        label: qsTr("Remaining capacity")
                        fact: _page.fact(modelData.mah)
                        from: 0
                        to: 30000
                        stepSize: 1000
                    }
                }
            }
        }
    }
}
