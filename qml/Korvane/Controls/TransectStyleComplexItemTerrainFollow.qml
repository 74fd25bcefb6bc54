import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controllers
import Korvane.FactControls
import Korvane.ScreenTools

// The terrain page of a transect pattern: the altitude mode (a list of the modes the vehicle and the
// camera allow) and the terrain-following limits, which only the calculated-above-terrain mode uses.
ColumnLayout {
    id: root

    property var missionItem: null

    readonly property var _calc: missionItem ? missionItem.cameraCalc : null
    readonly property var _vehicle: missionItem && missionItem.masterController ? missionItem.masterController.controllerVehicle : null
    readonly property bool _aboveTerrain: _calc ? _calc.distanceMode === 3 : false
    readonly property var _modes: PlanViewSupport.transectAltitudeModes(_vehicle ? _vehicle.supportsTerrainFrame : false,
                                                                        _calc ? _calc.isManualCamera : false)

    spacing: ScreenTools.defaultFontPixelHeight / 2

    Rectangle {
        objectName: "altitudeModeRow"
        Layout.fillWidth: true
        implicitHeight: _modeRow.implicitHeight + ScreenTools.defaultFontPixelHeight / 2
        color: "transparent"
        border.color: _modeMouse.containsMouse ? "white" : "transparent"
        radius: ScreenTools.defaultFontPixelWidth / 2

        RowLayout {
            id: _modeRow
            anchors.verticalCenter: parent.verticalCenter
            x: ScreenTools.defaultFontPixelWidth / 2
            KVXLabel {
                objectName: "altitudeModeText"
                text: root._calc ? Korvane.altitudeModeShortDescription(root._calc.distanceMode) : ""
            }
            Image {
                source: "qrc:/res/DropArrow.svg"
                sourceSize.height: ScreenTools.defaultFontPixelHeight / 2
                Layout.preferredHeight: ScreenTools.defaultFontPixelHeight / 2
                Layout.preferredWidth: Layout.preferredHeight
                fillMode: Image.PreserveAspectFit
            }
        }

        MouseArea {
            id: _modeMouse
            anchors.fill: parent
            hoverEnabled: true
            onClicked: _modeMenu.popup()
        }

        Menu {
            id: _modeMenu
            objectName: "altitudeModeMenu"
            Repeater {
                model: root._modes
                MenuItem {
                    text: Korvane.altitudeModeShortDescription(modelData)
                    onTriggered: root._calc.distanceMode = modelData
                }
            }
        }
    }

    GridLayout {
        Layout.fillWidth: true
        columns: 2
        columnSpacing: ScreenTools.defaultFontPixelWidth
        rowSpacing: ScreenTools.defaultFontPixelHeight / 4

        KVXLabel { Layout.fillWidth: true; wrapMode: Text.WordWrap; text: qsTr("Tolerance") }
        FactTextField {
            objectName: "terrainTolerance"
            Layout.fillWidth: true
            enabled: root._aboveTerrain
            fact: root.missionItem ? root.missionItem.terrainAdjustTolerance : null
        }
        KVXLabel { Layout.fillWidth: true; wrapMode: Text.WordWrap; text: qsTr("Max Climb Rate") }
        FactTextField {
            objectName: "terrainMaxClimbRate"
            Layout.fillWidth: true
            enabled: root._aboveTerrain
            fact: root.missionItem ? root.missionItem.terrainAdjustMaxClimbRate : null
        }
        KVXLabel { Layout.fillWidth: true; wrapMode: Text.WordWrap; text: qsTr("Max Descent Rate") }
        FactTextField {
            objectName: "terrainMaxDescentRate"
            Layout.fillWidth: true
            enabled: root._aboveTerrain
            fact: root.missionItem ? root.missionItem.terrainAdjustMaxDescentRate : null
        }
    }
}
