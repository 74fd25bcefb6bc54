import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The telemetry radio's signal (RADIO_STATUS), shown only while the vehicle reports one.
IndicatorButton {
    id: root

    readonly property var _vehicle: Korvane.multiVehicleManager.activeVehicle
    readonly property bool _hasRadio: _vehicle !== null && (_vehicle.telemetryLRSSI !== 0 || _vehicle.telemetryRRSSI !== 0)

    objectName: "telemetryRssiIndicator"
    // Read by the tool bar, which leaves the indicator out while it is false.
    readonly property bool showIndicator: _hasRadio
    visible: showIndicator
    iconSource: "qrc:/InstrumentValueIcons/signal.svg"
    text: _hasRadio ? _vehicle.telemetryRRSSI + " dBm" : ""
    onClicked: _popup.show()

    ToolIndicatorPopup {
        id: _popup
        indicator: root
        title: qsTr("Telemetry RSSI Status")

        IndicatorValueGrid {
            rows: root._vehicle ? [
                { label: qsTr("Local RSSI:"), value: root._vehicle.telemetryLRSSI + " dBm" },
                { label: qsTr("Remote RSSI:"), value: root._vehicle.telemetryRRSSI + " dBm" },
                { label: qsTr("RX Errors:"), value: String(root._vehicle.telemetryRXErrors) },
                { label: qsTr("Errors Fixed:"), value: String(root._vehicle.telemetryFixed) },
                { label: qsTr("TX Buffer:"), value: root._vehicle.telemetryTXBuffer + " %" },
                { label: qsTr("Local Noise:"), value: String(root._vehicle.telemetryLNoise) },
                { label: qsTr("Remote Noise:"), value: String(root._vehicle.telemetryRNoise) },
            ] : []
        }
    }
}
