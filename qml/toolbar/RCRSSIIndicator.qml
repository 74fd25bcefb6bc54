import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The RC receiver's signal strength (0 to 100), shown only while the vehicle reports one (255 is
// unknown).
IndicatorButton {
    id: root

    readonly property var _vehicle: Korvane.multiVehicleManager.activeVehicle
    readonly property bool _rssiKnown: _vehicle !== null && _vehicle.rcRSSI >= 0 && _vehicle.rcRSSI <= 100

    objectName: "rcRssiIndicator"
    // Read by the tool bar, which leaves the indicator out while it is false.
    readonly property bool showIndicator: _rssiKnown
    visible: showIndicator
    iconSource: "qrc:/InstrumentValueIcons/signal.svg"
    text: _rssiKnown ? qsTr("RC %1%").arg(_vehicle.rcRSSI) : ""
    onClicked: _popup.show()

    ToolIndicatorPopup {
        id: _popup
        indicator: root
        title: qsTr("RC RSSI Status")

        IndicatorValueGrid {
            rows: [ { label: qsTr("RSSI:"), value: root._rssiKnown ? root._vehicle.rcRSSI + " %" : FactValueText.missing } ]
        }
    }
}
