import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controllers
import Korvane.Controls
import Korvane.FactControls
import Korvane.Palette
import Korvane.ScreenTools

// ArduPilot's follow settings: where the vehicle keeps itself from the ground station (angle,
// horizontal distance and height), written to the vehicle's follow offsets FOLL_OFS_X/Y/Z (metres,
// north, east, down of the ground station).
Item {
    id: root

    property var vehicleComponent

    KVXPalette {
        id: _palette
    }

    APMFollowComponentController {
        id: controller
    }

    readonly property var _ofsX: controller.getParameterFact(-1, "FOLL_OFS_X", false)
    readonly property var _ofsY: controller.getParameterFact(-1, "FOLL_OFS_Y", false)
    readonly property var _ofsZ: controller.getParameterFact(-1, "FOLL_OFS_Z", false)

    function _writeOffsets() {
        if (!_ofsX || !_ofsY || !_ofsZ) {
            return
        }
        var radians = controller.angle.rawValue * Math.PI / 180
        _ofsX.rawValue = controller.distance.rawValue * Math.cos(radians)
        _ofsY.rawValue = controller.distance.rawValue * Math.sin(radians)
        _ofsZ.rawValue = controller.roverFirmware ? 0 : -controller.height.rawValue
    }

    // Offsets the vehicle already holds win over the ones kept here: the page shows what it flies.
    function _readOffsets() {
        if (!_ofsX || !_ofsY || !_ofsZ) {
            return
        }
        var x = Number(_ofsX.rawValue)
        var y = Number(_ofsY.rawValue)
        var z = Number(_ofsZ.rawValue)
        if (x === 0 && y === 0 && z === 0) {
            return
        }
        var degrees = Math.atan2(y, x) * 180 / Math.PI
        controller.angle.rawValue = degrees < 0 ? degrees + 360 : degrees
        controller.distance.rawValue = Math.sqrt(x * x + y * y)
        if (!controller.roverFirmware) {
            controller.height.rawValue = Math.max(0, -z)
        }
    }

    Component.onCompleted: _readOffsets()

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        spacing: ScreenTools.defaultFontPixelHeight

        KVXLabel {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: controller.roverFirmware
                  ? qsTr("Where the vehicle keeps itself when it follows the ground station: the direction from the "
                         + "ground station (degrees from north) and the distance.")
                  : qsTr("Where the vehicle keeps itself when it follows the ground station: the direction from the "
                         + "ground station (degrees from north), the distance and the height above the launch position.")
        }

        GridLayout {
            columns: 2
            columnSpacing: ScreenTools.defaultFontPixelWidth * 2
            rowSpacing: ScreenTools.defaultFontPixelHeight / 3

            KVXLabel { text: qsTr("Angle") }
            FactTextField {
                objectName: "followAngle"
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 16
                fact: controller.angle
                onUpdated: root._writeOffsets()
            }
            KVXLabel { text: qsTr("Distance") }
            FactTextField {
                objectName: "followDistance"
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 16
                fact: controller.distance
                onUpdated: root._writeOffsets()
            }
            KVXLabel { text: qsTr("Height"); visible: !controller.roverFirmware }
            FactTextField {
                objectName: "followHeight"
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 16
                visible: !controller.roverFirmware
                fact: controller.height
                onUpdated: root._writeOffsets()
            }
        }

        KVXLabel {
            Layout.fillWidth: true
            visible: root._ofsX === null
            wrapMode: Text.WordWrap
            color: _palette.warningText
            text: qsTr("This vehicle has no follow offset parameters.")
        }
    }
}
