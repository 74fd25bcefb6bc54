import QtQuick
import QtPositioning

import Korvane
import Korvane.Controllers
import Korvane.Location

// A landing pattern on the plan map: the final approach point (with its loiter circle when the
// pattern loiters down to altitude), the line to the landing point and the two draggable markers.
// Until the landing point is placed a click on the map places it.
Item {
    id: root

    property var map: null
    property var vehicle: null
    property var object: null
    property bool interactive: true
    // The landing marker's text ("L" for a plane, "V" for a VTOL).
    property string landingLabel: qsTr("L")

    signal clicked(int sequenceNumber)

    readonly property bool _current: object ? object.isCurrentItem : false
    readonly property bool _placed: object ? object.landingCoordSet : false
    readonly property bool _loiters: object ? !!object.useLoiterToAlt.rawValue : false

    MapCircle {
        objectName: "landingLoiterCircle"
        parent: root.map
        visible: root._placed && root._loiters
        center: root.object ? root.object.finalApproachCoordinate : QtPositioning.coordinate()
        radius: root.object ? Math.abs(root.object.loiterRadius.rawValue) : 0
        color: "transparent"
        border.width: 2
        border.color: "white"
        opacity: root.opacity
        z: Korvane.zOrderMapItems - 1
    }

    MapPolyline {
        objectName: "landingApproachLine"
        parent: root.map
        visible: root._placed
        path: visible ? [root._loiters ? root.object.loiterTangentCoordinate : root.object.finalApproachCoordinate,
                         root.object.landingCoordinate] : []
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
        z: Korvane.zOrderWaypointLines + 3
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
        onMoved: (coordinate) => root.object.finalApproachCoordinate = coordinate
    }

    PlanMapMarker {
        objectName: "landingPointMarker"
        map: root.map
        visible: root._placed
        opacity: root.opacity
        coordinate: root.object ? root.object.landingCoordinate : QtPositioning.coordinate()
        label: root.landingLabel
        checked: root._current
        clickable: root.interactive
        draggable: root.interactive && root._current
        onClicked: root.clicked(root.object.sequenceNumber)
        onMoved: (coordinate) => root.object.landingCoordinate = coordinate
    }

    MouseArea {
        parent: root.map
        anchors.fill: parent
        visible: root.interactive && root.object !== null && !root._placed && root.object.wizardMode
        z: Korvane.zOrderWidgets - 1
        onClicked: (mouse) => {
            root.object.landingCoordinate = PlanViewSupport.mapCoordinate(root.map.toCoordinate(Qt.point(mouse.x, mouse.y)))
            root.object.wizardMode = false
        }
    }
}
