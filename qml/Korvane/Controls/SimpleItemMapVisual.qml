import QtQuick
import QtPositioning

import Korvane
import Korvane.Location

// A simple item (and the planned home position) on the plan map: its numbered marker, dragged when
// it is the current item, and the loiter circle of loiter commands.
Item {
    id: root

    // Its marker and circle are the map's children: this item draws nothing and stays out of the
    // scene graph.
    visible: false

    property var map: null
    property var vehicle: null
    property var object: null
    property bool interactive: true

    signal clicked(int sequenceNumber)

    readonly property bool _shown: object && object.specifiesCoordinate && object.coordinate.isValid
    readonly property string _label: object ? (object.homePosition ? qsTr("L")
                                                                   : (object.isTakeoffItem || object.isLandCommand
                                                                      ? object.abbreviation.charAt(0) : object.sequenceNumber))
                                            : ""

    MapCircle {
        parent: root.map
        visible: root._shown && root.object.showLoiterRadius !== undefined && root.object.showLoiterRadius
        center: root.object ? root.object.coordinate : QtPositioning.coordinate()
        radius: root.object && root.object.loiterRadius !== undefined ? Math.abs(root.object.loiterRadius) : 0
        color: "transparent"
        border.width: 2
        border.color: "white"
        opacity: root.opacity
        z: Korvane.zOrderMapItems
    }

    PlanMapMarker {
        objectName: "planItemMarker"
        map: root.map
        visible: root._shown
        opacity: root.opacity
        coordinate: root.object ? root.object.coordinate : QtPositioning.coordinate()
        label: root._label
        checked: root.object ? root.object.isCurrentItem : false
        clickable: root.interactive
        draggable: root.interactive && checked
        onClicked: root.clicked(root.object.sequenceNumber)
        onMoved: (coordinate) => root.object.coordinate = coordinate
    }
}
