import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The vehicle's GPS: satellites on the bar (dimmed without a 3D fix), fix and HDOP in the drop-down.
IndicatorButton {
    id: root

    readonly property var _vehicle: Korvane.multiVehicleManager.activeVehicle
    readonly property var _gps: FactValueText.subGroup(_vehicle, "gps")
    readonly property real _lock: FactValueText.number(_gps, "lock")

    objectName: "gpsIndicator"
    iconSource: "qrc:/InstrumentValueIcons/satellite.svg"
    text: FactValueText.text(_gps, "count", false)
    iconColor: _lock >= 3 ? _palette.text : _palette.colorGrey
    textColor: iconColor
    onClicked: _popup.show()

    KVXPalette {
        id: _palette
    }

    ToolIndicatorPopup {
        id: _popup
        indicator: root

        // The vehicle's GPS, and the ground station's RTK base and its settings.
        GPSIndicatorPage {
            vehicle: root._vehicle
        }
    }
}
