import QtQuick
import QtPositioning

import Korvane
import Korvane.Controls
import Korvane.Location

// The rally points on the plan map: a marker each, the current one highlighted and draggable while
// rally points are being edited; a click selects one.
Item {
    id: root

    property var map: null
    property var rallyPointController: null
    property bool interactive: false

    Repeater {
        model: root.rallyPointController ? root.rallyPointController.points : 0

        PlanMapMarker {
            objectName: "rallyPointMarker"
            map: root.map
            coordinate: model.object.coordinate
            label: qsTr("R")
            checked: root.rallyPointController.currentRallyPoint === model.object
            clickable: root.interactive
            draggable: root.interactive && checked
            opacity: root.opacity
            onClicked: root.rallyPointController.currentRallyPoint = model.object
            onMoved: (coordinate) => model.object.coordinate = coordinate
        }
    }
}
