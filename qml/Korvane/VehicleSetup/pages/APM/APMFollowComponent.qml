import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controllers
import Korvane.Controls
import Korvane.FactControls
import Korvane.ScreenTools

// ArduPilot's follow settings: where the vehicle keeps itself from the ground station (angle,
// horizontal distance and height), written to the vehicle's follow offsets FOLL_OFS_X/Y/Z (metres,
// north, east, down of the ground station).
Item {
    id: root

    property var vehicleComponent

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

    GridLayout {
        anchors.left: parent.left
        anchors.top: parent.top
        columns: 2
        columnSpacing: ScreenTools.defaultFontPixelWidth * 2

        KVXLabel { text: qsTr("Angle") }
        FactTextField { objectName: "followAngle"; fact: controller.angle; onEditingFinished: root._writeOffsets() }
        KVXLabel { text: qsTr("Distance") }
        FactTextField { objectName: "followDistance"; fact: controller.distance; onEditingFinished: root._writeOffsets() }
        KVXLabel { text: qsTr("Height"); visible: !controller.roverFirmware }
        FactTextField {
            objectName: "followHeight"
            visible: !controller.roverFirmware
            fact: controller.height
            onEditingFinished: root._writeOffsets()
        }
        KVXLabel {
            Layout.columnSpan: 2
            visible: root._ofsX === null
            text: qsTr("This vehicle has no follow offset parameters.")
        }
    }
}
