import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane.Controllers
import Korvane.Controls
import Korvane.FactControls
import Korvane.Palette
import Korvane.PX4
import Korvane.ScreenTools

// The PX4 power page: the batteries' monitoring parameters, ESC calibration and the configuration of
// actuators on the UAVCAN bus. The firmware's answers during a procedure show in the status box.
Flickable {
    id: root

    property var vehicleComponent

    property string _status: ""
    property bool _statusIsError: false

    contentHeight: _column.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    KVXPalette {
        id: _palette
    }

    PowerComponentController {
        id: controller

        onConnectBattery: root._showStatus(qsTr("ESC Calibration: connect the battery now. The calibration starts once the vehicle detects it."), false)
        onBatteryConnected: root._showStatus(qsTr("ESC Calibration: battery connected, calibrating. Wait for the tones to finish."), false)
        onDisconnectBattery: root._showStatus(qsTr("ESC Calibration failed: You must disconnect the battery prior to performing ESC Calibration. Disconnect your battery and try again."), true)
        onCalibrationFailed: (errorMessage) => root._showStatus(qsTr("Failed: %1").arg(errorMessage), true)
        onCalibrationSuccess: (warningMessages) => root._showStatus(
                                  warningMessages.length === 0 ? qsTr("Calibration complete.")
                                                               : qsTr("Calibration complete with warnings:") + "\n" + warningMessages.join("\n"), false)
        onIncorrectFirmwareRevReporting: root._showStatus(qsTr("The vehicle's firmware reports its calibration in an older form. Upgrade the firmware."), true)
    }

    function _showStatus(text, error) {
        _status = text
        _statusIsError = error
    }

    ColumnLayout {
        id: _column
        width: Math.min(root.width, ScreenTools.defaultFontPixelWidth * 100)
        spacing: ScreenTools.defaultFontPixelHeight

        Repeater {
            // One section per indexed battery, at least the first.
            model: Math.max(1, _batteryCount.indexedBatteryCount)

            ColumnLayout {
                id: _batterySection
                required property int index
                Layout.fillWidth: true
                spacing: ScreenTools.defaultFontPixelHeight / 3

                // By the section's id: a plain object has no parent item, and "parent.index" here gave
                // battery 0, whose parameters no vehicle has, so the section stayed empty.
                BatteryParams {
                    id: _battery
                    vehicle: controller.vehicle
                    batteryIndex: _batterySection.index + 1
                }

                KVXLabel {
                    text: _batteryCount.indexedBatteryCount > 1 ? qsTr("Battery %1").arg(_batterySection.index + 1) : qsTr("Battery")
                    font.bold: true
                }

                GridLayout {
                    columns: 2
                    columnSpacing: ScreenTools.defaultFontPixelWidth * 2
                    rowSpacing: ScreenTools.defaultFontPixelHeight / 4

                    KVXLabel { text: qsTr("Source"); visible: _battery.battSource !== null }
                    FactComboBox {
                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 24
                        visible: _battery.battSource !== null
                        fact: _battery.battSource
                        indexModel: false
                    }
                    KVXLabel { text: qsTr("Number of Cells (in Series)"); visible: _battery.battNumCells !== null }
                    FactTextField {
                        objectName: "batteryCells"
                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 24
                        visible: _battery.battNumCells !== null
                        fact: _battery.battNumCells
                    }
                    KVXLabel { text: qsTr("Full Voltage (per cell)"); visible: _battery.battHighVolt !== null }
                    FactTextField {
                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 24
                        visible: _battery.battHighVolt !== null
                        fact: _battery.battHighVolt
                    }
                    KVXLabel { text: qsTr("Empty Voltage (per cell)"); visible: _battery.battLowVolt !== null }
                    FactTextField {
                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 24
                        visible: _battery.battLowVolt !== null
                        fact: _battery.battLowVolt
                    }
                    KVXLabel { text: qsTr("Voltage Drop on Full Load (per cell)"); visible: _battery.battVoltLoadDrop !== null }
                    FactTextField {
                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 24
                        visible: _battery.battVoltLoadDrop !== null
                        fact: _battery.battVoltLoadDrop
                    }
                    KVXLabel { text: qsTr("Voltage Divider"); visible: _battery.battVoltageDivider !== null }
                    FactTextField {
                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 24
                        visible: _battery.battVoltageDivider !== null
                        fact: _battery.battVoltageDivider
                    }
                    KVXLabel { text: qsTr("Amps per Volt"); visible: _battery.battAmpsPerVolt !== null }
                    FactTextField {
                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 24
                        visible: _battery.battAmpsPerVolt !== null
                        fact: _battery.battAmpsPerVolt
                    }
                }
            }
        }

        BatteryParams {
            id: _batteryCount
            vehicle: controller.vehicle
            batteryIndex: 1
        }

        KVXLabel {
            text: qsTr("ESC PWM Minimum and Maximum Calibration")
            font.bold: true
        }

        KVXLabel {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            color: _palette.warningText
            text: qsTr("WARNING: Propellers must be removed from vehicle prior to performing ESC calibration.")
        }

        KVXLabel {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: qsTr("You must use USB connection for this operation.")
        }

        KVXButton {
            objectName: "escCalibrateButton"
            text: qsTr("Calibrate")
            onClicked: {
                root._showStatus(qsTr("ESC Calibration: waiting for the vehicle."), false)
                controller.calibrateEsc()
            }
        }

        KVXCheckBox {
            objectName: "busConfigureCheck"
            text: qsTr("Enable UAVCAN bus configuration of the actuators")
            onClicked: {
                if (checked) {
                    root._showStatus(qsTr("UAVCAN configuration: move each motor in turn as the vehicle asks."), false)
                    controller.startBusConfigureActuators()
                } else {
                    controller.stopBusConfigureActuators()
                }
            }
        }

        KVXLabel {
            objectName: "powerStatus"
            Layout.fillWidth: true
            visible: root._status !== ""
            wrapMode: Text.WordWrap
            color: root._statusIsError ? _palette.warningText : _palette.text
            text: root._status
        }
    }
}
