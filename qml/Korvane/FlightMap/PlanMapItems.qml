import QtQuick
import QtPositioning

import Korvane
import Korvane.Location
import Korvane.ScreenTools

// A plan drawn on a map, read-only: the mission's flight path and its numbered items (the current
// one highlighted), the geofence polygons and circles (inclusion green, exclusion red) with the
// breach return point, and the rally points. It draws plain lists, whatever source fills them.
Item {
    id: root

    // The Map to draw on; the map items are placed in it.
    property var map: null
    // { coordinate, sequenceNumber, current }
    property var missionItems: []
    property var missionPath: []
    // { path, inclusion }
    property var fencePolygons: []
    // { center, radius, inclusion }
    property var fenceCircles: []
    property var breachReturnPoint: QtPositioning.coordinate()
    property var rallyPoints: []

    readonly property color _pathColor: "#ffd54f"
    readonly property color _inclusionColor: "#4caf50"
    readonly property color _exclusionColor: "#e53935"
    readonly property real _markerSize: ScreenTools.defaultFontPixelHeight * 1.3

    objectName: "planMapItems"

    MapPolyline {
        objectName: "planMissionPath"
        parent: root.map
        path: root.missionPath
        line.width: 3
        line.color: root._pathColor
        z: Korvane.zOrderWaypointLines
    }

    MapItemView {
        parent: root.map
        model: root.fencePolygons
        delegate: MapPolygon {
            objectName: "planFencePolygon"
            path: modelData.path
            color: Qt.rgba(0, 0, 0, 0)
            border.width: 3
            border.color: modelData.inclusion ? root._inclusionColor : root._exclusionColor
            z: Korvane.zOrderMapItems
        }
    }

    MapItemView {
        parent: root.map
        model: root.fenceCircles
        delegate: MapCircle {
            objectName: "planFenceCircle"
            center: modelData.center
            radius: modelData.radius
            color: Qt.rgba(0, 0, 0, 0)
            border.width: 3
            border.color: modelData.inclusion ? root._inclusionColor : root._exclusionColor
            z: Korvane.zOrderMapItems
        }
    }

    MapItemView {
        parent: root.map
        model: root.missionItems
        delegate: MapQuickItem {
            objectName: "planMissionItem"
            coordinate: modelData.coordinate
            anchorPoint.x: sourceItem.width / 2
            anchorPoint.y: sourceItem.height / 2
            z: Korvane.zOrderWaypointIndicators

            sourceItem: Rectangle {
                width: root._markerSize
                height: width
                radius: width / 2
                color: modelData.current ? "#43a047" : "#263238"
                border.color: root._pathColor
                border.width: 2

                Text {
                    anchors.centerIn: parent
                    text: modelData.sequenceNumber
                    color: "white"
                    font.family: ScreenTools.normalFontFamily
                    font.pointSize: ScreenTools.smallFontPointSize
                    font.bold: true
                }
            }
        }
    }

    MapItemView {
        parent: root.map
        model: root.rallyPoints
        delegate: PositionMapItem {
            objectName: "planRallyPoint"
            position: modelData
            label: "R"
            color: "#8e24aa"
        }
    }

    PositionMapItem {
        objectName: "planBreachReturn"
        parent: root.map
        position: root.breachReturnPoint
        label: "B"
        color: root._exclusionColor
    }
}
