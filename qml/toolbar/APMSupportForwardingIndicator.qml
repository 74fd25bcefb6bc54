import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// Shown while the link manager forwards the vehicle's MAVLink traffic to ArduPilot's support
// server; its drop-down names the server.
IndicatorButton {
    id: root

    readonly property var _linkManager: Korvane.linkManager

    objectName: "apmSupportForwardingIndicator"
    // Read by the tool bar, which leaves the indicator out while it is false.
    readonly property bool showIndicator: _linkManager !== null && _linkManager.mavlinkSupportForwardingEnabled
    visible: showIndicator
    iconSource: "qrc:/qmlimages/ForwardingSupportIconGreen.svg"
    iconColor: "#4caf50"
    onClicked: _popup.show()

    KVXPalette {
        id: _palette
    }

    ToolIndicatorPopup {
        id: _popup
        indicator: root

        KVXLabel {
            text: qsTr("Mavlink traffic is being forwarded to a support server")
        }
        IndicatorValueGrid {
            rows: [
                { label: qsTr("Server name:"),
                  value: Korvane.settingsManager.appSettings.forwardMavlinkAPMSupportHostName.valueString }
            ]
        }
    }
}
