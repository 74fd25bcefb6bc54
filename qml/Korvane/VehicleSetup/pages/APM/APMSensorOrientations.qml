import QtQuick
import QtQuick.Layouts

import Korvane.Controls
import Korvane.FactControls
import Korvane.ScreenTools

// The board's orientation and that of each compass the vehicle has, shown and set before a
// calibration: a calibration made with a wrong orientation stores offsets for the wrong axes.
// A choice is written to the vehicle as it is made; an orientation whose parameter has no list of
// choices in the firmware's metadata is edited as its number.
GridLayout {
    id: root

    // The page's APMSensorParams.
    property var sensorParams

    columns: 2
    columnSpacing: ScreenTools.defaultFontPixelWidth
    rowSpacing: ScreenTools.defaultFontPixelHeight / 3

    component OrientationChoice: Item {
        id: _choice

        property var fact: null

        implicitWidth: ScreenTools.defaultFontPixelWidth * 24
        implicitHeight: _combo.visible ? _combo.implicitHeight : _number.implicitHeight

        FactComboBox {
            id: _combo
            objectName: _choice.objectName + "_choices"
            anchors.fill: parent
            visible: _choice.fact !== null && _choice.fact.enumStrings.length > 0
            fact: visible ? _choice.fact : null
            indexModel: false
        }
        FactTextField {
            id: _number
            objectName: _choice.objectName + "_number"
            anchors.fill: parent
            visible: !_combo.visible
            fact: visible ? _choice.fact : null
        }
    }

    KVXLabel {
        visible: root.sensorParams.boardRotFactAvailable
        text: qsTr("Board orientation")
    }
    OrientationChoice {
        objectName: "boardOrientation"
        visible: root.sensorParams.boardRotFactAvailable
        fact: root.sensorParams.boardRotFact
    }

    Repeater {
        model: 3

        KVXLabel {
            required property int index
            Layout.row: index + 1
            Layout.column: 0
            visible: root.sensorParams.rgCompassAvailable[index] && root.sensorParams.rgCompassRotParamAvailable[index]
            text: root.sensorParams.rgCompassExternal[index] ? qsTr("Compass %1 orientation (external)").arg(index + 1)
                                                             : qsTr("Compass %1 orientation").arg(index + 1)
        }
    }
    Repeater {
        model: 3

        OrientationChoice {
            required property int index
            objectName: "compassOrientation_" + (index + 1)
            Layout.row: index + 1
            Layout.column: 1
            visible: root.sensorParams.rgCompassAvailable[index] && root.sensorParams.rgCompassRotParamAvailable[index]
            fact: root.sensorParams.rgCompassRotFact[index]
        }
    }
}
