import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The ground station's RTK base receiver while no vehicle is active (the vehicle's GPS indicator
// shows it otherwise): "RTK" on the bar, green once the base position is valid; the drop-down
// holds its status and its settings.
IndicatorButton {
    id: root

    readonly property var _rtk: Korvane.gpsRtk

    objectName: "rtkGpsIndicator"
    // Read by the tool bar, which leaves the indicator out while it is false.
    readonly property bool showIndicator: !Korvane.multiVehicleManager.activeVehicle
                                          && FactValueText.number(_rtk, "connected") > 0
    visible: showIndicator
    iconSource: "qrc:/InstrumentValueIcons/satellite.svg"
    text: qsTr("RTK")
    textColor: FactValueText.number(_rtk, "valid") > 0 ? _palette.colorGreen : _palette.text
    onClicked: _popup.show()

    KVXPalette {
        id: _palette
    }

    ToolIndicatorPopup {
        id: _popup
        objectName: "rtkGpsPopup"
        indicator: root

        GPSIndicatorPage {
            vehicle: Korvane.multiVehicleManager.activeVehicle
        }
    }
}
