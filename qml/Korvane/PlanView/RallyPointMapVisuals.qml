import QtQml
import QtQuick
import QtPositioning

import Korvane
import Korvane.Controls
import Korvane.Location

// The rally points on the plan map: a marker each, the current one highlighted and draggable while
// rally points are being edited; a click selects one. The markers put themselves on the map, so an
// Instantiator makes them: a Repeater would try to stack delegates that are no longer its siblings.
Item {
    id: root

    property var map: null
    property var rallyPointController: null
    property bool interactive: false

    Instantiator {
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
