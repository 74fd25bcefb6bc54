import QtQuick
import Qt5Compat.GraphicalEffects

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

    Item {
        id: _horizon
        anchors.fill: parent
        visible: false

        Item {
            id: _ball
            width: root.size * 3
            height: root.size * 3
            anchors.centerIn: parent
            rotation: root.hasAttitude ? -root.roll : 0

            Item {
                anchors.fill: parent
                transform: Translate { y: root.hasAttitude ? Math.max(-60, Math.min(60, root.pitch)) * root._pixelsPerDegree : 0 }

                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    height: parent.height / 2
                    color: root.hasAttitude ? "#2f7fd1" : "#5a6a7a"
                }
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: parent.height / 2
                    color: root.hasAttitude ? "#8a5a2b" : "#6a625a"
                }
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

    Rectangle {
        id: _mask
        anchors.fill: parent
        radius: width / 2
        visible: false
    }

    OpacityMask {
        anchors.fill: parent
        source: _horizon
        maskSource: _mask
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
