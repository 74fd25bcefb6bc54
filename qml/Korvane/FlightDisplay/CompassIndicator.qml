import QtQuick
import QtQuick.Shapes

import Korvane.ScreenTools

// The compass: a dial with the cardinal points and the vehicle's heading. North up with the vehicle
// symbol turning, or with lockNoseUp the dial turning under a vehicle symbol that points up. With
// showAdditional it also marks the direction home ("H") and to the next waypoint ("W").
Item {
    id: root

    property real heading: NaN // degrees
    property real headingToHome: NaN
    property real headingToNextWP: NaN
    property bool lockNoseUp: false
    property bool showAdditional: false
    property real size: ScreenTools.defaultFontPixelHeight * 8
    // Leaves the dial's face clear, for an attitude indicator inside it.
    property bool ringOnly: false

    readonly property bool hasHeading: !isNaN(heading)
    readonly property real _dialRotation: lockNoseUp && hasHeading ? -heading : 0

    width: size
    height: size

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: root.ringOnly ? "transparent" : "#202020"
        border.color: "white"
        border.width: 2
    }

    Item {
        id: _dial
        objectName: "compassDial"
        anchors.fill: parent
        rotation: root._dialRotation

        Repeater {
            model: 36

            Item {
                anchors.fill: parent
                rotation: index * 10

                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 2
                    width: index % 9 === 0 ? 3 : 1
                    height: root.size * (index % 3 === 0 ? 0.08 : 0.05)
                    color: index === 0 ? "#f32836" : "white"
                }
            }
        }

        Repeater {
            model: [ { text: "N", angle: 0 }, { text: "E", angle: 90 }, { text: "S", angle: 180 }, { text: "W", angle: 270 } ]

            Item {
                anchors.fill: parent
                rotation: modelData.angle

                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: root.size * 0.1
                    // Upright for the reader whatever the dial's turn.
                    rotation: -modelData.angle - root._dialRotation
                    text: modelData.text
                    color: modelData.text === "N" ? "#f32836" : "white"
                    font.family: ScreenTools.normalFontFamily
                    font.pointSize: ScreenTools.smallFontPointSize
                    font.bold: true
                }
            }
        }

        Repeater {
            model: root.showAdditional ? [ { text: "H", angle: root.headingToHome, color: "#4caf50" },
                                           { text: "W", angle: root.headingToNextWP, color: "#be781c" } ] : []

            Item {
                anchors.fill: parent
                visible: !isNaN(modelData.angle)
                rotation: isNaN(modelData.angle) ? 0 : modelData.angle

                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: -height / 2
                    width: root.size * 0.14
                    height: width
                    radius: width / 2
                    color: modelData.color

                    Text {
                        anchors.centerIn: parent
                        rotation: -parent.parent.rotation - root._dialRotation
                        text: modelData.text
                        color: "white"
                        font.family: ScreenTools.normalFontFamily
                        font.pointSize: ScreenTools.smallFontPointSize * 0.8
                        font.bold: true
                    }
                }
            }
        }
    }

    // The vehicle: points along its heading on a north-up dial, straight up on a nose-up one.
    Shape {
        id: _vehicle
        objectName: "compassVehicle"
        visible: root.hasHeading && !root.ringOnly
        anchors.centerIn: parent
        width: root.size * 0.28
        height: width
        rotation: root.lockNoseUp ? 0 : (root.hasHeading ? root.heading : 0)
        antialiasing: true

        ShapePath {
            strokeColor: "black"
            fillColor: "#f5a623"
            startX: _vehicle.width / 2; startY: 0
            PathLine { x: _vehicle.width; y: _vehicle.height }
            PathLine { x: _vehicle.width / 2; y: _vehicle.height * 0.7 }
            PathLine { x: 0; y: _vehicle.height }
            PathLine { x: _vehicle.width / 2; y: 0 }
        }
    }

    // The fixed lubber line at the top of a nose-up dial.
    Rectangle {
        visible: root.lockNoseUp
        anchors.horizontalCenter: parent.horizontalCenter
        y: 0
        width: 3
        height: root.size * 0.1
        color: "#f5a623"
    }

    Text {
        objectName: "compassHeadingText"
        visible: !root.ringOnly
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.size * 0.68
        text: root.hasHeading ? Math.round((root.heading % 360 + 360) % 360) + "°" : "--"
        color: "white"
        font.family: ScreenTools.normalFontFamily
        font.pointSize: ScreenTools.defaultFontPointSize
        font.bold: true
    }
}
