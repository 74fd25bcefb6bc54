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
        title: qsTr("GPS Status")

        IndicatorValueGrid {
            rows: [
                { label: qsTr("Satellites"), value: FactValueText.text(root._gps, "count", false) },
                { label: qsTr("GPS Lock"), value: FactValueText.text(root._gps, "lock", false) },
                { label: qsTr("HDOP"), value: FactValueText.text(root._gps, "hdop", false) },
                { label: qsTr("VDOP"), value: FactValueText.text(root._gps, "vdop", false) },
                { label: qsTr("Course Over Ground"), value: FactValueText.text(root._gps, "courseOverGround", true) },
            ]
        }
    }
}
