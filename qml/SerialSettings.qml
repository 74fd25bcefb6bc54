import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane.Controls

// The serial part of the link editor. Every choice is applied to the configuration at once.
// The link settings page sets subEditConfig (the configuration being edited) and linkManager.
ColumnLayout {
    id: root
    spacing: 6

    property var subEditConfig: null
    property var linkManager: null

    readonly property var _ports: linkManager ? linkManager.serialPorts : []
    readonly property var _portStrings: linkManager ? linkManager.serialPortStrings : []

    // Every choice is applied at once: nothing is left to save.
    function saveSettings() {
    }

    // The listed ports, plus the configured port when it is not among them.
    property var _portEntries: []

    function _buildPortEntries() {
        var entries = []
        for (var i = 0; i < _portStrings.length; i++) {
            entries.push(_portStrings[i])
        }
        if (!subEditConfig) {
            _portEntries = entries
            return
        }
        if (subEditConfig.portDisplayName === "" && _ports.length > 0) {
            subEditConfig.portName = _ports[0]
        }
        var index = entries.indexOf(subEditConfig.portDisplayName)
        if (index < 0 && subEditConfig.portName !== "") {
            entries.push(subEditConfig.portName)
            index = entries.length - 1
        }
        _portEntries = entries
        portCombo.currentIndex = Math.max(index, 0)
    }

    Component.onCompleted: {
        _buildPortEntries()
        var baudIndex = baudCombo.model.indexOf(subEditConfig ? subEditConfig.baud.toString() : "")
        if (baudIndex < 0) {
            console.warn("Baud rate name not in combo box", subEditConfig ? subEditConfig.baud : "")
        }
        baudCombo.currentIndex = baudIndex
        var parityIndex = [0, 2, 3].indexOf(subEditConfig ? subEditConfig.parity : 0)
        if (parityIndex < 0) {
            console.warn("Unknown parity", subEditConfig ? subEditConfig.parity : "")
        }
        parityCombo.currentIndex = parityIndex
    }

    RowLayout {
        KVXLabel { text: qsTr("Serial Port") }
        KVXComboBox {
            id: portCombo
            objectName: "portCombo"
            Layout.fillWidth: true
            enabled: root._ports.length > 0
            model: root._portEntries.length > 0 ? root._portEntries : [qsTr("None Available")]
            onActivated: function(index) {
                if (index < root._ports.length) {
                    subEditConfig.portName = root._ports[index]
                } else {
                    subEditConfig.portName = root._portEntries[index]
                }
            }
        }
    }

    RowLayout {
        KVXLabel { text: qsTr("Baud Rate") }
        KVXComboBox {
            id: baudCombo
            objectName: "baudCombo"
            Layout.fillWidth: true
            model: root.linkManager ? root.linkManager.serialBaudRates : []
            onActivated: function(index) { subEditConfig.baud = parseInt(model[index]) }
        }
    }

    KVXCheckBox {
        id: advancedSettings
        objectName: "advancedSettings"
        text: qsTr("Advanced Settings")
        checked: false
    }

    ColumnLayout {
        visible: advancedSettings.checked

        KVXCheckBox {
            objectName: "flowControl"
            text: qsTr("Enable Flow Control")
            checked: subEditConfig ? subEditConfig.flowControl !== 0 : false
            onClicked: subEditConfig.flowControl = checked ? 1 : 0
        }

        RowLayout {
            KVXLabel { text: qsTr("Parity") }
            KVXComboBox {
                id: parityCombo
                objectName: "parityCombo"
                model: [qsTr("None"), qsTr("Even"), qsTr("Odd")]
                onActivated: function(index) { subEditConfig.parity = [0, 2, 3][index] }
            }
        }

        RowLayout {
            KVXLabel { text: qsTr("Data Bits") }
            KVXComboBox {
                objectName: "dataBitsCombo"
                model: ["5", "6", "7", "8"]
                currentIndex: subEditConfig ? Math.max(0, subEditConfig.dataBits - 5) : 3
                onActivated: function(index) { subEditConfig.dataBits = index + 5 }
            }
        }

        RowLayout {
            KVXLabel { text: qsTr("Stop Bits") }
            KVXComboBox {
                objectName: "stopBitsCombo"
                model: ["1", "2"]
                currentIndex: subEditConfig && subEditConfig.stopBits === 2 ? 1 : 0
                onActivated: function(index) { subEditConfig.stopBits = index + 1 }
            }
        }
    }
}
