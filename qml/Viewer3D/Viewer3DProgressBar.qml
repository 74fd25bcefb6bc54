import QtQuick
import QtQuick.Controls

import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// How far the ground's map tiles have come; fades out when they are all there.
Rectangle {
    id: root

    property real progressValue: 100.0
    property string progressText: qsTr("Progress")

    radius: ScreenTools.defaultFontPixelWidth * 2
    color: _palette.windowShadeDark
    height: _column.implicitHeight + ScreenTools.defaultFontPixelWidth * 2
    visible: opacity > 0
    opacity: progressValue < 100 ? 1 : 0

    Behavior on opacity {
        NumberAnimation { duration: 300 }
    }

    KVXPalette {
        id: _palette
    }

    Column {
        id: _column
        anchors.centerIn: parent
        width: parent.width - ScreenTools.defaultFontPixelWidth * 2
        spacing: ScreenTools.defaultFontPixelHeight / 4

        ProgressBar {
            width: parent.width
            from: 0
            to: 100
            value: root.progressValue
        }

        KVXLabel {
            objectName: "viewer3DProgressText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            font.bold: true
            font.pointSize: ScreenTools.mediumFontPointSize
            color: _palette.text
            text: root.progressText + Math.floor(root.progressValue) + " %"
        }
    }
}
