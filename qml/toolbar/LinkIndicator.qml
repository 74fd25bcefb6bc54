import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The vehicle's links, shown while it has more than one: the primary link's name on the bar; the
// drop-down lists every link with its state and makes the chosen one primary.
IndicatorButton {
    id: root

    readonly property var _vehicle: Korvane.multiVehicleManager.activeVehicle
    readonly property var _linkManager: _vehicle ? _vehicle.vehicleLinkManager : null
    readonly property var _names: _linkManager ? _linkManager.linkNames : []
    readonly property var _statuses: _linkManager ? _linkManager.linkStatuses : []

    objectName: "linkIndicator"
    // Read by the tool bar, which leaves the indicator out while it is false.
    readonly property bool showIndicator: _names.length > 1
    visible: showIndicator
    text: _linkManager ? _linkManager.primaryLinkName : ""
    onClicked: _popup.show()

    ToolIndicatorPopup {
        id: _popup
        objectName: "linkPopup"
        indicator: root
        title: qsTr("Vehicle Links")

        Repeater {
            model: root._names

            KVXButton {
                objectName: "linkChoice_" + modelData
                Layout.fillWidth: true
                text: modelData + (root._statuses[index] ? " (" + root._statuses[index] + ")" : "")
                showHighlight: modelData === root._linkManager.primaryLinkName
                onClicked: {
                    root._linkManager.primaryLinkName = modelData
                    _popup.close()
                }
            }
        }
    }
}
