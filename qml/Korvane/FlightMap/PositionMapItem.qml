import QtQuick
import QtPositioning

import Korvane
import Korvane.Location
import Korvane.ScreenTools

// A labelled round marker at a position (home, the ground station); hidden while the position is
// not valid.
MapQuickItem {
    id: root

    // A copy of the position (not a reference into its owner's property).
    property var position: QtPositioning.coordinate()
    property string label: ""
    property color color: "#4caf50"

    readonly property bool hasPosition: position !== null && position !== undefined && position.isValid

    visible: hasPosition
    coordinate: hasPosition ? position : QtPositioning.coordinate()
    anchorPoint.x: sourceItem.width / 2
    anchorPoint.y: sourceItem.height / 2
    z: Korvane.zOrderMapItems

    sourceItem: Rectangle {
        width: ScreenTools.defaultFontPixelHeight * 1.6
        height: width
        radius: width / 2
        color: root.color
        border.color: "white"
        border.width: 2

        Text {
            anchors.centerIn: parent
            text: root.label
            color: "white"
            font.family: ScreenTools.normalFontFamily
            font.pointSize: ScreenTools.smallFontPointSize
            font.bold: true
        }
    }
}
