import QtQuick
import QtQuick.Layouts

import Korvane.Controls
import Korvane.FactSystem
import Korvane.ScreenTools

// Whether each sensor is calibrated, from its calibration id (the airspeed sensor from its offset).
GridLayout {
    id: root

    property var vehicleComponent
    property bool showAirspeed: false

    columns: 2
    columnSpacing: ScreenTools.defaultFontPixelWidth
    rowSpacing: 0

    FactPanelController {
        id: _controller
    }

    function _calibrated(name) {
        var fact = _controller.getParameterFact(-1, name, false)
        return fact && fact.rawValue !== 0 ? qsTr("Ready") : qsTr("Setup required")
    }

    KVXLabel { text: qsTr("Compass") }
    KVXLabel { text: root._calibrated("CAL_MAG0_ID") }
    KVXLabel { text: qsTr("Gyro") }
    KVXLabel { text: root._calibrated("CAL_GYRO0_ID") }
    KVXLabel { text: qsTr("Accelerometer") }
    KVXLabel { text: root._calibrated("CAL_ACC0_ID") }
    KVXLabel {
        visible: root.showAirspeed && root.vehicleComponent && root.vehicleComponent.airspeedCalSupported
        text: qsTr("Airspeed")
    }
    KVXLabel {
        visible: root.showAirspeed && root.vehicleComponent && root.vehicleComponent.airspeedCalSupported
        text: root._calibrated("SENS_DPRES_OFF")
    }
}
