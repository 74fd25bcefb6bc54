import QtQuick
import QtQuick.Layouts

import Korvane.Controllers
import Korvane.Controls
import Korvane.ScreenTools

// The WiFi bridge's summary tile; the passwords are shown masked.
GridLayout {
    property var vehicleComponent

    columns: 2
    columnSpacing: ScreenTools.defaultFontPixelWidth
    rowSpacing: 0

    ESP8266ComponentController {
        id: controller
    }

    readonly property var _modeFact: controller.getParameterFact(controller.componentID, "WIFI_MODE", false)
    readonly property var _channelFact: controller.getParameterFact(controller.componentID, "WIFI_CHANNEL", false)
    readonly property string _masked: "********"

    KVXLabel { text: qsTr("Firmware Version") }
    KVXLabel { text: controller.version; Layout.fillWidth: true; elide: Text.ElideRight }
    KVXLabel { text: qsTr("WiFi Mode") }
    KVXLabel { text: _modeFact && _modeFact.rawValue === 0 ? qsTr("AP Mode") : qsTr("Station Mode") }
    KVXLabel { text: qsTr("WiFi Channel") }
    KVXLabel { text: _channelFact ? _channelFact.valueString : "" }
    KVXLabel { text: qsTr("WiFi AP SSID") }
    KVXLabel { objectName: "bridgeSummarySSID"; text: controller.wifiSSID; Layout.fillWidth: true; elide: Text.ElideRight }
    KVXLabel { text: qsTr("WiFi AP Password") }
    KVXLabel { text: controller.wifiPassword !== "" ? _masked : "" }
    KVXLabel { text: qsTr("WiFi STA SSID") }
    KVXLabel { text: controller.wifiSSIDSta; Layout.fillWidth: true; elide: Text.ElideRight }
    KVXLabel { text: qsTr("WiFi STA Password") }
    KVXLabel { text: controller.wifiPasswordSta !== "" ? _masked : "" }
    KVXLabel { text: qsTr("UART Baud Rate") }
    KVXLabel { text: controller.baudRates[controller.baudIndex] }
}
