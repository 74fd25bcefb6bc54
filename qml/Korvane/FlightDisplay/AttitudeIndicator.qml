import QtQuick
import QtQuick.Shapes

import Korvane.ScreenTools

// The artificial horizon: sky and ground turned by the roll and moved by the pitch, in a round
// window, with the fixed aircraft symbol over it. Without attitude (NaN) the horizon stays level and
// greyed, so a missing value never looks like level flight.
Item {
    id: root

    property real roll: NaN // degrees, right wing down positive
    property real pitch: NaN // degrees, nose up positive
    property real size: ScreenTools.defaultFontPixelHeight * 8

    readonly property bool hasAttitude: !isNaN(roll) && !isNaN(pitch)
    // Pitch range shown from the centre to the window's edge.
    readonly property real _pixelsPerDegree: size / 2 / 30

    width: size
    height: size

    // The horizon: the round window filled with a gradient whose hard edge is the horizon line,
    // turned by the roll and moved along its normal by the pitch. Drawn as a shape, so it needs no
    // shader effects and also renders with the software scene graph.
    readonly property real _rollRadians: hasAttitude ? roll * Math.PI / 180 : 0
    readonly property real _radius: size / 2
    // Screen direction from sky to ground.
    readonly property real _downX: Math.sin(_rollRadians)
    readonly property real _downY: Math.cos(_rollRadians)
    readonly property real _horizonPosition: {
        var offset = hasAttitude ? Math.max(-60, Math.min(60, pitch)) * _pixelsPerDegree : 0
        return Math.max(0.001, Math.min(0.999, 0.5 + offset / size))
    }
    readonly property color _skyColor: hasAttitude ? "#2f7fd1" : "#5a6a7a"
    readonly property color _groundColor: hasAttitude ? "#8a5a2b" : "#6a625a"

    Shape {
        id: _horizon
        anchors.fill: parent
        antialiasing: true

        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: root._radius - root._downX * root._radius
                y1: root._radius - root._downY * root._radius
                x2: root._radius + root._downX * root._radius
                y2: root._radius + root._downY * root._radius
                GradientStop { position: 0; color: root._skyColor }
                GradientStop { position: root._horizonPosition - 0.001; color: root._skyColor }
                GradientStop { position: root._horizonPosition; color: root._groundColor }
                GradientStop { position: 1; color: root._groundColor }
            }
            startX: root.size; startY: root._radius
            PathAngleArc {
                centerX: root._radius; centerY: root._radius
                radiusX: root._radius; radiusY: root._radius
                startAngle: 0; sweepAngle: 360
            }
        }
    }

    // The horizon line and the pitch ladder, kept inside the window by a square clip.
    Item {
        anchors.centerIn: parent
        width: root.size * 0.7
        height: width
        clip: true

        Item {
            width: root.size * 2
            height: root.size * 2
            anchors.centerIn: parent
            rotation: root.hasAttitude ? -root.roll : 0

            Item {
                anchors.fill: parent
                transform: Translate { y: root.hasAttitude ? Math.max(-60, Math.min(60, root.pitch)) * root._pixelsPerDegree : 0 }

                Rectangle {
                    anchors.centerIn: parent
                    width: parent.width
                    height: 2
                    color: "white"
                }
                Repeater {
                    model: [-20, -10, 10, 20]

                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: parent.height / 2 - modelData * root._pixelsPerDegree
                        width: root.size * (Math.abs(modelData) === 10 ? 0.25 : 0.4)
                        height: 1
                        color: "white"
                    }
                }
            }
        }
    }

    // The aircraft: two wings and a centre dot, fixed to the window.
    Rectangle {
        x: root.size * 0.18
        y: root.size / 2 - height / 2
        width: root.size * 0.22
        height: Math.max(3, root.size * 0.03)
        color: "#f5a623"
        border.color: "black"
    }
    Rectangle {
        x: root.size * 0.6
        y: root.size / 2 - height / 2
        width: root.size * 0.22
        height: Math.max(3, root.size * 0.03)
        color: "#f5a623"
        border.color: "black"
    }
    Rectangle {
        anchors.centerIn: parent
        width: Math.max(6, root.size * 0.05)
        height: width
        radius: width / 2
        color: "#f5a623"
        border.color: "black"
    }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.color: "white"
        border.width: 2
    }

    Text {
        objectName: "attitudeMissing"
        visible: !root.hasAttitude
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.size * 0.62
        text: "--"
        color: "white"
        font.family: ScreenTools.normalFontFamily
        font.pointSize: ScreenTools.mediumFontPointSize
        font.bold: true
    }
}
