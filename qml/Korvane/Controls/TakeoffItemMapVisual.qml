import QtQuick
import QtPositioning

import Korvane
import Korvane.Controllers
import Korvane.Location

// A takeoff item on the plan map: its "T" marker and, where the vehicle launches elsewhere, the launch
// marker and the line from the launch to the takeoff point. While the new takeoff waits for its
// place (the launch wizard), the next click on the map gives the launch point, and with it the
// takeoff point.
Item {
    id: root

    property var map: null
    property var vehicle: null
    property var object: null
    property bool interactive: true

    signal clicked(int sequenceNumber)

    readonly property bool _unplaced: object !== null && object.wizardMode
                                      && (!object.launchCoordinate.isValid
                                          || (object.specifiesCoordinate && !object.coordinate.isValid))
    readonly property bool _separateLaunch: object && !object.launchTakeoffAtSameLocation
                                            && object.launchCoordinate.isValid

    MapPolyline {
        parent: root.map
        visible: root._separateLaunch && root.object.coordinate.isValid
        path: visible ? [root.object.launchCoordinate, root.object.coordinate] : []
        line.width: 2
        line.color: "white"
        opacity: root.opacity
        z: Korvane.zOrderWaypointLines
    }

    PlanMapMarker {
        objectName: "planLaunchMarker"
        map: root.map
        visible: root._separateLaunch
        opacity: root.opacity
        coordinate: root.object ? root.object.launchCoordinate : QtPositioning.coordinate()
        label: qsTr("L")
        small: true
        checked: root.object ? root.object.isCurrentItem : false
        clickable: root.interactive
        draggable: root.interactive && checked
        onClicked: root.clicked(root.object.sequenceNumber)
        onMoved: (coordinate) => root.object.launchCoordinate = coordinate
    }

    // A takeoff whose command has no position of its own (ArduPilot's) is shown, and dragged, at the
    // launch position.
    PlanMapMarker {
        objectName: "planItemMarker"
        readonly property bool _atLaunch: root.object !== null && !root.object.specifiesCoordinate
        map: root.map
        visible: root.object !== null && (_atLaunch ? root.object.launchCoordinate.isValid
                                                    : root.object.coordinate.isValid)
        opacity: root.opacity
        coordinate: root.object ? (_atLaunch ? root.object.launchCoordinate : root.object.coordinate)
                                : QtPositioning.coordinate()
        label: qsTr("T")
        checked: root.object ? root.object.isCurrentItem : false
        clickable: root.interactive
        draggable: root.interactive && checked
        onClicked: root.clicked(root.object.sequenceNumber)
        onMoved: (coordinate) => {
            if (_atLaunch) {
                root.object.launchCoordinate = coordinate
            } else {
                root.object.coordinate = coordinate
            }
        }
    }

    MouseArea {
        objectName: "takeoffLaunchClick"
        parent: root.map
        anchors.fill: parent
        visible: root.interactive && root._unplaced
        z: Korvane.zOrderWidgets - 1
        onClicked: (mouse) => {
            var vehicle = root.vehicle
            root.object.launchCoordinate = PlanViewSupport.mapCoordinate(root.map.toCoordinate(Qt.point(mouse.x, mouse.y)))
            // A plane still has to point its climb-out; the others are done.
            if (root.object.launchTakeoffAtSameLocation || !vehicle || !vehicle.fixedWing) {
                root.object.wizardMode = false
            }
        }
    }
}
