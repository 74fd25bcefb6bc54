import QtQuick
import QtPositioning

import Korvane
import Korvane.Location
import Korvane.Palette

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

    KVXPalette {
        id: _palette
    }

    KVXMapPolygonVisuals {
        objectName: "structurePolygon"
        map: root.map
        mapPolygon: root.object ? root.object.structurePolygon : null
        interactive: root.interactive && root._current
        // The area turns the collision colour while any of its legs hits the terrain, so that a
        // plan that would fly into the ground cannot be missed; the legs that hit are red as well.
        interiorColor: _palette.surveyPolygonInterior
        altColor: _palette.surveyPolygonTerrainCollision
        interiorOpacity: 0.5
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
        // Under the markers, whose numbers the red legs would otherwise cross out.
        z: Korvane.zOrderWaypointLines + 2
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
