import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.FactControls
import Korvane.Palette
import Korvane.ScreenTools

// The current rally point: its position and altitude fields and its delete button.
Rectangle {
    id: root

    property var rallyPoint: null
    property var rallyPointController: null

    implicitHeight: _column.implicitHeight + ScreenTools.defaultFontPixelWidth
    radius: ScreenTools.defaultFontPixelWidth / 2
    color: _palette.missionItemEditor

    KVXPalette {
        id: _palette
    }

    ColumnLayout {
        id: _column
        x: ScreenTools.defaultFontPixelWidth / 2
        y: x
        width: parent.width - x * 2

        RowLayout {
            Layout.fillWidth: true
            KVXLabel {
                Layout.fillWidth: true
                text: qsTr("Rally Point")
                font.bold: true
            }
            KVXButton {
                objectName: "deleteRallyPoint"
                text: "\u2715"
                onClicked: root.rallyPointController.removePoint(root.rallyPoint)
            }
        }

        Repeater {
            model: root.rallyPoint ? root.rallyPoint.textFieldFacts : []
            LabelledFactTextField {
                Layout.fillWidth: true
                fact: modelData
            }
        }
    }
}
