import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Palette
import Korvane.ScreenTools

// The frame of one plan item in the plan view's item list: a warning border and "?" while the item
// is not ready to be saved, the command name (on the current simple item it opens the command
// list), the delete button and the item menu on the current item, and the item's own editor while
// it is the current item.
Rectangle {
    id: root

    property var map: null
    property var masterController: null
    property var missionItem: null
    // Position in the plan's item list.
    property int itemIndex: 0
    property bool waypointsOnlyMode: false

    signal clicked()
    signal remove()
    signal selectNextNotReadyItem()

    readonly property var _missionController: masterController ? masterController.missionController : null
    readonly property bool _current: missionItem ? missionItem.isCurrentItem : false
    readonly property bool _notReady: missionItem ? missionItem.readyForSaveState === VisualMissionItem.NotReadyForSaveData : false
    readonly property bool _isWaypoint: missionItem && missionItem.isSimpleItem && missionItem.command === 16
    readonly property bool _commandPickable: _current && missionItem.isSimpleItem && !waypointsOnlyMode
                                             && !missionItem.isTakeoffItem && itemIndex !== 0
    readonly property real _margin: ScreenTools.defaultFontPixelWidth / 2
    readonly property var _activeVehicle: Korvane.multiVehicleManager.activeVehicle

    implicitHeight: _column.implicitHeight + _margin * 2
    color: _current ? _palette.missionItemEditor : _palette.windowShade
    radius: _margin
    border.width: _notReady ? 2 : 0
    border.color: _palette.warningText

    KVXPalette {
        id: _palette
    }

    MouseArea {
        anchors.fill: parent
        onClicked: root.clicked()
    }

    ColumnLayout {
        id: _column
        x: root._margin
        y: root._margin
        width: root.width - root._margin * 2
        spacing: root._margin

        RowLayout {
            Layout.fillWidth: true
            spacing: root._margin

            WarningLabel {
                objectName: "notReadyMarker"
                visible: root._notReady
                text: "?"
                font.bold: true
            }

            KVXButton {
                objectName: "commandPicker"
                visible: root._commandPickable
                Layout.fillWidth: true
                text: root._commandText
                wrapMode: Text.WordWrap
                onClicked: {
                    var component = Qt.createComponent("MissionCommandDialog.qml")
                    var dialog = component.createObject(root, {
                        vehicle: root.masterController.controllerVehicle,
                        missionItem: root.missionItem,
                        mapCenter: root.map ? root.map.center : null,
                        flyThroughCommandsAllowed: true })
                    dialog.open()
                }
            }

            KVXLabel {
                objectName: "commandLabel"
                visible: !root._commandPickable
                Layout.fillWidth: true
                text: root._commandText
                wrapMode: Text.WordWrap
                font.bold: root._current
            }

            KVXButton {
                objectName: "itemMenuButton"
                visible: root._current && root.itemIndex !== 0
                text: "\u2630"
                onClicked: _menu.popup()
            }

            KVXButton {
                objectName: "deleteItemButton"
                visible: root._current && root.itemIndex !== 0
                text: "\u2715"
                onClicked: root.remove()
            }
        }

        Loader {
            id: _editorLoader
            objectName: "itemEditorLoader"
            Layout.fillWidth: true
            active: root._current && root.missionItem !== null && root.missionItem.editorQml !== ""
            visible: active
            onActiveChanged: _load()
            Component.onCompleted: _load()
            // A Loader takes its item's implicit width, which the editors' unwrapped texts and
            // fields make wider than the panel: the editor is laid out in the frame's width instead.
            onLoaded: item.width = Qt.binding(function() { return _column.width })

            function _load() {
                if (active) {
                    setSource(root.missionItem.editorQml, { missionItem: root.missionItem,
                                                            masterController: root.masterController,
                                                            editorRoot: root })
                } else {
                    source = ""
                }
            }
        }
    }

    // A waypoint carries the number its marker shows on the map and in the terrain profile: its
    // sequence number, which the camera and speed items of the items before it move on.
    readonly property string _commandText: missionItem ? (missionItem.commandName
                                                           + (_isWaypoint ? " " + missionItem.sequenceNumber : "")) : ""

    Menu {
        id: _menu
        MenuItem {
            text: qsTr("Move to vehicle position")
            objectName: "moveToVehiclePosition"
            enabled: root._activeVehicle !== null && root._activeVehicle.coordinate.isValid
                     && root.missionItem !== null && root.missionItem.specifiesCoordinate
            onTriggered: root.missionItem.coordinate = root._activeVehicle.coordinate
        }
        MenuItem {
            text: qsTr("Move to previous item position")
            objectName: "moveToPreviousPosition"
            // An item without a position keeps other values where a position would go (a camera
            // trigger's shot, a gimbal's flags): a latitude written there is no move.
            enabled: root._missionController !== null && root._missionController.previousCoordinate.isValid
                     && root.missionItem !== null && root.missionItem.specifiesCoordinate
            onTriggered: root.missionItem.coordinate = root._missionController.previousCoordinate
        }
        MenuItem {
            text: qsTr("Edit position...")
            enabled: root.missionItem !== null && root.missionItem.specifiesCoordinate
            onTriggered: {
                var component = Qt.createComponent("EditPositionDialog.qml")
                var polygon = root.missionItem.isSurveyItem ? root.missionItem.surveyAreaPolygon : null
                var dialog = component.createObject(root, {
                    coordinate: polygon ? polygon.center : root.missionItem.coordinate })
                dialog.coordinateChanged.connect(function() {
                    if (polygon) {
                        polygon.center = dialog.coordinate
                    } else {
                        root.missionItem.coordinate = dialog.coordinate
                    }
                })
                dialog.open()
            }
        }
        MenuItem {
            objectName: "showAllValuesEntry"
            text: qsTr("Show all values")
            visible: Korvane.corePlugin.showAdvancedUI && root.missionItem !== null && root.missionItem.isSimpleItem
            height: visible ? implicitHeight : 0
            checkable: true
            checked: root.missionItem && root.missionItem.isSimpleItem ? root.missionItem.rawEdit : false
            onTriggered: {
                if (root.missionItem.rawEdit) {
                    if (root.missionItem.friendlyEditAllowed) {
                        root.missionItem.rawEdit = false
                    } else {
                        mainWindow.showMessageDialog(qsTr("Mission Edit"),
                            qsTr("You have made changes to the mission item which cannot be shown in Simple Mode"))
                    }
                } else {
                    root.missionItem.rawEdit = true
                }
                // The click ticked or cleared the entry itself: it shows the item's state again,
                // which stays raw for an item the friendly form cannot show.
                checked = Qt.binding(function() {
                    return root.missionItem && root.missionItem.isSimpleItem ? root.missionItem.rawEdit : false
                })
            }
        }
        MenuItem {
            text: qsTr("Item #%1").arg(root.missionItem ? root.missionItem.sequenceNumber : 0)
            enabled: false
        }
    }
}
