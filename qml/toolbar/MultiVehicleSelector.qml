import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The active vehicle, shown while more than one is connected; the drop-down makes another active.
IndicatorButton {
    id: root

    readonly property var _manager: Korvane.multiVehicleManager
    readonly property var _vehicle: _manager.activeVehicle

    objectName: "multiVehicleSelector"
    // Read by the tool bar, which leaves the indicator out while it is false.
    readonly property bool showIndicator: _manager.vehicles.count > 1
    visible: showIndicator
    text: _vehicle ? qsTr("Vehicle %1").arg(_vehicle.id) : ""
    onClicked: _popup.show()

    ToolIndicatorPopup {
        id: _popup
        objectName: "vehicleSelectorPopup"
        indicator: root
        title: qsTr("Select Vehicle")

        Repeater {
            model: root._manager.vehicles

            KVXButton {
                objectName: "vehicleChoice_" + object.id
                Layout.fillWidth: true
                text: qsTr("Vehicle %1").arg(object.id) + " " + object.flightMode
                showHighlight: object === root._vehicle
                onClicked: {
                    root._manager.activeVehicle = object
                    _popup.close()
                }
            }
        }
    }
}
