import QtQuick
import QtQuick.Layouts

import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// One side of the six-sided accelerometer calibration: yellow while the vehicle asks for it, green
// once done.
Rectangle {
    id: root

    property string title: ""
    property bool done: false
    property bool inProgress: false
    property bool shown: true

    KVXPalette {
        id: _palette
    }

    visible: shown
    Layout.fillWidth: true
    implicitWidth: ScreenTools.defaultFontPixelWidth * 18
    implicitHeight: ScreenTools.defaultFontPixelHeight * 4
    radius: ScreenTools.defaultFontPixelWidth / 2
    color: inProgress ? _palette.colorYellow : (done ? _palette.colorGreen : _palette.windowShade)
    border.color: _palette.groupBorder

    KVXLabel {
        anchors.centerIn: parent
        text: root.title + (root.inProgress ? "\n" + qsTr("(hold still)") : (root.done ? "\n" + qsTr("(done)") : ""))
        horizontalAlignment: Text.AlignHCenter
        color: root.inProgress || root.done ? "black" : _palette.text
    }
}
