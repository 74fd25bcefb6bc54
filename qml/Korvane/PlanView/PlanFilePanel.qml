import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The plan view's file panel: the unsaved-changes note, the plan templates, the file operations and
// the transfers with the vehicle.
ColumnLayout {
    id: root

    property var planView: null
    property var planMasterController: null

    readonly property var _missionController: planMasterController ? planMasterController.missionController : null
    readonly property bool _sync: planMasterController ? planMasterController.syncInProgress : false
    readonly property bool _online: planMasterController ? !planMasterController.offline : false
    readonly property bool _hasItems: planMasterController ? planMasterController.containsItems : false
    readonly property real _tileWidth: ScreenTools.defaultFontPixelWidth * 12

    objectName: "planFilePanel"
    spacing: ScreenTools.defaultFontPixelHeight / 2
    width: Math.max(_creatorFlow.implicitWidth, ScreenTools.defaultFontPixelWidth * 40)

    KVXPalette {
        id: _palette
    }


    SectionHeader {
        id: _createHeader
        Layout.fillWidth: true
        text: qsTr("Create Plan")
    }

    Flow {
        id: _creatorFlow
        Layout.fillWidth: true
        visible: _createHeader.checked
        spacing: ScreenTools.defaultFontPixelWidth

        Repeater {
            model: root.planMasterController ? root.planMasterController.planCreators : 0

            Rectangle {
                objectName: "planCreator_" + model.object.name
                width: root._tileWidth
                height: _tileColumn.implicitHeight + ScreenTools.defaultFontPixelHeight / 2
                radius: ScreenTools.defaultFontPixelWidth / 2
                color: _tileMouse.containsMouse ? _palette.buttonHighlight : _palette.button
                border.color: _palette.groupBorder

                Column {
                    id: _tileColumn
                    anchors.centerIn: parent
                    width: parent.width - ScreenTools.defaultFontPixelWidth
                    spacing: ScreenTools.defaultFontPixelHeight / 4

                    Image {
                        width: parent.width
                        height: width * 0.75
                        source: "qrc:" + model.object.imageResource
                        sourceSize.width: width
                        fillMode: Image.PreserveAspectFit
                    }
                    KVXLabel {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: model.object.name
                        color: _tileMouse.containsMouse ? _palette.buttonHighlightText : _palette.buttonText
                        wrapMode: Text.WordWrap
                    }
                }

                MouseArea {
                    id: _tileMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: root.planView.createPlan(model.object)
                }
            }
        }
    }

    SectionHeader {
        id: _storageHeader
        Layout.fillWidth: true
        text: qsTr("Storage")
    }

    GridLayout {
        Layout.fillWidth: true
        visible: _storageHeader.checked
        columns: 2
        rowSpacing: ScreenTools.defaultFontPixelHeight / 4
        columnSpacing: ScreenTools.defaultFontPixelWidth

        KVXButton {
            objectName: "openPlanButton"
            Layout.fillWidth: true
            text: qsTr("Open...")
            enabled: !root._sync
            onClicked: root.planView.openPlan()
        }
        KVXButton {
            objectName: "savePlanButton"
            Layout.fillWidth: true
            text: qsTr("Save")
            enabled: !root._sync && root.planMasterController.currentPlanFile !== ""
            onClicked: root.planView.saveToCurrent()
        }
        KVXButton {
            objectName: "savePlanAsButton"
            Layout.fillWidth: true
            text: qsTr("Save As...")
            enabled: !root._sync && root._hasItems
            onClicked: root.planView.savePlanAs()
        }
        KVXButton {
            objectName: "saveKmlButton"
            Layout.fillWidth: true
            text: qsTr("Save Mission Waypoints As KML...")
            enabled: !root._sync
            onClicked: root.planView.saveKml()
        }
    }

    SectionHeader {
        id: _vehicleHeader
        Layout.fillWidth: true
        visible: !Korvane.corePlugin.options.disableVehicleConnection
        text: qsTr("Vehicle")
    }

    RowLayout {
        Layout.fillWidth: true
        visible: _vehicleHeader.visible && _vehicleHeader.checked
        spacing: ScreenTools.defaultFontPixelWidth

        KVXButton {
            objectName: "uploadPlanButton"
            Layout.fillWidth: true
            text: qsTr("Upload")
            enabled: root._online && !root._sync && root._hasItems
            onClicked: root.planView.upload()
        }
        KVXButton {
            objectName: "downloadPlanButton"
            Layout.fillWidth: true
            text: qsTr("Download")
            enabled: root._online && !root._sync
            onClicked: root.planView.download()
        }
        KVXButton {
            objectName: "clearVehicleButton"
            Layout.fillWidth: true
            text: qsTr("Clear")
            enabled: root._online && !root._sync
            onClicked: root.planView.clearVehicle()
        }
    }

    // Last, so that the buttons above keep their place whether it shows or not.
    KVXLabel {
        objectName: "unsavedChangesNote"
        Layout.fillWidth: true
        Layout.maximumWidth: root.width
        visible: root.planMasterController && root.planMasterController.dirty
        text: Korvane.multiVehicleManager.activeVehicle
              ? qsTr("You have unsaved changes. You should upload to your vehicle, or save to a file.")
              : qsTr("You have unsaved changes.")
        color: _palette.warningText
        wrapMode: Text.WordWrap
    }
}
