import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.AppSettings
import Korvane.Controls
import Korvane.FactControls
import Korvane.Palette
import Korvane.ScreenTools

// Remote ID (Open Drone ID): the transmitter's status from the vehicle's Remote ID manager and what
// the ground station declares for it (the "RemoteID" settings).
SettingsPage {
    id: root

    readonly property var _settings: Korvane.settingsManager.remoteIDSettings
    readonly property var _autoConnect: Korvane.settingsManager.autoConnectSettings
    readonly property var _activeVehicle: Korvane.multiVehicleManager.activeVehicle
    readonly property var _vehicle: _activeVehicle ? _activeVehicle : Korvane.multiVehicleManager.offlineEditingVehicle
    readonly property var _manager: _vehicle ? _vehicle.remoteIDManager : null
    readonly property bool _euRegion: _settings.region.rawValue === 1
    readonly property bool _operatorIDRequired: _euRegion || _settings.sendOperatorID.rawValue
    readonly property real _fieldWidth: ScreenTools.defaultFontPixelWidth * 30

    KVXPalette {
        id: _palette
    }

    // One status flag: green when good, red when not, grey without a manager.
    component StatusFlag: Rectangle {
        property string label
        property bool good: false
        height: _flagLabel.implicitHeight * 2
        width: _flagLabel.implicitWidth + ScreenTools.defaultFontPixelWidth * 3
        radius: ScreenTools.defaultFontPixelHeight / 3
        color: !_manager ? _palette.colorGrey : (good ? _palette.colorGreen : _palette.colorRed)

        KVXLabel {
            id: _flagLabel
            anchors.centerIn: parent
            text: parent.label
            color: "white"
            font.bold: true
        }
    }

    SettingsGroupLayout {
        Layout.fillWidth: true
        heading: qsTr("Status")
        visible: _activeVehicle !== null

        Flow {
            Layout.fillWidth: true
            spacing: ScreenTools.defaultFontPixelWidth

            StatusFlag {
                label: qsTr("ARM STATUS")
                good: _manager && _manager.armStatusGood
                visible: _manager && _manager.commsGood
            }
            StatusFlag {
                label: _manager && _manager.commsGood ? qsTr("RID COMMS") : qsTr("NOT CONNECTED")
                good: _manager && _manager.commsGood
            }
            StatusFlag {
                label: qsTr("GCS GPS")
                good: _manager && _manager.gcsGPSGood
                visible: _manager && _manager.commsGood
            }
            StatusFlag {
                label: qsTr("BASIC ID")
                good: _manager && _manager.basicIDGood
                visible: _manager && _manager.commsGood
            }
            StatusFlag {
                label: qsTr("OPERATOR ID")
                good: _manager && _manager.operatorIDGood
                visible: _manager && _manager.commsGood && root._operatorIDRequired
            }
        }
    }

    SettingsGroupLayout {
        Layout.fillWidth: true
        heading: qsTr("Region")

        LabelledFactComboBox {
            Layout.fillWidth: true
            label: _settings.region.shortDescription
            fact: _settings.region
            indexModel: false
            comboBoxPreferredWidth: root._fieldWidth
        }

        // EU rules require the operator ID; the FAA's forbid a fixed location.
        Connections {
            target: _settings.region
            function onRawValueChanged(value) {
                if (value === 1) {
                    _settings.sendOperatorID.rawValue = true
                } else {
                    _settings.locationType.rawValue = 1
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            objectName: "ridSettingsArmError"
            // The transmitter keeps its last error after a good status: shown only while it is not good.
            visible: !_manager || (!_manager.armStatusGood && _manager.armStatusError !== "")
            spacing: ScreenTools.defaultFontPixelWidth * 2

            KVXLabel {
                text: qsTr("Arm Status Error")
            }
            KVXLabel {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignRight
                color: _palette.warningText
                text: _manager ? _manager.armStatusError : qsTr("Vehicle Not Connected")
            }
        }
    }

    SettingsGroupLayout {
        Layout.fillWidth: true
        heading: qsTr("Basic ID")
        headingDescription: qsTr("If Basic ID is already set on the RID device, this will be registered as Basic ID 2")

        FactCheckBoxSlider {
            id: _sendBasicID
            Layout.fillWidth: true
            text: qsTr("Broadcast")
            fact: _settings.sendBasicID
        }
        LabelledFactComboBox {
            Layout.fillWidth: true
            label: _settings.basicIDType.shortDescription
            fact: _settings.basicIDType
            indexModel: false
            comboBoxPreferredWidth: root._fieldWidth
            enabled: _sendBasicID.checked
        }
        LabelledFactComboBox {
            Layout.fillWidth: true
            label: _settings.basicIDUaType.shortDescription
            fact: _settings.basicIDUaType
            indexModel: false
            comboBoxPreferredWidth: root._fieldWidth
            enabled: _sendBasicID.checked
        }
        LabelledFactTextField {
            Layout.fillWidth: true
            fact: _settings.basicID
            textFieldPreferredWidth: root._fieldWidth
            textField.maximumLength: 20
            enabled: _sendBasicID.checked
        }
    }

    SettingsGroupLayout {
        Layout.fillWidth: true
        heading: qsTr("Operator ID")

        FactCheckBoxSlider {
            Layout.fillWidth: true
            text: qsTr("Broadcast") + (root._euRegion ? qsTr(" (EU Required)") : "")
            fact: _settings.sendOperatorID
            enabled: !root._euRegion
        }
        LabelledFactComboBox {
            Layout.fillWidth: true
            label: _settings.operatorIDType.shortDescription
            fact: _settings.operatorIDType
            indexModel: false
            comboBoxPreferredWidth: root._fieldWidth
            visible: _settings.operatorIDType.enumStrings.length > 1
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: ScreenTools.defaultFontPixelWidth * 2

            KVXLabel {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: qsTr("Operator ID") + " (" + _settings.operatorIDType.enumStringValue + ")"
            }
            ColumnLayout {
                spacing: 0

                KVXTextField {
                    id: _operatorIDField
                    Layout.preferredWidth: root._fieldWidth
                    maximumLength: 20
                    text: _settings.operatorID.rawValue
                    // The check runs on the text before it is stored, so it sees what changed.
                    onTextEdited: {
                        if (_manager) {
                            _manager.checkOperatorID(text)
                        }
                        _settings.operatorID.rawValue = text
                    }
                    onEditingFinished: {
                        if (_manager) {
                            _manager.setOperatorID()
                        }
                    }
                }
                KVXLabel {
                    visible: root._operatorIDRequired && _activeVehicle && _manager && !_manager.operatorIDGood
                    text: qsTr("Invalid Operator ID")
                    color: _palette.warningText
                }
            }
        }
    }

    SettingsGroupLayout {
        Layout.fillWidth: true
        heading: qsTr("Self ID")
        headingDescription: qsTr("If an emergency is declared, Emergency Text will be broadcast even if Broadcast setting is not enabled.")

        FactCheckBoxSlider {
            id: _sendSelfID
            Layout.fillWidth: true
            text: qsTr("Broadcast")
            fact: _settings.sendSelfID
        }
        LabelledFactComboBox {
            Layout.fillWidth: true
            label: qsTr("Broadcast Message")
            fact: _settings.selfIDType
            indexModel: false
            comboBoxPreferredWidth: root._fieldWidth
        }
        LabelledFactTextField {
            Layout.fillWidth: true
            fact: _settings.selfIDFree
            textFieldPreferredWidth: root._fieldWidth
            textField.maximumLength: 23
            enabled: _sendSelfID.checked
        }
        LabelledFactTextField {
            Layout.fillWidth: true
            fact: _settings.selfIDExtended
            textFieldPreferredWidth: root._fieldWidth
            textField.maximumLength: 23
            enabled: _sendSelfID.checked
        }
        LabelledFactTextField {
            Layout.fillWidth: true
            fact: _settings.selfIDEmergency
            textFieldPreferredWidth: root._fieldWidth
            textField.maximumLength: 23
        }
    }

    SettingsGroupLayout {
        id: _locationGroup
        Layout.fillWidth: true
        heading: qsTr("GroundStation Location")

        readonly property bool _fixed: _settings.locationType.rawValue === 2

        LabelledFactComboBox {
            Layout.fillWidth: true
            label: _settings.locationType.shortDescription
            fact: _settings.locationType
            indexModel: false
            comboBoxPreferredWidth: root._fieldWidth
        }
        LabelledFactTextField {
            objectName: "latitudeFixedField"
            Layout.fillWidth: true
            fact: _settings.latitudeFixed
            textFieldPreferredWidth: root._fieldWidth
            enabled: _locationGroup._fixed
        }
        LabelledFactTextField {
            Layout.fillWidth: true
            fact: _settings.longitudeFixed
            textFieldPreferredWidth: root._fieldWidth
            enabled: _locationGroup._fixed
        }
        LabelledFactTextField {
            Layout.fillWidth: true
            fact: _settings.altitudeFixed
            textFieldPreferredWidth: root._fieldWidth
            enabled: _locationGroup._fixed
        }

        // An external NMEA receiver for the live location.
        ColumnLayout {
            Layout.fillWidth: true
            visible: !ScreenTools.isMobile && _autoConnect.autoConnectNmeaPort.visible
                     && _settings.locationType.rawValue !== 0
            spacing: ScreenTools.defaultFontPixelHeight / 2

            readonly property var _serialPorts: Korvane.linkManager ? Korvane.linkManager.serialPorts : []
            readonly property string _port: _autoConnect.autoConnectNmeaPort.rawValue
            readonly property bool _serial: _port !== "Disabled" && _port !== "UDP Port" && _port !== ""
            // Shown translated, stored untranslated. A stored port that is unplugged keeps its entry:
            // the link manager still opens it when it comes back, so it must not read "Disabled".
            readonly property bool _portAbsent: _serial && _serialPorts.indexOf(_port) < 0
            readonly property var _portValues: ["Disabled", "UDP Port"].concat(_serialPorts)
                                                   .concat(_portAbsent ? [_port] : [])
            readonly property var _portChoices: [qsTr("Disabled"), qsTr("UDP Port")].concat(
                                                    _serialPorts.length > 0 || _portAbsent
                                                    ? _serialPorts : [qsTr("Serial <none available>")])
                                                    .concat(_portAbsent ? [qsTr("%1 (not present)").arg(_port)] : [])

            RowLayout {
                Layout.fillWidth: true
                spacing: ScreenTools.defaultFontPixelWidth * 2

                KVXLabel {
                    Layout.fillWidth: true
                    text: qsTr("NMEA External GPS Device")
                }
                KVXComboBox {
                    objectName: "ridNmeaDevice"
                    Layout.preferredWidth: root._fieldWidth
                    model: parent.parent._portChoices
                    currentIndex: Math.max(0, parent.parent._portValues.indexOf(parent.parent._port))
                    onActivated: (index) => {
                        if (index < parent.parent._portValues.length) {
                            _autoConnect.autoConnectNmeaPort.rawValue = parent.parent._portValues[index]
                        }
                    }
                }
            }
            RowLayout {
                objectName: "ridNmeaBaudrateRow"
                Layout.fillWidth: true
                visible: parent._serial
                spacing: ScreenTools.defaultFontPixelWidth * 2

                KVXLabel {
                    Layout.fillWidth: true
                    text: qsTr("NMEA GPS Baudrate")
                }
                KVXComboBox {
                    Layout.preferredWidth: root._fieldWidth
                    model: [1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600]
                    currentIndex: Math.max(0, model.indexOf(Number(_autoConnect.autoConnectNmeaBaud.rawValue)))
                    onActivated: (index) => _autoConnect.autoConnectNmeaBaud.rawValue = model[index]
                }
            }
            LabelledFactTextField {
                Layout.fillWidth: true
                visible: parent._port === "UDP Port"
                fact: _autoConnect.nmeaUdpPort
                textFieldPreferredWidth: root._fieldWidth
            }
        }
    }

    SettingsGroupLayout {
        Layout.fillWidth: true
        heading: qsTr("EU Vehicle Info")
        visible: root._euRegion

        FactCheckBoxSlider {
            id: _provideInfo
            Layout.fillWidth: true
            text: qsTr("Provide Information")
            fact: _settings.classificationType
        }
        LabelledFactComboBox {
            Layout.fillWidth: true
            label: _settings.categoryEU.shortDescription
            fact: _settings.categoryEU
            indexModel: false
            comboBoxPreferredWidth: root._fieldWidth
            enabled: _provideInfo.checked
        }
        LabelledFactComboBox {
            Layout.fillWidth: true
            label: _settings.classEU.shortDescription
            fact: _settings.classEU
            indexModel: false
            comboBoxPreferredWidth: root._fieldWidth
            enabled: _provideInfo.checked
        }
    }
}
