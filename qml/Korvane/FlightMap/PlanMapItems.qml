import QtQuick
import QtPositioning

import Korvane
import Korvane.Controls
import Korvane.Location
import Korvane.ScreenTools

// A vehicle's plan drawn on a flight map, read-only, from the plan master controller bound to that
// vehicle: the mission's items as the plan view draws them (nothing draggable; the item the vehicle
// flies to marked), the flight path through them, the geofence polygons and circles (inclusion
// green, exclusion red) with the breach return point, and the rally points. The controller follows
// the vehicle's plan managers, so the drawing changes with every upload, download and clear.
Item {
    id: root

    // The Map to draw on; the map items are placed in it.
    property var map: null
    property var planMasterController: null

    readonly property var _missionController: planMasterController ? planMasterController.missionController : null
    readonly property var _geoFenceController: planMasterController ? planMasterController.geoFenceController : null
    readonly property var _rallyPointController: planMasterController ? planMasterController.rallyPointController
                                                                      : null
    // The mission start item (index 0) is the planned home, which the fly view shows as the vehicle's.
    readonly property bool _hasMission: _missionController !== null && _missionController.visualItems.count > 1

    readonly property color _pathColor: "#ffd54f"
    readonly property color _inclusionColor: "#4caf50"
    readonly property color _exclusionColor: "#e53935"

    objectName: "planMapItems"

    // A take-off or land read from a vehicle without a position of its own carries (0, 0): it is not
    // drawn there, nor flown through.
    function _placed(coordinate) {
        return coordinate.isValid && (coordinate.latitude !== 0 || coordinate.longitude !== 0)
    }
    function _placedPath(path) {
        var placed = []
        for (var i = 0; i < path.length; i++) {
            if (_placed(path[i])) {
                placed.push(path[i])
            }
        }
        return placed
    }

    Repeater {
        model: root._missionController ? root._missionController.visualItems : 0

        MissionItemMapVisual {
            objectName: "planMissionItem"
            map: root.map
            vehicle: root.planMasterController.controllerVehicle
            missionItem: index > 0 && root._placed(model.object.coordinate) ? model.object : null
            visualOpacity: root.opacity
            interactive: false
        }
    }

    MapPolyline {
        objectName: "planMissionPath"
        parent: root.map
        visible: root._hasMission && path.length > 1
        path: root._missionController ? root._placedPath(root._missionController.waypointPath) : []
        line.width: 3
        line.color: root._pathColor
        opacity: root.opacity
        z: Korvane.zOrderWaypointLines
    }

    MapItemView {
        parent: root.map
        model: root._geoFenceController ? root._geoFenceController.polygons : null
        delegate: MapPolygon {
            objectName: "planFencePolygon"
            path: object.path
            color: Qt.rgba(0, 0, 0, 0)
            border.width: 3
            border.color: object.inclusion ? root._inclusionColor : root._exclusionColor
            opacity: root.opacity
            z: Korvane.zOrderMapItems
        }
    }

    MapItemView {
        parent: root.map
        model: root._geoFenceController ? root._geoFenceController.circles : null
        delegate: MapCircle {
            objectName: "planFenceCircle"
            center: object.center
            radius: object.radius.rawValue
            color: Qt.rgba(0, 0, 0, 0)
            border.width: 3
            border.color: object.inclusion ? root._inclusionColor : root._exclusionColor
            opacity: root.opacity
            z: Korvane.zOrderMapItems
        }
    }

    MapItemView {
        parent: root.map
        model: root._rallyPointController ? root._rallyPointController.points : null
        delegate: PositionMapItem {
            objectName: "planRallyPoint"
            position: object.coordinate
            label: "R"
            color: "#8e24aa"
            opacity: root.opacity
        }
    }

    PositionMapItem {
        objectName: "planBreachReturn"
        parent: root.map
        position: root._geoFenceController ? root._geoFenceController.breachReturnPoint : QtPositioning.coordinate()
        label: "B"
        color: root._exclusionColor
        opacity: root.opacity
    }
}
