import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.FactControls
import Korvane.ScreenTools

// Forwards the vehicle's MAVLink traffic to an ArduPilot support engineer's server: the server's
// host name, and Connect, which starts the forwarding for the rest of the session.
Item {
    id: root

    property var vehicleComponent

    readonly property var _linkManager: Korvane.linkManager
    readonly property var _hostName: Korvane.settingsManager.appSettings.forwardMavlinkAPMSupportHostName
    readonly property bool _forwarding: _linkManager !== null && _linkManager.mavlinkSupportForwardingEnabled

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        spacing: ScreenTools.defaultFontPixelHeight

        RowLayout {
            spacing: ScreenTools.defaultFontPixelWidth
            KVXLabel { text: qsTr("Host name:") }
            FactTextField {
                objectName: "supportHostName"
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 40
                fact: root._hostName
            }
            KVXButton {
                objectName: "supportConnect"
                text: qsTr("Connect")
                enabled: !root._forwarding
                onClicked: root._linkManager.createMavlinkForwardingSupportLink()
            }
        }

        KVXLabel {
            objectName: "supportForwarding"
            Layout.fillWidth: true
            visible: root._forwarding
            wrapMode: Text.WordWrap
            text: qsTr("Forwarding traffic: Mavlink traffic will keep being forwarded until application restarts")
        }
    }
}
