import QtQuick
import QtPositioning

import Korvane
import Korvane.Location

// A structure scan on the plan map: the editable outline of the structure, the orbit flown around
// it, the entry marker, and the legs of its flight path that collide with the terrain in red.
Item {
    id: root

    property var map: null
    property var vehicle: null
    property var object: null
    property bool interactive: true

    signal clicked(int sequenceNumber)

    readonly property bool _current: object ? object.isCurrentItem : false

    readonly property color _areaColor: "white"

    KVXMapPolygonVisuals {
        objectName: "structurePolygon"
        map: root.map
        mapPolygon: root.object ? root.object.structurePolygon : null
        interactive: root.interactive && root._current
        // A light veil that leaves the ground readable; a terrain collision shows red on the legs
        // that hit (and in the terrain profile), never as a red area that reads as an error.
        interiorColor: root._areaColor
        altColor: root._areaColor
        interiorOpacity: 0.35
        opacity: root.opacity
        borderColor: "black"
    }

    MapPolygon {
        objectName: "structureFlightPolygon"
        parent: root.map
        path: root.object ? root.object.flightPolygon.path : []
        color: "transparent"
        border.width: 2
        border.color: "white"
        opacity: root.opacity
        z: Korvane.zOrderWaypointLines + 1
    }

    MapSegmentLines {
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
        objectName: "structureEntryMarker"
        map: root.map
        visible: root.object ? root.object.coordinate.isValid && root.object.flightPolygon.count > 2 : false
        opacity: root.opacity
        coordinate: root.object ? root.object.coordinate : QtPositioning.coordinate()
        label: root.object ? root.object.sequenceNumber : ""
        checked: root._current
        clickable: root.interactive
        onClicked: root.clicked(root.object.sequenceNumber)
    }
}
