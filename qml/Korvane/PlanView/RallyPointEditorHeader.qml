import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.ScreenTools

// The heading of the rally point editor: what rally points are and how to add them.
ColumnLayout {
    id: root

    property var rallyPointController: null

    spacing: ScreenTools.defaultFontPixelHeight / 4

    KVXLabel {
        text: qsTr("Rally Points")
        font.bold: true
    }
    KVXLabel {
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        text: root.rallyPointController && !root.rallyPointController.supported
              ? qsTr("This vehicle does not support Rally Points.")
              : qsTr("Rally Points provide alternate landing points when performing a Return to Launch (RTL). Check \"Rally Point\" in the tool strip, then click the map to add one.")
    }
}
