import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.AppSettings
import Korvane.Controls
import Korvane.FactControls
import Korvane.ScreenTools

SettingsPage {
    id: root

    readonly property var _linkManager: Korvane.linkManager
    readonly property var _autoConnect: Korvane.settingsManager.autoConnectSettings
    // The transports bring the serial port and baud rate lists.
    readonly property var _serialPorts: _linkManager.serialPorts ? _linkManager.serialPorts : []
    readonly property var _baudRates: _linkManager.serialBaudRates ? _linkManager.serialBaudRates : []

    SettingsGroupLayout {
        Layout.fillWidth: true
        heading: qsTr("Links")

        Repeater {
            model: _linkManager.linkConfigurations

            // Links the program made by itself are listed while connected, so that they can be
            // closed; only saved links are edited and deleted.
            RowLayout {
                objectName: "linkRow_" + object.name
                Layout.fillWidth: true
                visible: !object.dynamic || object.link !== null
                spacing: ScreenTools.defaultFontPixelWidth

                KVXLabel {
                    Layout.fillWidth: true
                    text: object.name
                    elide: Text.ElideRight
                }

                KVXButton {
                    objectName: "editButton"
                    text: qsTr("Edit")
                    visible: !object.dynamic
                    enabled: object.link === null
                    onClicked: _editor.editConfiguration(object)
                }

                KVXButton {
                    objectName: "deleteButton"
                    text: qsTr("Delete")
                    visible: !object.dynamic
                    onClicked: _deleteDialog.ask(object)
                }

                KVXButton {
                    objectName: "connectButton"
                    text: object.link ? qsTr("Disconnect") : qsTr("Connect")
                    onClicked: {
                        if (object.link) {
                            object.link.disconnect()
                        } else {
                            _linkManager.createConnectedLink(object)
                        }
                    }
                }
            }
        }

        KVXLabel {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            visible: _linkManager.linkConfigurations.count === 0
            text: qsTr("No saved links")
        }

        KVXButton {
            objectName: "addLinkButton"
            text: qsTr("Add New Link")
            onClicked: _editor.addConfiguration()
        }
    }

    SettingsGroupLayout {
        Layout.fillWidth: true
        heading: qsTr("AutoConnect")
        visible: _autoConnect.visible

        Repeater {
            model: [
                { text: qsTr("Pixhawk"), fact: _autoConnect.autoConnectPixhawk },
                { text: qsTr("SiK Radio"), fact: _autoConnect.autoConnectSiKRadio },
                { text: qsTr("LibrePilot"), fact: _autoConnect.autoConnectLibrePilot },
                { text: qsTr("UDP"), fact: _autoConnect.autoConnectUDP },
                { text: qsTr("Zero-Conf"), fact: _autoConnect.autoConnectZeroConf },
                { text: qsTr("RTK"), fact: _autoConnect.autoConnectRTKGPS },
            ]

            FactCheckBoxSlider {
                Layout.fillWidth: true
                text: modelData.text
                fact: modelData.fact
                visible: fact.visible
            }
        }
    }

    SettingsGroupLayout {
        id: _nmea
        Layout.fillWidth: true
        heading: qsTr("NMEA GPS")
        visible: _autoConnect.autoConnectNmeaPort.visible && _autoConnect.autoConnectNmeaBaud.visible

        // Shown translated, stored untranslated: the link manager compares the stored texts. A stored
        // port that is unplugged keeps its entry (the link manager opens it when it comes back).
        readonly property string _device: _autoConnect.autoConnectNmeaPort.rawValue
        readonly property bool _deviceAbsent: _device !== "Disabled" && _device !== "UDP Port"
                                              && root._serialPorts.indexOf(_device) < 0
        readonly property var _deviceValues: ["Disabled", "UDP Port"].concat(root._serialPorts)
                                                 .concat(_deviceAbsent ? [_device] : [])
        readonly property var _deviceNames: [qsTr("Disabled"), qsTr("UDP Port")].concat(
                                                root._serialPorts.length > 0 || _deviceAbsent
                                                ? root._serialPorts : [qsTr("Serial <none available>")])
                                                .concat(_deviceAbsent ? [qsTr("%1 (not present)").arg(_device)] : [])

        RowLayout {
            Layout.fillWidth: true

            KVXLabel {
                Layout.fillWidth: true
                text: qsTr("Device")
            }

            KVXComboBox {
                objectName: "nmeaDevice"
                sizeToContents: true
                model: _nmea._deviceNames
                Component.onCompleted: currentIndex = Math.max(0, _nmea._deviceValues.indexOf(_nmea._device))
                onActivated: function(index) {
                    if (index < _nmea._deviceValues.length) {
                        _autoConnect.autoConnectNmeaPort.rawValue = _nmea._deviceValues[index]
                    }
                }
            }
        }

        RowLayout {
            objectName: "nmeaBaudrateRow"
            Layout.fillWidth: true
            visible: _nmea._device !== "Disabled" && _nmea._device !== "UDP Port" && root._baudRates.length > 0

            KVXLabel {
                Layout.fillWidth: true
                text: qsTr("Baudrate")
            }

            KVXComboBox {
                sizeToContents: true
                model: root._baudRates
                Component.onCompleted: currentIndex = Math.max(0,
                                           root._baudRates.indexOf(_autoConnect.autoConnectNmeaBaud.valueString))
                onActivated: function(index) { _autoConnect.autoConnectNmeaBaud.value = root._baudRates[index] }
            }
        }

        LabelledFactTextField {
            Layout.fillWidth: true
            label: qsTr("NMEA stream UDP port")
            fact: _autoConnect.nmeaUdpPort
            visible: _nmea._device === "UDP Port"
        }
    }

    LinkSettingsEditor {
        id: _editor
        objectName: "linkEditor"
        linkManager: root._linkManager
        telemetrySavePath: Korvane.settingsManager.appSettings.telemetrySavePath
        telemetryFileExtension: Korvane.settingsManager.appSettings.telemetryFileExtension
    }

    KVXMessageDialog {
        id: _deleteDialog

        property var _config: null

        function ask(config) {
            _config = config
            text = qsTr("Are you sure you want to delete '%1'?").arg(config.name)
            open()
        }

        title: qsTr("Delete Link")
        destroyOnClose: false

        footer: DialogButtonBox {
            alignment: Qt.AlignRight
            background: Item { }

            KVXButton {
                objectName: "deleteConfirmButton"
                text: qsTr("Delete")
                primary: true
                onClicked: {
                    _linkManager.removeConfiguration(_deleteDialog._config)
                    _deleteDialog.close()
                }
            }
            KVXButton {
                text: qsTr("Cancel")
                onClicked: _deleteDialog.close()
            }
        }
    }
}
