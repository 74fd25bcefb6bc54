import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// Beside the obstacle ring: switches the autopilot's collision prevention (parameter CP_DIST) on,
// keeping minimumDistance metres from obstacles, or off. Shown only for a vehicle that has it.
Rectangle {
    id: root

    property var vehicle: null
    property int minimumDistance: 5

    readonly property var _avoidance: vehicle ? vehicle.objectAvoidance : null
    readonly property bool _hasParameter: vehicle && vehicle.parameterManager
                                          && vehicle.parameterManager.parametersReady
                                          && vehicle.parameterManager.parameterExists(-1, "CP_DIST")

    objectName: "collisionPrevention"
    visible: _avoidance !== null && _hasParameter
    implicitWidth: _switch.implicitWidth + ScreenTools.defaultFontPixelWidth * 2
    implicitHeight: _switch.implicitHeight + ScreenTools.defaultFontPixelWidth
    radius: ScreenTools.defaultFontPixelWidth / 2
    color: _palette.window
    border.color: _palette.groupBorder

    KVXPalette {
        id: _palette
    }

    KVXCheckBoxSlider {
        id: _switch
        objectName: "collisionPreventionSwitch"
        anchors.centerIn: parent
        text: qsTr("Collision prevention (%1 m)").arg(root.minimumDistance)
        checked: root._avoidance ? root._avoidance.enabled : false
        onClicked: {
            if (!root._avoidance) {
                return
            }
            if (checked) {
                root._avoidance.start(root.minimumDistance)
            } else {
                root._avoidance.stop()
            }
            // The vehicle's parameter decides what the switch shows, not the click.
            checked = Qt.binding(function() { return root._avoidance ? root._avoidance.enabled : false })
        }
    }
}
