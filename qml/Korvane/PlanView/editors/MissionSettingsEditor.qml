import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controllers
import Korvane.Controls
import Korvane.FactControls
import Korvane.ScreenTools

// The mission start: the planned home position's altitude, the vehicle the plan is made for, and
// the settings the mission starts with (speed, camera).
ColumnLayout {
    id: root

    property var missionItem: null
    property var masterController: null
    property var editorRoot: null

    readonly property var _vehicle: masterController ? masterController.controllerVehicle : null
    // The connected vehicle the plan is made for (the controller vehicle is the plan's own stand-in).
    readonly property var _connectedVehicle: masterController && !masterController.offline
                                             ? Korvane.multiVehicleManager.activeVehicle : null
    readonly property var _missionController: masterController ? masterController.missionController : null
    readonly property var _altitudeModes: _vehicle ? PlanViewSupport.globalAltitudeModes(_vehicle.supportsTerrainFrame,
                                                                                         Korvane.corePlugin.options.showMissionAbsoluteAltitude)
                                                   : []

    spacing: ScreenTools.defaultFontPixelHeight / 4

    // The plan's altitude mode: one for every item, or each item its own ("Mixed Modes").
    KVXLabel {
        Layout.fillWidth: true
        text: qsTr("Altitude Mode")
    }
    KVXComboBox {
        id: _globalModeCombo
        objectName: "globalAltitudeMode"
        Layout.fillWidth: true
        model: root._altitudeModes.map(function(mode) { return Korvane.altitudeModeShortDescription(mode) })
        currentIndex: root._missionController ? root._altitudeModes.indexOf(root._missionController.globalAltitudeMode) : -1
        onActivated: (index) => {
            PlanViewSupport.applyGlobalAltitudeMode(root._missionController, root._altitudeModes[index])
            // The plan's mode decides what is shown, also when a file or the vehicle changes it.
            currentIndex = Qt.binding(function() {
                return root._missionController ? root._altitudeModes.indexOf(root._missionController.globalAltitudeMode) : -1
            })
        }
    }

    // Until the vehicle reports a home of its own, the plan's launch point is where altitudes
    // relative to home are reckoned from.
    ColumnLayout {
        objectName: "launchPositionGroup"
        Layout.fillWidth: true
        visible: !(root._connectedVehicle && root._connectedVehicle.homePosition.isValid)
        spacing: ScreenTools.defaultFontPixelHeight / 4

        SectionHeader {
            id: _launchHeader
            Layout.fillWidth: true
            text: qsTr("Launch Position")
        }
        LabelledFactTextField {
            objectName: "plannedHomeAltitude"
            Layout.fillWidth: true
            visible: _launchHeader.checked
            label: qsTr("Altitude")
            fact: root.missionItem ? root.missionItem.plannedHomePositionAltitude : null
        }
        KVXLabel {
            Layout.fillWidth: true
            visible: _launchHeader.checked
            wrapMode: Text.WordWrap
            font.pointSize: ScreenTools.smallFontPointSize
            text: qsTr("Actual position set by vehicle at flight time.")
        }
        KVXButton {
            objectName: "launchToMapCenter"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: parent.width
            visible: _launchHeader.checked
            enabled: root.editorRoot !== null && root.editorRoot.map !== null
            wrapMode: Text.WordWrap
            text: qsTr("Set To Map Center")
            onClicked: root.missionItem.coordinate = PlanViewSupport.mapCoordinate(root.editorRoot.map.center)
        }
    }

    KVXLabel {
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        font.pointSize: ScreenTools.smallFontPointSize
        objectName: "plannedHomeHelp"
        // The plan keeps its own launch point, online too (the vehicle's home shows beside it).
        text: root.missionItem && root.missionItem.coordinate.isValid
              ? qsTr("Planned home position: drag the launch marker on the map to move it.")
              : qsTr("Planned home position: the launch marker is placed near the first item you add to the map.")
    }

    ItemSections {
        Layout.fillWidth: true
        objectName: "itemSections"
        editorWidth: root.width
        speedSection: root.missionItem ? root.missionItem.speedSection : null
        cameraSection: root.missionItem ? root.missionItem.cameraSection : null
    }
    KVXLabel {
        objectName: "startCameraNote"
        Layout.fillWidth: true
        visible: root.missionItem !== null && root.missionItem.cameraSection.available
        wrapMode: Text.WordWrap
        font.pointSize: ScreenTools.smallFontPointSize
        text: qsTr("Above camera commands will take affect immediately upon mission start.")
    }
}
