import QtQuick
import QtQuick3D
import QtPositioning

import Korvane
import Korvane.Viewer3D
import Viewer3D.Models3D.Drones

// One vehicle of the 3D scene: its model and its plan as markers joined by path segments.
Node {
    id: root

    property var _backendQml: null
    property var _vehicle: null
    property var _planMasterController: null

    readonly property var _settings: Korvane.settingsManager.viewer3DSettings
    readonly property real _altitudeBias: Number(_settings.altitudeBias.rawValue)
    readonly property var _gpsRef: _backendQml ? _backendQml.gpsRef : QtPositioning.coordinate(0, 0, 0)
    readonly property var _missionController: _planMasterController ? _planMasterController.missionController : null
    readonly property var _visualItems: _missionController ? _missionController.visualItems : null
    property bool _hasReturnToLaunch: false

    readonly property alias waypointList: _waypoints
    readonly property alias pathList: _path

    // Commands drawn: waypoint, return to launch, takeoff and the two region-of-interest commands.
    function isItemAcceptable(item) {
        return [16, 20, 22, 195, 201].indexOf(item.command) >= 0
    }
    function isLaunchItem(item) {
        return item.abbreviation === "L"
    }
    function isReturnToLaunchItem(item) {
        return item.command === 20
    }
    function getItemName(item) {
        if (isLaunchItem(item) || isReturnToLaunchItem(item)) {
            return qsTr("L")
        }
        if (item.isTakeoffItem) {
            return qsTr("T")
        }
        if (item.specifiesCoordinate) {
            switch (item.command) {
            case 16: return qsTr("W")
            case 22: return qsTr("T")
            case 195:
            case 201: return qsTr("R")
            }
        }
        return "null"
    }

    function _local(coordinate, altitude) {
        _converter.coordinate = QtPositioning.coordinate(coordinate.latitude, coordinate.longitude, altitude)
        var local = _converter.localCoordinate
        return { x: local.x, y: local.y, z: local.z }
    }

    // The point an item is drawn at; return to launch goes home at the altitude of the item before
    // it (the takeoff's when it follows the takeoff directly, the ground when nothing came before).
    function _itemPoint(item, previousAltitude) {
        if (isReturnToLaunchItem(item)) {
            var home = _vehicle && _vehicle.homePosition.isValid ? _vehicle.homePosition : item.coordinate
            return _local(home, previousAltitude)
        }
        return _local(item.coordinate, item.coordinate.altitude)
    }

    function addMissionItemsToListModel() {
        _waypoints.clear()
        _hasReturnToLaunch = false
        if (!_visualItems) {
            return
        }
        var previousAltitude = 0
        for (var i = 0; i < _visualItems.count; i++) {
            var item = _visualItems.get(i)
            if (isLaunchItem(item) || !isItemAcceptable(item)) {
                continue
            }
            var name = getItemName(item)
            var point = _itemPoint(item, previousAltitude)
            _hasReturnToLaunch = _hasReturnToLaunch || isReturnToLaunchItem(item)
            _waypoints.append({ x: point.x, y: point.y, z: point.z, itemName: name, itemIndex: item.sequenceNumber })
            if (name === "L" || name === "W" || item.isTakeoffItem) {
                previousAltitude = point.z
            }
        }
    }

    function addSegmentToMissionPathModel() {
        _path.clear()
        if (!_visualItems) {
            return
        }
        var previous = null
        for (var i = 0; i < _visualItems.count; i++) {
            var item = _visualItems.get(i)
            if (isLaunchItem(item)) {
                continue
            }
            if (item.isTakeoffItem) {
                previous = _local(item.coordinate, item.coordinate.altitude)
                continue
            }
            if (previous === null || !isItemAcceptable(item)) {
                continue
            }
            var name = getItemName(item)
            if (name !== "L" && name !== "W") {
                continue
            }
            var point = _itemPoint(item, previous.z)
            _path.append({ x_1: previous.x, y_1: previous.y, z_1: previous.z, x_2: point.x, y_2: point.y, z_2: point.z,
                           color: isReturnToLaunchItem(item) ? "red" : "orange" })
            previous = point
        }
    }

    function _rebuild() {
        addMissionItemsToListModel()
        addSegmentToMissionPathModel()
    }

    GeoCoordinateType {
        id: _converter
        gpsRef: root._gpsRef
    }

    ListModel { id: _waypoints }
    ListModel { id: _path }

    Component.onCompleted: _rebuild()
    on_VisualItemsChanged: _rebuild()
    on_GpsRefChanged: _rebuild()

    Connections {
        target: root._missionController
        function onVisualItemsChanged() { root._rebuild() }
    }
    Connections {
        target: root._vehicle
        function onHomePositionChanged() { if (root._hasReturnToLaunch) root._rebuild() }
    }

    DroneModelDjiF450 {
        objectName: "vehicleModel"
        vehicle: root._vehicle
        modelScale: 0.05
        altitudeBias: root._altitudeBias
        gpsRef: root._gpsRef
    }

    Repeater3D {
        model: _waypoints
        delegate: Waypoint3DModel {
            missionItem: model
            altitudeBias: root._altitudeBias
        }
    }

    Repeater3D {
        model: _path
        delegate: Line3D {
            p_1: Qt.vector3d(model.x_1 * 10, model.y_1 * 10, (model.z_1 + root._altitudeBias) * 10)
            p_2: Qt.vector3d(model.x_2 * 10, model.y_2 * 10, (model.z_2 + root._altitudeBias) * 10)
            lineWidth: 8
            color: model.color
        }
    }
}
