import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.ScreenTools

// What the tool bar's link state offers while no vehicle is connected: one button per saved link.
// A connected link is marked and cannot be connected again.
ColumnLayout {
    id: root

    property var linkManager: null

    // After a click, so the drop-down that shows the page can close.
    signal linkChosen()

    spacing: ScreenTools.defaultFontPixelHeight / 2

    KVXLabel {
        text: qsTr("Select Link to Connect")
        font.pointSize: ScreenTools.mediumFontPointSize
        font.bold: true
    }

    Repeater {
        model: root.linkManager ? root.linkManager.linkConfigurations : []

        KVXButton {
            objectName: "offlineLink_" + object.name
            Layout.fillWidth: true
            visible: !object.dynamic
            enabled: object.link === null
            text: object.link ? object.name + " (" + qsTr("Connected") + ")" : object.name
            onClicked: {
                root.linkManager.createConnectedLink(object)
                root.linkChosen()
            }
        }
    }

    KVXLabel {
        visible: !root.linkManager || root.linkManager.linkConfigurations.count === 0
        text: qsTr("No saved links")
    }
}
