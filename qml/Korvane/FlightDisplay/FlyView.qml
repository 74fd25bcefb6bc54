import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtPositioning

import Korvane
import Korvane.Controls
import Korvane.FlightMap
import Korvane.Location
import Korvane.Palette
import Korvane.ScreenTools

// The view the operator flies from: the map with the vehicles, the active vehicle's trail and home,
// the ground station; the tool strip of guided actions; the instrument panel; the telemetry bar;
// the vehicle list while several vehicles are connected. A click on the map offers the actions at
// a position (go to, orbit, region of interest). The active vehicle's plan is drawn read-only.
Item {
    id: root

    readonly property var activeVehicle: Korvane.multiVehicleManager.activeVehicle
    readonly property var _flyViewSettings: Korvane.settingsManager.flyViewSettings
    readonly property var _options: Korvane.corePlugin.options.flyView
    readonly property var _vehicles: Korvane.multiVehicleManager.vehicles
    readonly property real _margin: ScreenTools.defaultFontPixelWidth
    // Positions are held as copies: a reference into a vehicle's property outlives the vehicle
    // and reads freed memory once it is gone.
    function _copy(coordinate) {
        return coordinate ? QtPositioning.coordinate(coordinate.latitude, coordinate.longitude, coordinate.altitude)
                          : QtPositioning.coordinate()
    }
    readonly property var _activeCoordinate: _copy(activeVehicle ? activeVehicle.coordinate : null)
    readonly property bool _activeHasPosition: _activeCoordinate.isValid
    property alias guidedController: _guided
    property alias map: _map

    objectName: "flyView"

    KVXPalette {
        id: _palette
    }

    // The active vehicle's plan, read from its plan managers.
    VehiclePlanMapModel {
        id: _plan
        objectName: "flyViewPlan"
        vehicle: root.activeVehicle
    }

    GuidedActionsController {
        id: _guided
        objectName: "guidedActionsController"
        vehicle: root.activeVehicle
    }

    // The map follows the vehicle while keepMapCenteredOnVehicle is on, and once comes to a vehicle
    // whose first position lies outside the shown region.
    property var _centeredVehicle: null
    function _followVehicle() {
        if (!_activeHasPosition) {
            return
        }
        if (_flyViewSettings.keepMapCenteredOnVehicle.rawValue) {
            _map.center = _activeCoordinate
        } else if (_centeredVehicle !== activeVehicle) {
            _centeredVehicle = activeVehicle
            var point = _map.fromCoordinate(_activeCoordinate)
            if (!(point.x >= 0 && point.y >= 0 && point.x <= _map.width && point.y <= _map.height)) {
                _map.center = _activeCoordinate
                if (_map.zoomLevel < 10) {
                    _map.zoomLevel = Korvane.flightMapInitialZoom
                }
            }
        }
    }
    on_ActiveCoordinateChanged: _followVehicle()

    FlightMap {
        id: _map
        objectName: "flyViewMap"
        anchors.fill: parent

        MapItemView {
            model: root._vehicles
            delegate: VehicleMapItem {
                vehicle: object
                map: _map
                isActive: object === root.activeVehicle
                showLabel: root._vehicles.count > 1
            }
        }

        PlanMapItems {
            map: _map
            missionItems: _plan.missionItems
            missionPath: _plan.missionPath
            fencePolygons: _plan.fencePolygons
            fenceCircles: _plan.fenceCircles
            breachReturnPoint: _plan.breachReturnPoint
            rallyPoints: _plan.rallyPoints
        }

        TrajectoryPolyline {
            trajectoryPoints: root.activeVehicle ? root.activeVehicle.trajectoryPoints : null
        }

        PositionMapItem {
            objectName: "homeMapItem"
            position: root._copy(root.activeVehicle ? root.activeVehicle.homePosition : null)
            label: "H"
            color: "#4caf50"
        }

        PositionMapItem {
            objectName: "gcsMapItem"
            position: root._copy(Korvane.kvxPositionManger ? Korvane.kvxPositionManger.gcsPosition : null)
            label: "G"
            color: "#536dff"
        }

        PositionMapItem {
            objectName: "guidedTargetMapItem"
            position: _guided.pendingCoordinate ? _guided.pendingCoordinate : QtPositioning.coordinate()
            label: "+"
            color: "#be781c"
        }

        TapHandler {
            onTapped: (eventPoint) => {
                var coordinate = _map.toCoordinate(eventPoint.position)
                if (_mapClickMenu.hasActions && coordinate.isValid) {
                    _mapClickMenu.coordinate = coordinate
                    _mapClickMenu.x = Math.min(eventPoint.position.x, root.width - _mapClickMenu.implicitWidth)
                    _mapClickMenu.y = Math.min(eventPoint.position.y, root.height - _mapClickMenu.implicitHeight)
                    _mapClickMenu.open()
                }
            }
        }
    }

    ToolStripActionList {
        id: _toolStripActions
        model: [
            ToolStripAction { text: _guided.title(_guided.actionArm); iconSource: "qrc:/InstrumentValueIcons/lock-open.svg"; visible: _guided.showArm; onTriggered: _guided.request(_guided.actionArm) },
            ToolStripAction { text: _guided.title(_guided.actionDisarm); iconSource: "qrc:/InstrumentValueIcons/lock-closed.svg"; visible: _guided.showDisarm; onTriggered: _guided.request(_guided.actionDisarm) },
            ToolStripAction { text: _guided.title(_guided.actionTakeoff); iconSource: "qrc:/InstrumentValueIcons/arrow-thick-up.svg"; visible: _guided.showTakeoff; onTriggered: _guided.request(_guided.actionTakeoff) },
            ToolStripAction { text: _guided.title(_guided.actionStartMission); iconSource: "qrc:/InstrumentValueIcons/travel-walk.svg"; visible: _guided.showStartMission; onTriggered: _guided.request(_guided.actionStartMission) },
            ToolStripAction { text: _guided.title(_guided.actionLand); iconSource: "qrc:/InstrumentValueIcons/arrow-thick-down.svg"; visible: _guided.showLand; onTriggered: _guided.request(_guided.actionLand) },
            ToolStripAction { text: _guided.title(_guided.actionRTL); iconSource: "qrc:/InstrumentValueIcons/home.svg"; visible: _guided.showRTL; onTriggered: _guided.request(_guided.actionRTL) },
            ToolStripAction { text: _guided.title(_guided.actionPause); iconSource: "qrc:/InstrumentValueIcons/timer.svg"; visible: _guided.showPause; onTriggered: _guided.request(_guided.actionPause) },
            ToolStripAction { text: qsTr("Altitude"); iconSource: "qrc:/InstrumentValueIcons/arrow-simple-up.svg"; visible: _guided.showChangeAltitude; onTriggered: _guided.request(_guided.actionChangeAltitude) },
            ToolStripAction { text: qsTr("E-Stop"); iconSource: "qrc:/InstrumentValueIcons/warning.svg"; visible: _guided.showEmergencyStop; onTriggered: _guided.request(_guided.actionEmergencyStop) }
        ]
    }

    ToolStrip {
        id: _toolStrip
        objectName: "flyViewToolStrip"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: root._margin
        visible: root.activeVehicle !== null
        model: _toolStripActions
        maxHeight: parent.height - anchors.margins * 2 - _telemetryBar.height
    }

    ColumnLayout {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: root._margin
        spacing: root._margin

        InstrumentPanel {
            Layout.alignment: Qt.AlignRight
            visible: root._options.showInstrumentPanel && root.activeVehicle !== null
            vehicle: root.activeVehicle
        }

        MultiVehicleList {
            Layout.alignment: Qt.AlignRight
            visible: root._options.showMultiVehicleList && root._vehicles.count > 1
        }
    }

    MapScale {
        objectName: "mapScale"
        anchors.left: _toolStrip.visible ? _toolStrip.right : parent.left
        anchors.bottom: parent.bottom
        anchors.margins: root._margin
        anchors.bottomMargin: root._margin * 2
        visible: root._options.showMapScale
        map: _map
    }

    TelemetryValuesBar {
        id: _telemetryBar
        objectName: "telemetryBar"
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottomMargin: root._margin
        visible: root.activeVehicle !== null
    }

    Rectangle {
        anchors.fill: _telemetryBar
        anchors.margins: -root._margin / 2
        z: _telemetryBar.z - 1
        visible: _telemetryBar.visible
        radius: root._margin / 2
        color: _palette.window
        opacity: 0.85
    }

    MapOfflineNotice {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: _telemetryBar.visible ? _telemetryBar.top : parent.bottom
        anchors.bottomMargin: root._margin * 2
    }

    GuidedActionConfirm {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: root._margin
        controller: _guided
    }

    Popup {
        id: _mapClickMenu
        objectName: "mapClickMenu"

        property var coordinate: null
        readonly property bool hasActions: _guided.showGotoLocation || _guided.showOrbit || _guided.showROI

        padding: root._margin / 2
        background: Rectangle {
            color: _palette.window
            border.color: _palette.groupBorder
            radius: root._margin / 2
        }

        function choose(action) {
            close()
            _guided.request(action, coordinate)
        }

        ColumnLayout {
            spacing: root._margin / 2

            KVXButton {
                objectName: "mapGotoLocation"
                Layout.fillWidth: true
                visible: _guided.showGotoLocation
                text: qsTr("Go to location")
                onClicked: _mapClickMenu.choose(_guided.actionGotoLocation)
            }
            KVXButton {
                objectName: "mapOrbit"
                Layout.fillWidth: true
                visible: _guided.showOrbit
                text: qsTr("Orbit at location")
                onClicked: _mapClickMenu.choose(_guided.actionOrbit)
            }
            KVXButton {
                objectName: "mapROI"
                Layout.fillWidth: true
                visible: _guided.showROI
                text: qsTr("ROI at location")
                onClicked: _mapClickMenu.choose(_guided.actionROI)
            }
        }
    }
}
