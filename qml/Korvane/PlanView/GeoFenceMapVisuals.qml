import QtQuick
import QtPositioning

import Korvane
import Korvane.Controllers
import Korvane.Controls
import Korvane.Location

// The geofence on the plan map: inclusion shapes green, exclusion shapes red, each editable while
// the fence is being edited; the firmware's own circular fence around the planned home position;
// the breach return point, which the operator drags or places with a click in the fence layer.
Item {
    id: root

    property var map: null
    property var geoFenceController: null
    property var homePosition: QtPositioning.coordinate()
    property bool interactive: false

    readonly property color _inclusionColor: "#4caf50"
    readonly property color _exclusionColor: "#e53935"

    Repeater {
        model: root.geoFenceController ? root.geoFenceController.polygons : 0

        KVXMapPolygonVisuals {
            objectName: "fencePolygon"
            map: root.map
            mapPolygon: model.object
            interactive: root.interactive && model.object.interactive
            interiorColor: model.object.inclusion ? root._inclusionColor : root._exclusionColor
            interiorOpacity: 0.2
            borderWidth: 2
            borderColor: model.object.inclusion ? root._inclusionColor : root._exclusionColor
            opacity: root.opacity
        }
    }

    Repeater {
        model: root.geoFenceController ? root.geoFenceController.circles : 0

        Item {
            id: _circle
            readonly property var _fence: model.object
            readonly property bool _editable: root.interactive && _fence.interactive
            readonly property color _color: _fence.inclusion ? root._inclusionColor : root._exclusionColor

            MapCircle {
                objectName: "fenceCircle"
                parent: root.map
                center: _circle._fence.center
                radius: _circle._fence.radius.rawValue
                color: Qt.rgba(_circle._color.r, _circle._color.g, _circle._color.b, 0.2)
                border.width: 2
                border.color: _circle._color
                opacity: root.opacity
                z: Korvane.zOrderMapItems - 2
            }

            PlanMapMarker {
                map: root.map
                visible: _circle._editable
                coordinate: _circle._fence.center
                small: true
                label: ""
                clickable: false
                draggable: true
                onMoved: (coordinate) => _circle._fence.center = coordinate
            }

            // The radius handle on the circle's east side.
            PlanMapMarker {
                map: root.map
                visible: _circle._editable
                coordinate: _circle._fence.center.atDistanceAndAzimuth(_circle._fence.radius.rawValue, 90)
                small: true
                label: "\u2194"
                clickable: false
                draggable: true
                onMoved: (coordinate) => _circle._fence.radius.rawValue = Math.max(1, _circle._fence.center.distanceTo(coordinate))
            }
        }
    }

    MapCircle {
        objectName: "fenceParamCircle"
        parent: root.map
        visible: root.geoFenceController !== null && root.geoFenceController.paramCircularFence > 0
                 && root.homePosition.isValid
        center: root.homePosition
        radius: root.geoFenceController ? root.geoFenceController.paramCircularFence : 0
        color: "transparent"
        border.width: 2
        border.color: "orange"
        opacity: root.opacity
        z: Korvane.zOrderMapItems - 2
    }

    PlanMapMarker {
        objectName: "fenceBreachReturn"
        map: root.map
        visible: root.geoFenceController !== null && root.geoFenceController.breachReturnPoint.isValid
        coordinate: root.geoFenceController ? root.geoFenceController.breachReturnPoint : QtPositioning.coordinate()
        label: qsTr("B")
        clickable: false
        draggable: root.interactive
        opacity: root.opacity
        onMoved: (coordinate) => root.geoFenceController.breachReturnPoint = coordinate
    }
}
