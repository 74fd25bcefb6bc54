import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane.Controls

// The Bluetooth part of the link editor: the chosen device and the devices a scan finds.
// The link settings page sets subEditConfig (the configuration being edited).
ColumnLayout {
    id: root
    spacing: 6

    property var subEditConfig: null

    // A device is chosen at once: nothing is left to save.
    function saveSettings() {
    }

    GridLayout {
        columns: 2
        KVXLabel { text: qsTr("Device") }
        KVXLabel { objectName: "deviceName"; text: subEditConfig ? subEditConfig.deviceName : "" }
        KVXLabel { text: qsTr("Address") }
        KVXLabel { objectName: "address"; text: subEditConfig ? subEditConfig.address : "" }
    }

    KVXLabel { text: qsTr("Bluetooth Devices") }

    ButtonGroup { id: deviceGroup }

    Repeater {
        model: subEditConfig ? subEditConfig.nameList : []

        KVXRadioButton {
            objectName: "device_" + index
            text: modelData
            ButtonGroup.group: deviceGroup
            checked: subEditConfig && subEditConfig.deviceName === modelData
            onClicked: {
                if (modelData !== "") {
                    subEditConfig.setDevice(modelData)
                }
            }
        }
    }

    RowLayout {
        KVXButton {
            objectName: "scanButton"
            text: qsTr("Scan")
            enabled: subEditConfig ? !subEditConfig.scanning : false
            onClicked: subEditConfig.startScan()
        }
        KVXButton {
            objectName: "stopButton"
            text: qsTr("Stop")
            enabled: subEditConfig ? subEditConfig.scanning : false
            onClicked: subEditConfig.stopScan()
        }
    }
}
