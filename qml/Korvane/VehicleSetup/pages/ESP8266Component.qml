import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controllers
import Korvane.Controls
import Korvane.FactControls
import Korvane.Palette
import Korvane.ScreenTools

// The WiFi bridge page: the bridge's mode, channel, network names and passwords (shown masked), UART
// speed and UDP ports, its firmware version and address, and the bridge's own counters, which it
// serves over HTTP at its address.
Item {
    id: root

    property var vehicleComponent

    KVXPalette {
        id: _palette
    }

    ESP8266ComponentController {
        id: controller
    }

    readonly property int _bridge: controller.componentID
    readonly property var _modeFact: controller.getParameterFact(_bridge, "WIFI_MODE", false)
    readonly property var _channelFact: controller.getParameterFact(_bridge, "WIFI_CHANNEL", false)
    readonly property var _hostPortFact: controller.getParameterFact(_bridge, "WIFI_UDP_HPORT", false)
    readonly property var _clientPortFact: controller.getParameterFact(_bridge, "WIFI_UDP_CPORT", false)

    Flickable {
        anchors.fill: parent
        contentHeight: _layout.implicitHeight
        contentWidth: width
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }

        ColumnLayout {
            id: _layout
            width: Math.min(parent.width, ScreenTools.defaultFontPixelWidth * 80)
            spacing: ScreenTools.defaultFontPixelHeight / 2

            KVXLabel {
                text: qsTr("ESP WiFi Bridge Settings")
                font.bold: true
            }

            GridLayout {
                columns: 2
                columnSpacing: ScreenTools.defaultFontPixelWidth * 2
                rowSpacing: ScreenTools.defaultFontPixelHeight / 3

                KVXLabel { text: qsTr("WiFi Mode") }
                FactComboBox {
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 24
                    fact: root._modeFact
                    enabled: root._modeFact !== null
                }

                KVXLabel { text: qsTr("WiFi Channel") }
                KVXComboBox {
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 24
                    model: controller.wifiChannels
                    enabled: root._channelFact !== null
                    currentIndex: root._channelFact ? root._channelFact.rawValue - 1 : 0
                    onActivated: (index) => { if (root._channelFact) root._channelFact.rawValue = index + 1 }
                }

                KVXLabel { text: qsTr("WiFi AP SSID") }
                KVXTextField {
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 24
                    text: controller.wifiSSID
                    maximumLength: 16
                    onEditingFinished: controller.wifiSSID = text
                }

                KVXLabel { text: qsTr("WiFi AP Password") }
                KVXTextField {
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 24
                    text: controller.wifiPassword
                    echoMode: TextInput.Password
                    maximumLength: 16
                    onEditingFinished: controller.wifiPassword = text
                }

                KVXLabel { text: qsTr("WiFi STA SSID") }
                KVXTextField {
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 24
                    text: controller.wifiSSIDSta
                    maximumLength: 16
                    onEditingFinished: controller.wifiSSIDSta = text
                }

                KVXLabel { text: qsTr("WiFi STA Password") }
                KVXTextField {
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 24
                    text: controller.wifiPasswordSta
                    echoMode: TextInput.Password
                    maximumLength: 16
                    onEditingFinished: controller.wifiPasswordSta = text
                }

                KVXLabel { text: qsTr("UART Baud Rate") }
                KVXComboBox {
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 24
                    model: controller.baudRates
                    currentIndex: controller.baudIndex
                    onActivated: (index) => controller.baudIndex = index
                }

                KVXLabel { text: qsTr("Ground Station UDP Port"); visible: root._hostPortFact !== null }
                FactTextField {
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 24
                    visible: root._hostPortFact !== null
                    fact: root._hostPortFact
                }
            }

            KVXLabel {
                text: qsTr("ESP WiFi Bridge Status")
                font.bold: true
            }

            GridLayout {
                columns: 2
                columnSpacing: ScreenTools.defaultFontPixelWidth * 2
                rowSpacing: ScreenTools.defaultFontPixelHeight / 3

                KVXLabel { text: qsTr("Firmware Version") }
                KVXLabel { text: controller.version }
                KVXLabel { text: qsTr("Bridge Address") }
                KVXLabel {
                    objectName: "bridgeAddress"
                    text: controller.wifiIPAddress
                }
                Repeater {
                    model: [
                        { name: qsTr("Bridge/Vehicle Link"), key: "v" },
                        { name: qsTr("Bridge/Ground Link"), key: "g" },
                    ]
                    delegate: KVXLabel {
                        objectName: "bridgeCounters_" + modelData.key
                        Layout.columnSpan: 2
                        text: modelData.name + ": " + (_status.counters
                              ? qsTr("%1 received, %2 sent, %3 lost").arg(_status.counters[modelData.key + "packets"])
                                    .arg(_status.counters[modelData.key + "sent"]).arg(_status.counters[modelData.key + "lost"])
                              : qsTr("not available"))
                    }
                }
            }

            RowLayout {
                spacing: ScreenTools.defaultFontPixelWidth

                KVXButton {
                    text: qsTr("Reset Counters")
                    onClicked: _status.resetNext = true
                }
                KVXButton {
                    text: qsTr("Restore Defaults")
                    enabled: !controller.busy
                    onClicked: controller.restoreDefaults()
                }
                KVXButton {
                    text: qsTr("Restart WiFi Bridge")
                    enabled: !controller.busy
                    onClicked: controller.reboot()
                }
            }
        }
    }

    // The bridge's counters, asked of the bridge once a second until it fails twice in a row. One request
    // at a time: one still unanswered at the next second is dropped and counts as a failed answer, so a
    // bridge address that never answers does not pile up requests.
    Timer {
        id: _status

        objectName: "bridgeStatusPoll"

        property var counters: null
        property bool resetNext: false
        property int failures: 0
        property var _pending: null

        interval: 1000
        repeat: true
        running: failures < 2
        onTriggered: {
            if (_pending !== null) {
                var unanswered = _pending
                _pending = null
                unanswered.abort()
                failures++
                if (failures >= 2) {
                    return
                }
            }
            var request = new XMLHttpRequest()
            var query = resetNext ? "?r=1" : ""
            resetNext = false
            request.onreadystatechange = function() {
                if (request.readyState !== XMLHttpRequest.DONE || _pending !== request) {
                    return
                }
                _pending = null
                var answer = null
                try {
                    answer = JSON.parse(request.responseText)
                } catch (error) {
                    answer = null
                }
                if (answer === null || typeof answer !== "object" || answer.errors !== undefined) {
                    failures++
                } else {
                    failures = 0
                    counters = answer
                }
            }
            _pending = request
            request.open("GET", "http://" + controller.wifiIPAddress + "/status.json" + query)
            request.send()
        }
    }
}
