import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controllers
import Korvane.ScreenTools

// The drop panel of the fly view's "Actions" tool: one button per action of the operator's actions
// file; a button sends its command to the active vehicle and closes the panel.
ColumnLayout {
    id: _root

    property var actionFileNameFact: Korvane.settingsManager.mavlinkActionsSettings.flyViewActionsFile
    property var vehicle: Korvane.multiVehicleManager.activeVehicle

    signal actionSent

    spacing: ScreenTools.defaultFontPixelWidth / 2

    MavlinkActionManager {
        id: _manager
        actionFileNameFact: _root.actionFileNameFact
    }

    KVXLabel {
        visible: !_root.vehicle || _manager.actions.count === 0
        text: !_root.vehicle ? qsTr("No vehicle connected") : qsTr("No actions defined")
    }

    Repeater {
        model: _root.vehicle ? _manager.actions : []

        KVXButton {
            Layout.fillWidth: true
            text: object.label
            onClicked: {
                object.sendTo(_root.vehicle)
                _root.actionSent()
            }
        }
    }
}
