import QtQuick
import QtQuick.Shapes
import QtPositioning

import Korvane
import Korvane.Controls
import Korvane.Location
import Korvane.Palette
import Korvane.ScreenTools

// One vehicle on the map: its firmware's picture pointing along its heading (a dot while it reports
// none), with its id beside it when several vehicles are shown, and (when the gimbal settings say
// so) a mark where its active gimbal looks. Hidden while the vehicle has no position.
MapQuickItem {
    id: root

    property var vehicle: null
    property var map: null
    property bool isActive: false
    property bool showLabel: false

    // A copy, not a reference into the vehicle, which may go before this item.
    readonly property var _coordinate: vehicle ? QtPositioning.coordinate(vehicle.coordinate.latitude,
                                                                          vehicle.coordinate.longitude,
                                                                          vehicle.coordinate.altitude)
                                               : QtPositioning.coordinate()
    readonly property bool hasPosition: _coordinate.isValid
    readonly property real heading: vehicle ? FactValueText.number(vehicle, "heading") : NaN
    readonly property string _iconPath: vehicle ? (isActive ? vehicle.vehicleImageOpaque : vehicle.vehicleImageOutline) : ""
    readonly property real _size: ScreenTools.defaultFontPixelHeight * (isActive ? 2.6 : 2.0)
    readonly property var _gimbalSettings: Korvane.settingsManager ? Korvane.settingsManager.gimbalControllerSettings : null
    readonly property var _gimbal: vehicle && vehicle.gimbalController ? vehicle.gimbalController.activeGimbal : null
    readonly property real _gimbalAzimuth: _gimbal ? Number(_gimbal.absoluteYaw.rawValue) : NaN
    readonly property bool _showGimbalAzimuth: _gimbalSettings !== null
        && _gimbalSettings.showAzimuthIndicatorOnMap.rawValue === true && !isNaN(_gimbalAzimuth)

    visible: hasPosition
    coordinate: hasPosition ? _coordinate : QtPositioning.coordinate()
    anchorPoint.x: sourceItem.width / 2
    anchorPoint.y: sourceItem.height / 2
    z: Korvane.zOrderVehicles

    sourceItem: Item {
        width: root._size
        height: root._size

        // The firmware's picture of the vehicle: its opaque form for the vehicle under control,
        // the outline form for any other.
        Image {
            id: _icon
            objectName: root.vehicle ? "vehicleIcon_" + root.vehicle.id : "vehicleIcon"
            anchors.fill: parent
            visible: !isNaN(root.heading) && status === Image.Ready
            source: root._iconPath === "" ? "" : (root._iconPath.startsWith("/") ? "qrc:" + root._iconPath : root._iconPath)
            sourceSize.width: width
            sourceSize.height: height
            fillMode: Image.PreserveAspectFit
            smooth: true
            rotation: root.heading - (root.map ? root.map.bearing : 0)
        }

        // Drawn instead while the firmware names no picture, or its picture does not load.
        Shape {
            id: _arrow
            anchors.fill: parent
            visible: !isNaN(root.heading) && !_icon.visible
            rotation: root.heading - (root.map ? root.map.bearing : 0)
            antialiasing: true
            layer.enabled: true
            layer.samples: 4

            ShapePath {
                strokeColor: "black"
                strokeWidth: 1.5
                fillColor: root.isActive ? "#f5a623" : "#c0c0c0"
                startX: _arrow.width / 2; startY: 0
                PathLine { x: _arrow.width * 0.92; y: _arrow.height }
                PathLine { x: _arrow.width / 2; y: _arrow.height * 0.72 }
                PathLine { x: _arrow.width * 0.08; y: _arrow.height }
                PathLine { x: _arrow.width / 2; y: 0 }
            }
        }

        // The gimbal's azimuth: a small wedge just outside the vehicle's icon.
        Shape {
            id: _gimbalMark
            objectName: "gimbalAzimuthMark"
            anchors.centerIn: parent
            width: parent.width * 1.7
            height: width
            visible: root._showGimbalAzimuth
            rotation: root._gimbalAzimuth - (root.map ? root.map.bearing : 0)
            antialiasing: true
            layer.enabled: true
            layer.samples: 4

            ShapePath {
                strokeColor: "black"
                strokeWidth: 1
                fillColor: "#4fc3f7"
                startX: _gimbalMark.width / 2; startY: 0
                PathLine { x: _gimbalMark.width * 0.62; y: _gimbalMark.height * 0.12 }
                PathLine { x: _gimbalMark.width * 0.38; y: _gimbalMark.height * 0.12 }
                PathLine { x: _gimbalMark.width / 2; y: 0 }
            }
        }

        Rectangle {
            anchors.centerIn: parent
            visible: isNaN(root.heading)
            width: parent.width * 0.5
            height: width
            radius: width / 2
            color: root.isActive ? "#f5a623" : "#c0c0c0"
            border.color: "black"
        }

        // Light on photographs, dark on drawn maps, outlined either way.
        KVXMapPalette {
            id: _mapPalette
            lightColors: root.map && root.map.activeMapType ? root.map.activeMapType.imagery : false
        }

        Text {
            objectName: root.vehicle ? "vehicleLabel_" + root.vehicle.id : "vehicleLabel"
            visible: root.showLabel && root.vehicle !== null
            anchors.left: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: root.vehicle ? root.vehicle.id : ""
            color: _mapPalette.text
            style: Text.Outline
            styleColor: _mapPalette.textOutline
            font.family: ScreenTools.normalFontFamily
            font.pointSize: ScreenTools.defaultFontPointSize
            font.bold: true
        }
    }
}
