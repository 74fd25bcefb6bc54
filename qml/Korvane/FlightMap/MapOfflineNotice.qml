import QtQuick

import Korvane.Location
import Korvane.Palette
import Korvane.ScreenTools

// Shown while map tiles cannot be fetched: tiles already in the cache keep showing, the rest stay
// blank until the network comes back.
Rectangle {
    id: root

    objectName: "mapOfflineNotice"
    visible: TileNetworkStatus.offline
    implicitWidth: _text.implicitWidth + ScreenTools.defaultFontPixelWidth * 2
    implicitHeight: _text.implicitHeight + ScreenTools.defaultFontPixelHeight * 0.5
    radius: ScreenTools.defaultFontPixelWidth / 2
    color: Qt.rgba(_palette.window.r, _palette.window.g, _palette.window.b, 0.85)
    border.color: _palette.warningText
    border.width: 2

    KVXPalette {
        id: _palette
    }

    Text {
        id: _text
        anchors.centerIn: parent
        text: qsTr("No network: only map tiles already downloaded are shown")
        color: _palette.warningText
        font.family: ScreenTools.normalFontFamily
        font.pointSize: ScreenTools.mediumFontPointSize
        font.bold: true
    }
}
