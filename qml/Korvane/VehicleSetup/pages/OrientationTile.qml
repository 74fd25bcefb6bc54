import QtQuick
import QtQuick.Layouts

import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// One side of the vehicle in an orientation calibration: the vehicle drawn as it must be held
// (nose marked, the ground below) with the side's state: incomplete, in progress, rotate, completed.
Rectangle {
    id: root

    property string title
    // Degrees the side view is turned (0: level, nose right) and whether it is seen from the front.
    property real pitch: 0
    property real roll: 0
    property bool done: false
    property bool inProgress: false
    property bool rotate: false

    readonly property string stateText: done ? qsTr("Completed")
                                             : (rotate ? qsTr("Rotate") : (inProgress ? qsTr("In Progress")
                                                                                      : qsTr("Incomplete")))

    implicitWidth: ScreenTools.defaultFontPixelWidth * 22
    implicitHeight: _column.implicitHeight + ScreenTools.defaultFontPixelHeight
    color: _palette.windowShade
    radius: ScreenTools.defaultFontPixelWidth / 2
    border.width: 2
    border.color: done ? _palette.colorGreen : (inProgress ? _palette.colorOrange : _palette.groupBorder)

    KVXPalette {
        id: _palette
    }

    ColumnLayout {
        id: _column
        anchors.centerIn: parent
        width: parent.width - ScreenTools.defaultFontPixelWidth * 2
        spacing: ScreenTools.defaultFontPixelHeight / 4

        KVXLabel {
            Layout.alignment: Qt.AlignHCenter
            text: root.title
            font.bold: true
        }

        Item {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: ScreenTools.defaultFontPixelHeight * 6
            Layout.preferredHeight: ScreenTools.defaultFontPixelHeight * 6

            // The ground the vehicle rests on.
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 3
                color: _palette.text
                opacity: 0.6
            }

            Item {
                id: _vehicle
                anchors.centerIn: parent
                width: parent.width * 0.7
                height: parent.height * 0.7
                rotation: root.pitch + root.roll
                transform: Scale {
                    origin.x: _vehicle.width / 2
                    xScale: root.roll !== 0 ? 0.55 : 1
                }

                Rectangle {
                    anchors.centerIn: parent
                    width: parent.width * 0.8
                    height: parent.height * 0.22
                    radius: height / 2
                    color: root.done ? _palette.colorGreen : (root.inProgress ? _palette.colorOrange : _palette.text)
                }
                // The nose.
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.right: parent.right
                    width: parent.width * 0.18
                    height: width
                    radius: width / 2
                    color: _palette.colorRed
                }
                // The top of the vehicle.
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.verticalCenter
                    anchors.bottomMargin: parent.height * 0.11
                    width: parent.width * 0.3
                    height: parent.height * 0.14
                    color: _palette.buttonHighlight
                }
            }

            // A continuous rotation is asked for.
            KVXLabel {
                anchors.top: parent.top
                anchors.right: parent.right
                visible: root.rotate
                text: "\u21bb"
                font.pointSize: ScreenTools.largeFontPointSize
                color: _palette.colorOrange
            }
        }

        KVXLabel {
            objectName: "orientationState"
            Layout.alignment: Qt.AlignHCenter
            text: root.stateText
            color: root.done ? _palette.colorGreen : (root.inProgress ? _palette.colorOrange : _palette.text)
        }
    }
}
