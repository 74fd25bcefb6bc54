import QtQuick
import QtPositioning

import Korvane
import Korvane.Location
import Korvane.ScreenTools

// The obstacles the vehicle's distance sensor reports, drawn as a ring around the vehicle: the
// outer circle is the sensor's maximum distance (labelled in metres), and each sector with an
// obstacle inside it is an arc at its distance, red when close, orange beyond half the range.
// Sectors are measured from the vehicle's nose, clockwise.
MapQuickItem {
    id: root

    property var vehicle: null
    property var map: null

    readonly property var _avoidance: vehicle ? vehicle.objectAvoidance : null
    readonly property var distances: _avoidance ? _avoidance.distances : []
    readonly property real increment: _avoidance ? _avoidance.increment : 0
    readonly property real angleOffset: _avoidance ? _avoidance.angleOffset : 0
    // Centimetres as the vehicle sends them; shown in metres.
    readonly property int maxDistance: _avoidance ? _avoidance.maxDistance : 0
    readonly property real maxDistanceMeters: maxDistance / 100
    readonly property real _heading: vehicle ? Number(vehicle.heading.rawValue) : 0
    // The sectors holding an obstacle within range.
    readonly property var sectors: {
        var list = []
        for (var i = 0; i < distances.length; i++) {
            var distance = distances[i]
            if (distance < maxDistance && distance !== 65535) {
                list.push({ angle: i * increment + angleOffset, ratio: distance / maxDistance })
            }
        }
        return list
    }
    readonly property int sectorCount: sectors.length
    readonly property var _coordinate: vehicle ? QtPositioning.coordinate(vehicle.coordinate.latitude,
                                                                          vehicle.coordinate.longitude)
                                               : QtPositioning.coordinate()
    readonly property real _radius: ScreenTools.defaultFontPixelHeight * 6

    objectName: "obstacleOverlay"
    visible: _avoidance !== null && _avoidance.available && maxDistance > 0 && _coordinate.isValid
    coordinate: _coordinate
    anchorPoint.x: _radius
    anchorPoint.y: _radius
    z: Korvane.zOrderVehicles - 1

    sourceItem: Item {
        width: root._radius * 2
        height: root._radius * 2

        Canvas {
            id: _canvas
            anchors.fill: parent
            rotation: (isFinite(root._heading) ? root._heading : 0) - (root.map ? root.map.bearing : 0)

            onPaint: {
                var context = getContext("2d")
                context.reset()
                var centre = width / 2
                var radius = centre - 2
                context.lineWidth = 1
                context.strokeStyle = "rgba(255, 255, 255, 0.8)"
                context.beginPath()
                context.arc(centre, centre, radius, 0, 2 * Math.PI)
                context.stroke()
                context.strokeStyle = "rgba(255, 255, 255, 0.4)"
                context.beginPath()
                context.arc(centre, centre, radius / 2, 0, 2 * Math.PI)
                context.stroke()

                var half = root.increment * Math.PI / 360
                context.lineWidth = Math.max(3, ScreenTools.defaultFontPixelWidth * 0.6)
                for (var i = 0; i < root.sectors.length; i++) {
                    var sector = root.sectors[i]
                    // Canvas angles start at east; the sensor's at the nose.
                    var angle = (sector.angle - 90) * Math.PI / 180
                    context.strokeStyle = sector.ratio < 0.5 ? "#e53935" : "#ff9800"
                    context.beginPath()
                    context.arc(centre, centre, Math.max(2, radius * sector.ratio), angle - half, angle + half)
                    context.stroke()
                }
            }

            Connections {
                target: root
                function onSectorsChanged() { _canvas.requestPaint() }
            }
            Component.onCompleted: requestPaint()
        }

        Text {
            objectName: "obstacleRangeLabel"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: -height / 2
            text: root.maxDistanceMeters.toFixed(root.maxDistanceMeters < 10 ? 1 : 0) + " m"
            color: "white"
            style: Text.Outline
            styleColor: "black"
            font.family: ScreenTools.normalFontFamily
            font.pointSize: ScreenTools.smallFontPointSize
            font.bold: true
        }
    }
}
