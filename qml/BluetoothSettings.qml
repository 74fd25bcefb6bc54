import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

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
        Label { text: qsTr("Device") }
        Label { objectName: "deviceName"; text: subEditConfig ? subEditConfig.deviceName : "" }
        Label { text: qsTr("Address") }
        Label { objectName: "address"; text: subEditConfig ? subEditConfig.address : "" }
    }

    Label { text: qsTr("Bluetooth Devices") }

    ButtonGroup { id: deviceGroup }

    Repeater {
        model: subEditConfig ? subEditConfig.nameList : []

        RadioButton {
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
        Button {
            objectName: "scanButton"
            text: qsTr("Scan")
            enabled: subEditConfig ? !subEditConfig.scanning : false
            onClicked: subEditConfig.startScan()
        }
        Button {
            objectName: "stopButton"
            text: qsTr("Stop")
            enabled: subEditConfig ? subEditConfig.scanning : false
            onClicked: subEditConfig.stopScan()
        }
    }
}
