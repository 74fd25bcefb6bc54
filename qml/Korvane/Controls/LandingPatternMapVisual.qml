import QtQuick
import QtPositioning

import Korvane
import Korvane.Controllers
import Korvane.Location

// A landing pattern on the plan map: the final approach point (with its loiter circle when the
// pattern loiters down to altitude), the line to the landing point and the two draggable markers.
// Until the landing point is placed, a click on the map places it while the item is the current
// one. fixedWing adds the landing area, the glide-slope triangle and its height labels, and moves
// the whole pattern with its landing point; a VTOL's landing point moves alone (the approach point
// stays, heading and distance follow).
Item {
    id: root

    property var map: null
    property var vehicle: null
    property var object: null
    property bool interactive: true
    property bool fixedWing: true

    signal clicked(int sequenceNumber)

    readonly property bool _current: object ? object.isCurrentItem : false
    readonly property bool _placed: object ? object.landingCoordSet : false
    readonly property bool _loiters: object ? !!object.useLoiterToAlt.rawValue : false
    // Where the glide towards the landing point begins.
    readonly property var _glideStart: object ? (_loiters ? object.loiterTangentCoordinate : object.finalApproachCoordinate)
                                              : QtPositioning.coordinate()
    readonly property bool _showSlope: fixedWing && _placed && _glideStart.isValid
    readonly property var _heights: _showSlope ? PlanViewSupport.glideSlopeHeights(object.landingCoordinate, _glideStart,
                                                                                   object.finalApproachAltitude.rawValue,
                                                                                   object.landingAltitude.rawValue)
                                               : ({})
    readonly property var _units: Korvane.unitsConversion

    function _heightText(meters) {
        if (meters === undefined) {
            return ""
        }
        return Math.trunc(_units.metersToAppSettingsVerticalDistanceUnits(meters)) + " "
                + _units.appSettingsVerticalDistanceUnitsString + "*"
    }

    MapCircle {
        objectName: "landingLoiterCircle"
        parent: root.map
        visible: root._placed && root._loiters
        center: root.object ? root.object.finalApproachCoordinate : QtPositioning.coordinate()
        radius: root.object ? Math.abs(root.object.loiterRadius.rawValue) : 0
        color: "transparent"
        border.width: 2
        border.color: "green"
        opacity: root.opacity
        z: Korvane.zOrderMapItems - 1
    }

    MapPolygon {
        objectName: "landingArea"
        parent: root.map
        visible: root._showSlope
        path: visible ? PlanViewSupport.landingArea(root.object.landingCoordinate, root._glideStart) : []
        color: Qt.rgba(0, 0.5, 0, 0.5)
        border.width: 0
        opacity: root.opacity
        z: Korvane.zOrderMapItems - 1
    }

    MapPolygon {
        objectName: "glideSlopeTriangle"
        parent: root.map
        visible: root._showSlope
        path: visible ? PlanViewSupport.glideSlopeTriangle(root.object.landingCoordinate, root._glideStart) : []
        color: root.object && root.object.terrainCollision ? Qt.rgba(1, 0, 0, 0.5) : Qt.rgba(1, 0.65, 0, 0.5)
        border.width: 0
        opacity: root.opacity
        z: Korvane.zOrderMapItems - 1
    }

    MapPolyline {
        objectName: "landingApproachLine"
        parent: root.map
        visible: root._placed
        path: visible ? [root._glideStart, root.object.landingCoordinate] : []
        line.width: 3
        line.color: "white"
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

    // The texts on the map: the area's and the slope's names and the slope's heights.
    // (An inline component has no access to this file's ids: what it needs is handed to it.)
    component MapText: MapQuickItem {
        id: _mapText
        property string text: ""
        property bool shown: false
        // Pixels below (positive) or above its coordinate, so that names and heights keep apart
        // and off the markers.
        property real offsetY: 0
        visible: shown && text !== "" && coordinate.isValid
        anchorPoint.x: sourceItem.width / 2
        anchorPoint.y: sourceItem.height / 2 - offsetY
        sourceItem: Rectangle {
            readonly property string text: _mapText.text
            width: _text.implicitWidth + 6
            height: _text.implicitHeight + 2
            radius: 2
            color: "#c0000000"
            Text {
                id: _text
                anchors.centerIn: parent
                text: _mapText.text
                color: "white"
                font.pointSize: 9
            }
        }
    }

    MapText {
        parent: root.map
        shown: root._showSlope
        opacity: root.opacity
        z: Korvane.zOrderMapItems
        objectName: "landingAreaLabel"
        offsetY: 20
        text: qsTr("Landing Area")
        coordinate: root.object ? root.object.landingCoordinate : QtPositioning.coordinate()
    }
    MapText {
        parent: root.map
        shown: root._showSlope
        opacity: root.opacity
        z: Korvane.zOrderMapItems
        objectName: "glideSlopeLabel"
        offsetY: 20
        text: qsTr("Glide Slope")
        coordinate: root._showSlope ? root.object.landingCoordinate.atDistanceAndAzimuth(
                                          root.object.landingCoordinate.distanceTo(root._glideStart) * 0.75,
                                          root.object.landingCoordinate.azimuthTo(root._glideStart))
                                    : QtPositioning.coordinate()
    }
    MapText {
        parent: root.map
        shown: root._showSlope
        opacity: root.opacity
        z: Korvane.zOrderMapItems
        objectName: "glideSlopeNearHeight"
        offsetY: -20
        text: root._heightText(root._heights.nearHeight)
        coordinate: root._heights.nearCoordinate !== undefined ? root._heights.nearCoordinate : QtPositioning.coordinate()
    }
    MapText {
        parent: root.map
        shown: root._showSlope
        opacity: root.opacity
        z: Korvane.zOrderMapItems
        objectName: "glideSlopeMidHeight"
        offsetY: -20
        text: root._heightText(root._heights.midHeight)
        coordinate: root._heights.midCoordinate !== undefined ? root._heights.midCoordinate : QtPositioning.coordinate()
    }

    PlanMapMarker {
        objectName: "landingApproachMarker"
        map: root.map
        visible: root._placed
        opacity: root.opacity
        coordinate: root.object ? root.object.finalApproachCoordinate : QtPositioning.coordinate()
        label: root.object ? root.object.sequenceNumber : ""
        checked: root._current
        clickable: root.interactive
        draggable: root.interactive && root._current
        onClicked: root.clicked(root.object.sequenceNumber)
        // Turned around the landing point: its distance stays.
        onMoved: (coordinate) => {
            var landing = root.object.landingCoordinate
            var distance = landing.distanceTo(root.object.finalApproachCoordinate)
            var turned = landing.atDistanceAndAzimuth(distance, landing.azimuthTo(coordinate))
            root.object.finalApproachCoordinate = PlanViewSupport.mapCoordinate(
                        QtPositioning.coordinate(turned.latitude, turned.longitude, root.object.finalApproachCoordinate.altitude))
        }
    }

    PlanMapMarker {
        objectName: "landingPointMarker"
        map: root.map
        visible: root._placed
        opacity: root.opacity
        coordinate: root.object ? root.object.landingCoordinate : QtPositioning.coordinate()
        label: root.object ? (root.fixedWing ? root.object.lastSequenceNumber : qsTr("Land")) : ""
        checked: root._current
        clickable: root.interactive
        draggable: root.interactive && root._current
        onClicked: root.clicked(root.object.sequenceNumber)
        onMoved: (coordinate) => {
            if (root.fixedWing) {
                root.object.moveLandingPosition(coordinate)
            } else {
                root.object.landingCoordinate = coordinate
            }
        }
    }

    MouseArea {
        objectName: "landingPlacementClick"
        parent: root.map
        anchors.fill: parent
        visible: root.interactive && root.object !== null && !root._placed && root._current
        z: Korvane.zOrderWidgets - 1
        onClicked: (mouse) => {
            root.object.landingCoordinate = PlanViewSupport.mapCoordinate(root.map.toCoordinate(Qt.point(mouse.x, mouse.y)))
            root.object.setLandingHeadingToTakeoffHeading()
        }
    }
}
