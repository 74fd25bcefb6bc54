import QtQuick
import QtPositioning

import Korvane
import Korvane.Controllers
import Korvane.Location

// A labelled plan marker at a coordinate of the map. Clicking it emits clicked; while draggable the
// operator drags it and moved follows with each new position (rounded as the plan view's map
// positions are).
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

    parent: map
    anchorPoint.x: sourceItem.width / 2
    anchorPoint.y: sourceItem.height / 2
    z: Korvane.zOrderWaypointIndicators

    sourceItem: MissionItemIndexLabel {
        id: _label
        label: root.label
        checked: root.checked
        small: root.small
        alert: root.alert

        MouseArea {
            id: _mouse
            anchors.fill: parent
            enabled: root.clickable || root.draggable
            preventStealing: true
            property point _pressOffset
            property bool _moved: false
            onPressed: (mouse) => {
                _pressOffset = Qt.point(mouse.x - root.anchorPoint.x, mouse.y - root.anchorPoint.y)
                _moved = false
            }
            onPositionChanged: (mouse) => {
                if (!root.draggable || !root.map) {
                    return
                }
                _moved = true
                var point = _label.mapToItem(root.map, mouse.x - _pressOffset.x, mouse.y - _pressOffset.y)
                root.moved(PlanViewSupport.mapCoordinate(root.map.toCoordinate(point)))
            }
            onClicked: {
                if (!_moved && root.clickable) {
                    root.clicked()
                }
            }
        }
    }
}
