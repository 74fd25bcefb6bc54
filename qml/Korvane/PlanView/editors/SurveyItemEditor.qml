import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.FactControls
import Korvane.ScreenTools

// The survey editor: the transect pages with the survey's own grid fields.
TransectStyleComplexItemEditor {
    id: root

    property var masterController: null
    property var editorRoot: null

    readonly property var _vehicle: masterController ? masterController.controllerVehicle : null

    transectAreaDefinitionComplete: missionItem ? missionItem.surveyAreaPolygon.isValid : false
    transectAreaDefinitionHelp: qsTr("Use the buttons on the map to outline the survey area: \"Basic\" for a rectangle to adjust, \"Trace\" to click its corners.")
    transectValuesHeaderName: qsTr("Transects")
    transectValuesComponent: _values
    presetsTransectValuesComponent: _values

    Component {
        id: _values
        GridLayout {
            columns: 2
            columnSpacing: ScreenTools.defaultFontPixelWidth
            rowSpacing: ScreenTools.defaultFontPixelHeight / 4
            KVXLabel { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; wrapMode: Text.WordWrap; text: qsTr("Angle") }
            FactTextField { objectName: "surveyAngleField"; Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; Layout.minimumWidth: Layout.preferredWidth; fact: root.missionItem.gridAngle }
            KVXSlider {
                objectName: "surveyAngleSlider"
                Layout.columnSpan: 2
                Layout.fillWidth: true
                from: 0
                to: 359
                stepSize: 1
                value: root.missionItem.gridAngle.rawValue
                onMoved: root.missionItem.gridAngle.rawValue = value
            }
            KVXLabel { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; wrapMode: Text.WordWrap; text: qsTr("Turnaround dist") }
            FactTextField { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; Layout.minimumWidth: Layout.preferredWidth; fact: root.missionItem.turnAroundDistance }
            FactCheckBox { Layout.columnSpan: 2; Layout.fillWidth: true; text: qsTr("Hover and capture image"); fact: root.missionItem.hoverAndCapture; visible: root.missionItem.hoverAndCaptureAllowed }
            FactCheckBox { Layout.columnSpan: 2; Layout.fillWidth: true; text: qsTr("Refly at 90 deg offset"); fact: root.missionItem.refly90Degrees }
            FactCheckBox { Layout.columnSpan: 2; Layout.fillWidth: true; text: qsTr("Images in turnarounds"); fact: root.missionItem.cameraTriggerInTurnAround }
            // Only a vehicle that cannot turn on the spot gains from skipping every other transect.
            FactCheckBox {
                objectName: "surveyFlyAlternate"
                Layout.columnSpan: 2
                Layout.fillWidth: true
                text: qsTr("Fly alternate transects")
                fact: root.missionItem.flyAlternateTransects
                visible: root._vehicle ? (root._vehicle.fixedWing || root._vehicle.vtol) : false
            }
            KVXLabel {
                Layout.columnSpan: 2
                Layout.fillWidth: true
                visible: text !== ""
                text: root.missionItem.generationProblem
                wrapMode: Text.WordWrap
                color: "orange"
            }
        }
    }
}
