import QtQuick

// ArduPilot's failsafe triggers and return-to-launch settings.
APMParameterPage {
    objectName: "apmSafetyComponent"
    parameterNames: [
        "FS_THR_ENABLE",
        "FS_THR_VALUE",
        "FS_GCS_ENABLE",
        "FS_GCS_TIMEOUT",
        "FS_EKF_ACTION",
        "FS_OPTIONS",
        "RTL_ALT",
        "RTL_ALT_FINAL",
        "RTL_LOIT_TIME",
        "RTL_CLIMB_MIN",
        "FENCE_ENABLE",
        "FENCE_ACTION",
        "FENCE_ALT_MAX",
        "FENCE_RADIUS",
        "ARMING_CHECK"
    ]
}
