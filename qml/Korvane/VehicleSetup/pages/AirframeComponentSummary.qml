import QtQuick
import QtQuick.Layouts

import Korvane.Controllers
import Korvane.Controls
import Korvane.ScreenTools

// The airframe's summary tile: the airframe type and name the vehicle runs.
GridLayout {
    property var vehicleComponent

    columns: 2
    columnSpacing: ScreenTools.defaultFontPixelWidth
    rowSpacing: 0

    AirframeComponentController {
        id: _controller
    }

    readonly property var _autostart: _controller.getParameterFact(-1, "SYS_AUTOSTART", false)

    KVXLabel { text: qsTr("Airframe type") }
    KVXLabel {
        Layout.fillWidth: true
        elide: Text.ElideRight
        text: _autostart && _autostart.rawValue !== 0 ? _controller.currentAirframeType : qsTr("Setup required")
    }
    KVXLabel { text: qsTr("Vehicle") }
    KVXLabel {
        Layout.fillWidth: true
        elide: Text.ElideRight
        text: _autostart && _autostart.rawValue !== 0 ? _controller.currentVehicleName : ""
    }
    KVXLabel { text: qsTr("Autostart ID") }
    KVXLabel { text: _autostart ? _autostart.valueString : "" }
}
