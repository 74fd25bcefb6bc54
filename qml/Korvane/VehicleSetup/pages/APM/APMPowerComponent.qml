import QtQuick

import Korvane.Controls

// ArduPilot's battery monitor and its failsafes; the multipliers beside the voltage and current the
// vehicle measures with them, to set them against a meter.
APMParameterPage {
    id: root
    objectName: "apmPowerComponent"

    readonly property var _battery: {
        var names = root.vehicle ? root.vehicle.factGroupNames : []
        return names.indexOf("battery0") >= 0 ? root.vehicle.getFactGroup("battery0") : null
    }
    readings: ({
        "BATT_VOLT_MULT": qsTr("Measured: %1").arg(FactValueText.text(_battery, "voltage", true)),
        "BATT_AMP_PERVLT": qsTr("Measured: %1").arg(FactValueText.text(_battery, "current", true))
    })
    parameterNames: [
        "BATT_MONITOR",
        "BATT_CAPACITY",
        "BATT_ARM_VOLT",
        "BATT_VOLT_MULT",
        "BATT_AMP_PERVLT",
        "BATT_LOW_VOLT",
        "BATT_LOW_MAH",
        "BATT_FS_LOW_ACT",
        "BATT_CRT_VOLT",
        "BATT_CRT_MAH",
        "BATT_FS_CRT_ACT"
    ]
}
