import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controllers
import Korvane.ScreenTools

// The drop panel of the fly view's "Actions" tool: one button per action of the operator's actions
// file; a button sends its command to the active vehicle and closes the panel. The view that decides
// whether to offer the tool hands in its own manager, so the file is read (and its faults reported)
// once.
ColumnLayout {
    id: _root

    property var manager: null
    property var actionFileNameFact: Korvane.settingsManager.mavlinkActionsSettings.flyViewActionsFile
    property var vehicle: Korvane.multiVehicleManager.activeVehicle
    readonly property var _manager: manager ? manager : _ownManager

    signal actionSent

    objectName: "mavlinkActionsPanel"
    spacing: ScreenTools.defaultFontPixelWidth / 2

    MavlinkActionManager {
        id: _ownManager
        actionFileNameFact: _root.manager ? null : _root.actionFileNameFact
    }

    KVXLabel {
        visible: !_root.vehicle || _root._manager.actions.count === 0
        text: !_root.vehicle ? qsTr("No vehicle connected") : qsTr("No actions defined")
    }

    Repeater {
        model: _root.vehicle ? _root._manager.actions : []

        KVXButton {
            objectName: "mavlinkAction_" + index
            Layout.fillWidth: true
            text: object.label
            onClicked: {
                object.sendTo(_root.vehicle)
                _root.actionSent()
            }
        }
    }
}
