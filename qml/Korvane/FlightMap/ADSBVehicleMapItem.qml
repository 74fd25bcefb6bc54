import QtQuick
import QtQuick.Shapes
import QtPositioning

import Korvane
import Korvane.Location
import Korvane.ScreenTools

// One ADS-B target on the map: an aircraft mark pointing along its heading, red while the target is
// an alert, with its callsign and altitude beside it.
MapQuickItem {
    id: root

    property var target: null
    property var map: null

    // A copy, not a reference into the target, which the traffic list may delete first.
    readonly property var _coordinate: target ? QtPositioning.coordinate(target.coordinate.latitude,
                                                                         target.coordinate.longitude)
                                              : QtPositioning.coordinate()
    readonly property string callsign: target ? target.callsign : ""
    readonly property real heading: target ? target.heading : 0
    readonly property real altitude: target ? target.altitude : NaN
    readonly property string labelText: {
        var lines = []
        if (callsign !== "") {
            lines.push(callsign)
        }
        if (isFinite(altitude)) {
            var units = Korvane.unitsConversion
            lines.push(units ? Number(units.metersToAppSettingsVerticalDistanceUnits(altitude)).toFixed(0) + " "
                               + units.appSettingsVerticalDistanceUnitsString
                             : altitude.toFixed(0) + " m")
        }
        return lines.join("\n")
    }
    readonly property real _size: ScreenTools.defaultFontPixelHeight * 2
    // Targets close on screen stack their labels: each one below those of the close targets with a
    // lower address, so no two print over each other.
    readonly property int labelRow: {
        var list = Korvane.adsbVehicleManager ? Korvane.adsbVehicleManager.adsbVehicles : null
        if (!target || !map || !list || !_coordinate.isValid) {
            return 0
        }
        // Read for the binding: the screen places change with them.
        var view = [map.zoomLevel, map.center, map.bearing, map.width, map.height]
        var own = map.fromCoordinate(_coordinate)
        if (!isFinite(own.x) || !isFinite(own.y)) {
            return 0
        }
        var row = 0
        for (var i = 0; i < list.count; i++) {
            var other = list.get(i)
            if (!other || other.icaoAddress >= target.icaoAddress || !other.coordinate.isValid) {
                continue
            }
            var point = map.fromCoordinate(other.coordinate)
            if (Math.abs(point.x - own.x) < ScreenTools.defaultFontPixelWidth * 14
                    && Math.abs(point.y - own.y) < ScreenTools.defaultFontPixelHeight * 3) {
                row++
            }
        }
        return row
    }

    objectName: target ? "adsbTarget_" + target.icaoAddress.toString(16).toUpperCase() : "adsbTarget"
    visible: _coordinate.isValid
    coordinate: _coordinate
    anchorPoint.x: _size / 2
    anchorPoint.y: _size / 2
    z: Korvane.zOrderVehicles - 1

    sourceItem: Item {
        width: root._size
        height: root._size

        Shape {
            id: _plane
            anchors.fill: parent
            rotation: root.heading - (root.map ? root.map.bearing : 0)
            antialiasing: true
            layer.enabled: true
            layer.samples: 4

            // Fuselage, wings and tail seen from above, nose up.
            ShapePath {
                strokeColor: "black"
                strokeWidth: 1
                fillColor: root.target && root.target.alert ? "#e53935" : "#ffffff"
                startX: _plane.width * 0.5; startY: 0
                PathLine { x: _plane.width * 0.58; y: _plane.height * 0.35 }
                PathLine { x: _plane.width * 0.98; y: _plane.height * 0.55 }
                PathLine { x: _plane.width * 0.98; y: _plane.height * 0.63 }
                PathLine { x: _plane.width * 0.58; y: _plane.height * 0.55 }
                PathLine { x: _plane.width * 0.56; y: _plane.height * 0.82 }
                PathLine { x: _plane.width * 0.72; y: _plane.height * 0.94 }
                PathLine { x: _plane.width * 0.72; y: _plane.height * 1.0 }
                PathLine { x: _plane.width * 0.5; y: _plane.height * 0.94 }
                PathLine { x: _plane.width * 0.28; y: _plane.height * 1.0 }
                PathLine { x: _plane.width * 0.28; y: _plane.height * 0.94 }
                PathLine { x: _plane.width * 0.44; y: _plane.height * 0.82 }
                PathLine { x: _plane.width * 0.42; y: _plane.height * 0.55 }
                PathLine { x: _plane.width * 0.02; y: _plane.height * 0.63 }
                PathLine { x: _plane.width * 0.02; y: _plane.height * 0.55 }
                PathLine { x: _plane.width * 0.42; y: _plane.height * 0.35 }
                PathLine { x: _plane.width * 0.5; y: 0 }
            }
        }

        // On a box of its own: the label of a close target drawn over it hides it instead of mixing
        // the two texts into one unreadable one.
        Rectangle {
            objectName: "adsbLabelBox"
            anchors.left: parent.right
            anchors.leftMargin: ScreenTools.defaultFontPixelWidth / 2
            anchors.verticalCenter: parent.verticalCenter
            anchors.verticalCenterOffset: root.labelRow * (height + 2)
            width: _label.implicitWidth + ScreenTools.defaultFontPixelWidth
            height: _label.implicitHeight + ScreenTools.defaultFontPixelWidth / 2
            radius: ScreenTools.defaultFontPixelWidth / 2
            color: Qt.rgba(0, 0, 0, 0.75)
            visible: _label.text !== ""

            Text {
                id: _label
                objectName: "adsbLabel"
                anchors.centerIn: parent
                text: root.labelText
                color: "white"
                font.family: ScreenTools.normalFontFamily
                font.pointSize: ScreenTools.defaultFontPointSize
                font.bold: true
            }
        }
    }
}
