import QtQuick

// ArduPilot's battery monitor and its failsafes.
APMParameterPage {
    objectName: "apmPowerComponent"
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
