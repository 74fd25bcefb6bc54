import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.FactControls
import Korvane.ScreenTools

// What the tool bar's link state offers while no vehicle is connected: one button per saved link (a
// connected link is marked and cannot be connected again), then the kinds of link opened by
// themselves.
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

    KVXLabel {
        Layout.topMargin: ScreenTools.defaultFontPixelHeight / 2
        text: qsTr("AutoConnect")
        font.pointSize: ScreenTools.mediumFontPointSize
        font.bold: true
    }

    Repeater {
        readonly property var _autoConnect: Korvane.settingsManager.autoConnectSettings

        model: [
            { text: qsTr("Pixhawk"), fact: _autoConnect.autoConnectPixhawk },
            { text: qsTr("SiK Radio"), fact: _autoConnect.autoConnectSiKRadio },
            { text: qsTr("LibrePilot"), fact: _autoConnect.autoConnectLibrePilot },
            { text: qsTr("UDP"), fact: _autoConnect.autoConnectUDP },
            { text: qsTr("Zero-Conf"), fact: _autoConnect.autoConnectZeroConf },
            { text: qsTr("RTK"), fact: _autoConnect.autoConnectRTKGPS },
        ]

        FactCheckBoxSlider {
            objectName: "offlineAutoConnect_" + modelData.text
            Layout.fillWidth: true
            text: modelData.text
            fact: modelData.fact
            visible: fact.visible
        }
    }
}
