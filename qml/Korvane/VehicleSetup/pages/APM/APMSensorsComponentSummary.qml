import QtQuick
import QtQuick.Layouts

import Korvane.Controllers
import Korvane.Controls
import Korvane.ScreenTools

// The sensors tile: whether the compasses and accelerometers still need calibrating.
GridLayout {
    property var vehicleComponent

    columns: 2
    columnSpacing: ScreenTools.defaultFontPixelWidth
    rowSpacing: 0

    APMSensorsComponentController {
        id: _sensors
    }

    KVXLabel { text: qsTr("Compass") }
    KVXLabel { objectName: "compassState"; text: _sensors.compassSetupNeeded ? qsTr("Setup required") : qsTr("Ready") }
    KVXLabel { text: qsTr("Accelerometer") }
    KVXLabel { objectName: "accelState"; text: _sensors.accelSetupNeeded ? qsTr("Setup required") : qsTr("Ready") }
}
