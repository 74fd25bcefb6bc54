import QtQuick
import QtPositioning

import Korvane
import Korvane.Location
import Korvane.Palette
import Korvane.ScreenTools

// The map drawing of a survey or corridor scan: the area, the transects through the visual
// transect points with the entry and exit arrows (the current item), or only its first and last
// legs (another item with turnarounds), the entry and exit markers with the item's first and last
// numbers, and the legs of its flight path that collide with the terrain in red.
Item {
    id: root

    property var map: null
    property var vehicle: null
    property var object: null
    property bool polygonInteractive: true
    property bool interactive: true

    signal clicked(int sequenceNumber)

    readonly property var _points: object ? object.visualTransectPoints : []
    readonly property bool _turnarounds: object ? object.turnAroundDistance.rawValue != 0 : false
    readonly property int _stride: _turnarounds ? 4 : 2
    readonly property int _transects: Math.floor(_points.length / _stride)
    readonly property int _first: _turnarounds ? 1 : 0
    readonly property int _last: _points.length - (_turnarounds ? 2 : 1)
    readonly property int _lastIndex: _points.length - 1
    readonly property bool _current: object ? object.isCurrentItem : false
    readonly property bool _exitValid: object ? object.exitCoordinate.isValid : false

    // The area's vertex under a marker, taken along when a drag starts on the marker while the area
    // is edited: the marker lies over the handle and keeps its number readable. -1: none.
    property int _markerVertex: -1
    function _vertexUnder(coordinate) {
        var polygon = object ? object.surveyAreaPolygon : null
        if (!polygon || !map) {
            return -1
        }
        var at = map.fromCoordinate(coordinate)
        var reach = ScreenTools.defaultFontPixelHeight * 0.75
        for (var i = 0; i < polygon.count; i++) {
            var vertex = map.fromCoordinate(polygon.vertexCoordinate(i))
            if (Math.abs(vertex.x - at.x) <= reach && Math.abs(vertex.y - at.y) <= reach) {
                return i
            }
        }
        return -1
    }
    function _markerDragStarted(coordinate) {
        _markerVertex = _vertexUnder(coordinate)
    }
    function _markerMoved(coordinate) {
        if (_markerVertex >= 0) {
            object.surveyAreaPolygon.adjustVertex(_markerVertex, coordinate)
        }
    }
    function _markerDragFinished() {
        if (_markerVertex >= 0) {
            object.surveyAreaPolygon.verifyClockwiseWinding()
        }
        _markerVertex = -1
    }

    function _pair(from, to) {
        return from >= 0 && to >= 0 && from < _points.length && to < _points.length ? [_points[from], _points[to]] : []
    }

    KVXPalette {
        id: _palette
    }

    property alias areaVisuals: _area

    KVXMapPolygonVisuals {
        id: _area
        objectName: "transectAreaPolygon"
        map: root.map
        mapPolygon: root.object ? root.object.surveyAreaPolygon : null
        interactive: root.polygonInteractive && root.interactive && root._current
        // The area turns the collision colour while any of its legs hits the terrain, so that a
        // plan that would fly into the ground cannot be missed; the legs that hit are red as well.
        interiorColor: _palette.surveyPolygonInterior
        altColor: _palette.surveyPolygonTerrainCollision
        interiorOpacity: 0.5
        opacity: root.opacity
        borderWidth: 1
        borderColor: "black"
    }

    MapPolyline {
        objectName: "transectPath"
        parent: root.map
        visible: root._current
        path: visible ? root._points : []
        line.width: 2
        line.color: "white"
        opacity: root.opacity
        z: Korvane.zOrderWaypointLines + 1
    }

    // Another item with turnarounds: where the pattern is entered and left.
    MapSegmentLines {
        objectName: "transectEndLegs"
        parent: root.map
        visible: !root._current && root._turnarounds && root._points.length >= 2
        lines: visible ? root._pair(0, 1).concat(root._pair(root._lastIndex - 1, root._lastIndex)) : []
        lineWidth: 2
        color: "white"
        opacity: root.opacity
        z: Korvane.zOrderWaypointLines + 1
    }

    MapSegmentLines {
        objectName: "transectEntryArrows"
        parent: root.map
        visible: root._current && root._transects > 0
        lines: visible ? root._pair(root._first, root._first + 1)
                         .concat(root._transects > 3 ? root._pair(root._first + root._stride, root._first + root._stride + 1) : [])
                       : []
        drawLines: false
        arrowPosition: 1
        lineWidth: 2
        color: "white"
        opacity: root.opacity
        z: Korvane.zOrderWaypointLines + 2
    }

    MapSegmentLines {
        objectName: "transectExitArrow"
        parent: root.map
        visible: root._current && root._transects > 0
        lines: visible ? root._pair(root._last - 1, root._last) : []
        drawLines: false
        arrowPosition: 3
        lineWidth: 2
        color: "white"
        opacity: root.opacity
        z: Korvane.zOrderWaypointLines + 2
    }

    MapSegmentLines {
        objectName: "transectSecondExitArrow"
        parent: root.map
        visible: root._current && root._transects > 3
        lines: visible ? root._pair(root._last - root._stride - 1, root._last - root._stride) : []
        drawLines: false
        arrowPosition: 13
        lineWidth: 2
        color: "white"
        opacity: root.opacity
        z: Korvane.zOrderWaypointLines + 2
    }

    // Only the colliding legs show: red over the white transects.
    MapSegmentLines {
        objectName: "transectCollisions"
        parent: root.map
        model: root.object ? root.object.flightPathSegments : null
        alternateProperty: "terrainCollision"
        color: "transparent"
        alternateColor: "red"
        lineWidth: 3
        opacity: root.opacity
        z: Korvane.zOrderWaypointLines + 3
    }

    PlanMapMarker {
        objectName: "transectEntryMarker"
        map: root.map
        visible: root._exitValid
        opacity: root.opacity
        coordinate: root.object ? root.object.coordinate : QtPositioning.coordinate()
        label: root.object ? root.object.sequenceNumber : ""
        checked: root._current
        clickable: root.interactive
        // While the area is edited a drag from the marker moves the corner handle under it.
        draggable: _area.interactive
        // Over the area's vertex handles, so that the numbers stay readable at the corners.
        z: Korvane.zOrderMapItems + 1
        onClicked: root.clicked(root.object.sequenceNumber)
        onDragStarted: root._markerDragStarted(coordinate)
        onMoved: (coordinate) => root._markerMoved(coordinate)
        onDragFinished: root._markerDragFinished()
    }

    PlanMapMarker {
        objectName: "transectExitMarker"
        map: root.map
        visible: root._exitValid
        opacity: root.opacity
        coordinate: root.object ? root.object.exitCoordinate : QtPositioning.coordinate()
        label: root.object ? root.object.lastSequenceNumber : ""
        checked: root._current
        // As the entry marker.
        clickable: root.interactive
        draggable: _area.interactive
        z: Korvane.zOrderMapItems + 1
        onClicked: root.clicked(root.object.sequenceNumber)
        onDragStarted: root._markerDragStarted(coordinate)
        onMoved: (coordinate) => root._markerMoved(coordinate)
        onDragFinished: root._markerDragFinished()
    }
}
