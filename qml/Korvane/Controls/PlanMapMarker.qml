import QtQuick
import QtPositioning

import Korvane
import Korvane.Controllers
import Korvane.Location

// A labelled plan marker at a coordinate of the map. Clicking it emits clicked; while draggable the
// operator drags it and moved follows with each new position (rounded as the plan view's map
// positions are), between dragStarted at the press and dragFinished at the release.
MapQuickItem {
    id: root

    property var map: null
    property string label: ""
    property bool checked: false
    property bool small: false
    property bool alert: false
    property bool draggable: false
    property bool clickable: true

    signal clicked()
    signal moved(var coordinate)
    // A press that may start a drag, and the end of a drag that moved the marker.
    signal dragStarted()
    signal dragFinished()

    parent: map
    anchorPoint.x: sourceItem.width / 2
    anchorPoint.y: sourceItem.height / 2
    z: Korvane.zOrderWaypointIndicators

    sourceItem: MissionItemIndexLabel {
        id: _label

        property point _pressOffset
        property bool _moved: false

        label: root.label
        checked: root.checked
        small: root.small
        alert: root.alert
        // The label takes the mouse itself: one item a marker, not two, for a plan of thousands.
        interactive: root.clickable || root.draggable

        onPressed: (position) => {
            _pressOffset = Qt.point(position.x - root.anchorPoint.x, position.y - root.anchorPoint.y)
            _moved = false
            if (root.draggable) {
                root.dragStarted()
            }
        }
        onReleased: {
            if (root.draggable) {
                root.dragFinished()
            }
        }
        onPositionChanged: (position) => {
            if (!root.draggable || !root.map) {
                return
            }
            _moved = true
            var point = _label.mapToItem(root.map, position.x - _pressOffset.x, position.y - _pressOffset.y)
            root.moved(PlanViewSupport.mapCoordinate(root.map.toCoordinate(point)))
        }
        onClicked: {
            if (!_moved && root.clickable) {
                root.clicked()
            }
        }
    }
}
