import QtQuick

import Korvane.Controls
import Korvane.ScreenTools

// A page of the setup view that only says something: a prerequisite to complete first, or why there
// is nothing to set up yet.
Item {
    property alias text: _label.text

    KVXLabel {
        id: _label
        objectName: "setupMessage"
        anchors.centerIn: parent
        width: Math.min(parent.width - ScreenTools.defaultFontPixelWidth * 4, ScreenTools.defaultFontPixelWidth * 70)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        font.pointSize: ScreenTools.mediumFontPointSize
    }
}
