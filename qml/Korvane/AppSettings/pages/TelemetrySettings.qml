import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.AppSettings
import Korvane.Controls
import Korvane.FactControls
import Korvane.ScreenTools

SettingsPage {
    id: root

    readonly property var _appSettings: Korvane.settingsManager.appSettings
    readonly property var _streamRates: Korvane.settingsManager.apmMavlinkStreamRateSettings
    readonly property var _activeVehicle: Korvane.multiVehicleManager.activeVehicle
    property bool _signingKeyChanged: false

    SettingsGroupLayout {
        Layout.fillWidth: true
        heading: qsTr("Ground Station")

        RowLayout {
            Layout.fillWidth: true
            spacing: ScreenTools.defaultFontPixelWidth * 2

            KVXLabel {
                Layout.fillWidth: true
                text: qsTr("MAVLink System ID:")
            }

            KVXTextField {
                id: _systemIdField
                objectName: "mavlinkSystemIdField"

                function _showSystemId() {
                    text = Qt.binding(function() { return Korvane.mavlinkSystemID.toString() })
                    clearValidationError()
                }

                text: Korvane.mavlinkSystemID.toString()
                numericValuesOnly: true
                validator: IntValidator { bottom: 1; top: 255 }
                // An id outside 1 ... 255 is never taken: the field says so while it is typed, and
                // shows the id in use again once it is left.
                onTextEdited: {
                    if (acceptableInput) {
                        clearValidationError()
                    } else {
                        showValidationError(qsTr("A system id from 1 to 255"), Korvane.mavlinkSystemID.toString())
                    }
                }
                onEditingFinished: {
                    Korvane.mavlinkSystemID = parseInt(text)
                    _showSystemId()
                }

                Connections {
                    target: _systemIdField
                    function onActiveFocusChanged() {
                        if (!_systemIdField.activeFocus) {
                            _systemIdField._showSystemId()
                        }
                    }
                }
            }
        }

        KVXCheckBoxSlider {
            Layout.fillWidth: true
            text: qsTr("Only connect to vehicle with same MAVLink protocol version")
            checked: Korvane.isVersionCheckEnabled
            onClicked: Korvane.isVersionCheckEnabled = checked
        }

        KVXCheckBoxSlider {
            Layout.fillWidth: true
            text: qsTr("Emit heartbeat")
            checked: Korvane.multiVehicleManager.gcsHeartBeatEnabled
            onClicked: Korvane.multiVehicleManager.gcsHeartBeatEnabled = checked
        }
    }

    SettingsGroupLayout {
        Layout.fillWidth: true
        heading: qsTr("MAVLink 2 Signing")
        headingDescription: qsTr("Signing keys should only be sent to the vehicle over secure links.")
        visible: _appSettings.mavlink2SigningKey.visible

        RowLayout {
            Layout.fillWidth: true
            spacing: ScreenTools.defaultFontPixelWidth * 2

            KVXLabel {
                Layout.fillWidth: true
                text: qsTr("Key")
            }

            FactTextField {
                fact: _appSettings.mavlink2SigningKey
                implicitWidth: ScreenTools.defaultFontPixelWidth * 30
                onUpdated: root._signingKeyChanged = true
            }

            KVXButton {
                text: qsTr("Send to Vehicle")
                enabled: _activeVehicle !== null
                onClicked: {
                    _activeVehicle.sendSetupSigning()
                    root._signingKeyChanged = false
                }
            }
        }

        KVXLabel {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            visible: root._signingKeyChanged
            text: qsTr("Signing key has changed. Don't forget to send to Vehicle(s) if needed.")
        }
    }

    SettingsGroupLayout {
        Layout.fillWidth: true
        heading: qsTr("MAVLink Forwarding")

        FactCheckBoxSlider {
            id: _forwarding
            Layout.fillWidth: true
            text: qsTr("Enable")
            fact: _appSettings.forwardMavlink
            visible: fact.visible
        }

        LabelledFactTextField {
            Layout.fillWidth: true
            label: qsTr("Host name")
            fact: _appSettings.forwardMavlinkHostName
            visible: fact.visible
            enabled: _forwarding.checked
        }
    }

    SettingsGroupLayout {
        Layout.fillWidth: true
        heading: qsTr("Logging")
        visible: !_appSettings.disableAllPersistence.rawValue

        FactCheckBoxSlider {
            id: _telemetrySave
            Layout.fillWidth: true
            text: qsTr("Save log after each flight")
            fact: _appSettings.telemetrySave
            visible: fact.visible
        }

        FactCheckBoxSlider {
            Layout.fillWidth: true
            text: qsTr("Save logs even if vehicle was not armed")
            fact: _appSettings.telemetrySaveNotArmed
            visible: fact.visible
            enabled: _telemetrySave.checked
        }

        FactCheckBoxSlider {
            Layout.fillWidth: true
            text: qsTr("Save CSV log of telemetry data")
            fact: _appSettings.saveCsvTelemetry
            visible: fact.visible
        }
    }

    SettingsGroupLayout {
        Layout.fillWidth: true
        heading: qsTr("Stream Rates (ArduPilot Only)")
        visible: Korvane.apmFirmwareSupported && _streamRates.visible
                 && (!_activeVehicle || _activeVehicle.apmFirmware)

        KVXCheckBoxSlider {
            id: _controlledByVehicle
            Layout.fillWidth: true
            text: qsTr("Controlled By vehicle")
            checked: !_appSettings.apmStartMavlinkStreams.rawValue
            onClicked: _appSettings.apmStartMavlinkStreams.rawValue = !checked
        }

        Repeater {
            model: [
                { label: qsTr("Raw Sensors"), fact: _streamRates.streamRateRawSensors },
                { label: qsTr("Extended Status"), fact: _streamRates.streamRateExtendedStatus },
                { label: qsTr("RC Channels"), fact: _streamRates.streamRateRCChannels },
                { label: qsTr("Position"), fact: _streamRates.streamRatePosition },
                { label: qsTr("Extra 1"), fact: _streamRates.streamRateExtra1 },
                { label: qsTr("Extra 2"), fact: _streamRates.streamRateExtra2 },
                { label: qsTr("Extra 3"), fact: _streamRates.streamRateExtra3 },
            ]

            LabelledFactComboBox {
                Layout.fillWidth: true
                label: modelData.label
                fact: modelData.fact
                indexModel: false
                visible: fact.visible
                enabled: !_controlledByVehicle.checked
            }
        }
    }
}
