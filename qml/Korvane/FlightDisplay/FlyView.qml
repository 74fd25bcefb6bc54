import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtPositioning

import Korvane
import Korvane.Controllers
import Korvane.Controls
import Korvane.FlightMap
import Korvane.Location
import Korvane.Palette
import Korvane.ScreenTools
import Viewer3D

// The view the operator flies from: the map with the vehicles, the active vehicle's trail and home,
// the ground station; the tool strip of guided actions; the instrument panel; the telemetry bar;
// the vehicle list while several vehicles are connected. A click on the map offers the actions at
// a position (go to, orbit, region of interest). Each vehicle's plan is drawn read-only.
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
    property alias viewer3D: _viewer3D
    // Where the banners across the top (a confirmation asked, the pre-arm error) end: a notice over
    // the view goes below them, so that both stay readable.
    readonly property real topBannersBottom: _prearmBanner.visible ? _prearmBanner.y + _prearmBanner.height
                                           : _guidedConfirm.visible ? _guidedConfirm.y + _guidedConfirm.height : 0
    readonly property var _viewer3DSettings: Korvane.settingsManager.viewer3DSettings

    objectName: "flyView"

    KVXPalette {
        id: _palette
    }

    // The active vehicle's plan: the item it flies to, where a mission would resume, the resume
    // mission itself. The map draws each vehicle's plan through a controller of its own.
    PlanMasterController {
        id: _planMaster
        objectName: "flyViewPlanController"
        flyView: true
        Component.onCompleted: start()
    }

    GuidedActionsController {
        id: _guided
        objectName: "guidedActionsController"
        vehicle: root.activeVehicle
        missionController: _planMaster.missionController
    }

    // The map follows the vehicle while keepMapCenteredOnVehicle is on; otherwise it comes to each
    // vehicle once, when it becomes the active one (or first reports a position as the active one),
    // and zooms in from a world view. centerOnVehicle brings it back on demand.
    // Both read the vehicle's own coordinate: the change handlers run before the bindings of
    // _activeCoordinate and _activeHasPosition follow a new position or a new active vehicle.
    property var _centeredVehicle: null
    function centerOnVehicle() {
        var coordinate = _copy(activeVehicle ? activeVehicle.coordinate : null)
        if (!coordinate.isValid) {
            return
        }
        // Zoomed first: the map keeps its centre while it zooms, not the other way round.
        if (_map.zoomLevel < Korvane.flightMapInitialZoom - 3) {
            _map.zoomLevel = Korvane.flightMapInitialZoom
        }
        _map.center = coordinate
    }
    function _followVehicle() {
        if (!activeVehicle || !activeVehicle.coordinate.isValid) {
            return
        }
        if (_flyViewSettings.keepMapCenteredOnVehicle.rawValue) {
            _centeredVehicle = activeVehicle
            _map.center = _copy(activeVehicle.coordinate)
        } else if (_centeredVehicle !== activeVehicle) {
            _centeredVehicle = activeVehicle
            centerOnVehicle()
        }
    }
    on_ActiveCoordinateChanged: _followVehicle()
    onActiveVehicleChanged: _followVehicle()

    // The operator's own actions, from the file the fly view settings name; read once here for the
    // tool and its panel.
    MavlinkActionManager {
        id: _mavlinkActions
        actionFileNameFact: Korvane.settingsManager.mavlinkActionsSettings.flyViewActionsFile
    }

    FlightMap {
        id: _map
        objectName: "flyViewMap"
        anchors.fill: parent
        enabled: !_viewer3D.isOpen

        MapItemView {
            model: root._vehicles
            delegate: VehicleMapItem {
                vehicle: object
                map: _map
                isActive: object === root.activeVehicle
                showLabel: root._vehicles.count > 1
            }
        }

        // Air traffic, from the vehicles' ADS-B receivers and the ADS-B server.
        MapItemView {
            objectName: "adsbTargets"
            model: Korvane.adsbVehicleManager ? Korvane.adsbVehicleManager.adsbVehicles : null
            delegate: ADSBVehicleMapItem {
                target: object
                map: _map
            }
        }

        ObstacleDistanceMapItem {
            vehicle: root._flyViewSettings.showObstacleDistanceOverlay.rawValue ? root.activeVehicle : null
            map: _map
        }

        // Every vehicle's plan, each bound to its vehicle for as long as it is connected; those of
        // the vehicles not flown now are faded.
        Repeater {
            objectName: "flyViewPlans"
            model: root._vehicles

            PlanMapItems {
                id: _vehiclePlan
                required property var object
                map: _map
                planMasterController: _vehiclePlanMaster
                opacity: object === root.activeVehicle ? 1 : 0.5

                PlanMasterController {
                    id: _vehiclePlanMaster
                    objectName: "flyViewMapPlanController"
                    Component.onCompleted: startStaticActiveVehicle(_vehiclePlan.object)
                }
            }
        }

        TrajectoryPolyline {
            objectName: "flyViewTrail"
            trajectoryPoints: root.activeVehicle ? root.activeVehicle.trajectoryPoints : null
        }

        // The circle the active vehicle orbits while it reports an orbit, with arrows at its north
        // and south points along the way it is flown.
        Item {
            id: _orbit
            objectName: "orbitDisplay"
            readonly property var circle: root.activeVehicle ? root.activeVehicle.orbitMapCircle : null
            readonly property bool active: circle !== null && root.activeVehicle.orbitActive && circle.center.isValid
            readonly property bool clockwise: circle ? circle.clockwiseRotation : true
            readonly property real radius: circle ? circle.radius.rawValue : 0
            readonly property var center: root._copy(circle ? circle.center : null)
        }

        MapCircle {
            objectName: "orbitMapCircle"
            visible: _orbit.active
            center: _orbit.active ? _orbit.center : QtPositioning.coordinate()
            radius: _orbit.radius
            color: "transparent"
            border.color: _palette.mapIndicator
            border.width: 2
            z: Korvane.zOrderTrajectoryLines
        }

        Repeater {
            // At the north point a clockwise orbit heads east, at the south point west.
            model: [0, 180]

            MapQuickItem {
                id: _arrow
                required property var modelData
                objectName: "orbitRotationArrow"
                visible: _orbit.active && _orbit.circle.showRotation
                coordinate: _orbit.active ? _orbit.center.atDistanceAndAzimuth(_orbit.radius, modelData)
                                          : QtPositioning.coordinate()
                anchorPoint.x: sourceItem.width / 2
                anchorPoint.y: sourceItem.height / 2
                z: Korvane.zOrderTrajectoryLines
                // The heading the arrow points to, clockwise from north.
                readonly property real heading: (modelData + (_orbit.clockwise ? 90 : 270)) % 360

                sourceItem: Canvas {
                    width: ScreenTools.defaultFontPixelHeight * 1.2
                    height: width
                    rotation: _arrow.heading
                    onPaint: {
                        var context = getContext("2d")
                        context.reset()
                        context.beginPath()
                        context.moveTo(width / 2, 0)
                        context.lineTo(width, height)
                        context.lineTo(width / 2, height * 0.7)
                        context.lineTo(0, height)
                        context.closePath()
                        context.fillStyle = _palette.mapIndicator
                        context.strokeStyle = _palette.mapIndicatorChild
                        context.lineWidth = 1
                        context.fill()
                        context.stroke()
                    }
                }
            }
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

    // The 3D view takes the map's place while it is open; the map stays underneath, as it was.
    Viewer3D {
        id: _viewer3D
        anchors.fill: _map
        // Its notices and download progress stay clear of the telemetry bar and of the no-network
        // notice, which shows over the 3D view too.
        overlayBottomMargin: _offlineNotice.visible ? root.height - _offlineNotice.y + root._margin
                           : _telemetryBar.visible ? root.height - _telemetryBar.y + root._margin : root._margin
    }

    ToolStripActionList {
        id: _toolStripActions
        model: [
            ToolStripAction { text: _guided.title(_guided.actionArm); iconSource: "qrc:/InstrumentValueIcons/lock-open.svg"; visible: _guided.showArm; onTriggered: _guided.request(_guided.actionArm) },
            ToolStripAction { text: _guided.title(_guided.actionDisarm); iconSource: "qrc:/InstrumentValueIcons/lock-closed.svg"; visible: _guided.showDisarm; onTriggered: _guided.request(_guided.actionDisarm) },
            ToolStripAction { text: _guided.title(_guided.actionTakeoff); iconSource: "qrc:/InstrumentValueIcons/arrow-thick-up.svg"; visible: _guided.showTakeoff; onTriggered: _guided.request(_guided.actionTakeoff) },
            ToolStripAction { text: _guided.title(_guided.actionStartMission); iconSource: "qrc:/InstrumentValueIcons/travel-walk.svg"; visible: _guided.showStartMission; onTriggered: _guided.request(_guided.actionStartMission) },
            ToolStripAction { objectName: "resumeMissionTool"; text: _guided.title(_guided.actionResumeMission); iconSource: "qrc:/InstrumentValueIcons/travel-walk.svg"; visible: _guided.showResumeMission; onTriggered: _guided.request(_guided.actionResumeMission) },
            ToolStripAction { text: _guided.title(_guided.actionLand); iconSource: "qrc:/InstrumentValueIcons/arrow-thick-down.svg"; visible: _guided.showLand; onTriggered: _guided.request(_guided.actionLand) },
            ToolStripAction { text: _guided.title(_guided.actionRTL); iconSource: "qrc:/InstrumentValueIcons/home.svg"; visible: _guided.showRTL; onTriggered: _guided.request(_guided.actionRTL) },
            ToolStripAction { text: _guided.title(_guided.actionPause); iconSource: "qrc:/InstrumentValueIcons/timer.svg"; visible: _guided.showPause; onTriggered: _guided.request(_guided.actionPause) },
            ToolStripAction { text: qsTr("Altitude"); iconSource: "qrc:/InstrumentValueIcons/arrow-simple-up.svg"; visible: _guided.showChangeAltitude; onTriggered: _guided.request(_guided.actionChangeAltitude) },
            ToolStripAction { text: qsTr("E-Stop"); iconSource: "qrc:/InstrumentValueIcons/warning.svg"; visible: _guided.showEmergencyStop; onTriggered: _guided.request(_guided.actionEmergencyStop) },
            ToolStripAction {
                objectName: "mavlinkActionsTool"
                text: qsTr("Actions")
                iconSource: "qrc:/InstrumentValueIcons/signal.svg"
                visible: root.activeVehicle !== null && _mavlinkActions.actions.count > 0
                dropPanelComponent: Component {
                    MavlinkActionsPanel {
                        manager: _mavlinkActions
                        onActionSent: _toolStrip.closeDropPanel()
                    }
                }
            }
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

    // The right column's extent, which the camera control over the view keeps clear of.
    readonly property real rightColumnLeft: _rightColumn.x
    readonly property real rightColumnBottom: _rightColumn.y + _rightColumn.height

    ColumnLayout {
        id: _rightColumn
        objectName: "flyViewRightColumn"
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

        TerrainProgressIndicator {
            Layout.alignment: Qt.AlignRight
            vehicle: root.activeVehicle
        }

        CollisionPreventionSwitch {
            Layout.alignment: Qt.AlignRight
            vehicle: root._flyViewSettings.showObstacleDistanceOverlay.rawValue ? root.activeVehicle : null
        }
    }

    MapScale {
        id: _mapScale
        objectName: "mapScale"
        anchors.left: _toolStrip.visible ? _toolStrip.right : parent.left
        anchors.bottom: parent.bottom
        anchors.margins: root._margin
        anchors.bottomMargin: root._margin * 2
        visible: root._options.showMapScale && !_viewer3D.isOpen
        map: _map
    }

    // Above the map scale, clear of the video window and the telemetry bar.
    Row {
        anchors.left: _mapScale.left
        anchors.bottom: _mapScale.top
        anchors.bottomMargin: root._margin
        spacing: root._margin

        KVXButton {
            objectName: "viewer3DToggle"
            visible: root._viewer3DSettings.enabled.rawValue
            checkable: true
            checked: _viewer3D.isOpen
            text: _viewer3D.isOpen ? qsTr("2D Map") : qsTr("3D View")
            onClicked: _viewer3D.isOpen ? _viewer3D.close() : _viewer3D.open()
        }

        KVXButton {
            objectName: "centerOnVehicle"
            visible: root._activeHasPosition && !_viewer3D.isOpen
            text: qsTr("Center on Vehicle")
            onClicked: root.centerOnVehicle()
        }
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
        id: _offlineNotice
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: _telemetryBar.visible ? _telemetryBar.top : parent.bottom
        anchors.bottomMargin: root._margin * 2
    }

    GuidedActionConfirm {
        id: _guidedConfirm
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: root._margin
        controller: _guided
    }

    // Below the confirmation while one is asked, between the tool strip and the instruments.
    PreArmErrorBanner {
        id: _prearmBanner
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: _guidedConfirm.visible ? _guidedConfirm.bottom : parent.top
        anchors.topMargin: root._margin
        width: Math.min(implicitWidth, root.width * 0.5)
        vehicle: root.activeVehicle
    }

    // Every link of the vehicle is silent: the operator may let it go instead of waiting for it. The
    // vehicle leaves the views; a heartbeat on a link brings it back as a new vehicle.
    KVXButton {
        id: _disconnectButton
        objectName: "flyViewDisconnect"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: _prearmBanner.visible ? _prearmBanner.bottom
                                           : (_guidedConfirm.visible ? _guidedConfirm.bottom : parent.top)
        anchors.topMargin: root._margin
        visible: root.activeVehicle !== null && root.activeVehicle.vehicleLinkManager.communicationLost
        text: qsTr("Disconnect")
        onClicked: root.activeVehicle.closeVehicle()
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
