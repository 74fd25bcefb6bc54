import QtQuick

// Helicopter swashplate, collective and rotor speed settings.
APMParameterPage {
    objectName: "apmHeliComponent"
    parameterNames: [
        "H_SWASH_TYPE",
        "H_COL_MIN",
        "H_COL_MAX",
        "H_COL_HOVER",
        "H_RSC_MODE",
        "H_RSC_SETPOINT",
        "H_RSC_RAMP_TIME",
        "H_RSC_RUNUP_TIME",
        "H_TAIL_TYPE",
        "H_FLYBAR_MODE"
    ]
}
