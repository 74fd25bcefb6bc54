import QtQuick

import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// One line the 3D view tells the operator, in the warning colour on the dark shade; hidden while empty.
Rectangle {
    id: root

    property alias text: _text.text
    property real maxWidth: ScreenTools.defaultFontPixelWidth * 80

    visible: text !== ""
    width: Math.min(_text.implicitWidth, maxWidth - ScreenTools.defaultFontPixelWidth * 2)
           + ScreenTools.defaultFontPixelWidth * 2
    height: _text.implicitHeight + ScreenTools.defaultFontPixelHeight
    radius: ScreenTools.defaultFontPixelWidth
    color: _palette.windowShadeDark

    KVXPalette {
        id: _palette
    }

    KVXLabel {
        id: _text
        objectName: "noticeText"
        anchors.centerIn: parent
        width: parent.width - ScreenTools.defaultFontPixelWidth * 2
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        color: _palette.warningText
    }
}
