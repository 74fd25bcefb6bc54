import QtQuick

// The submarine's failsafe actions, leak detection and arming checks.
APMParameterPage {
    objectName: "apmSafetyComponentSub"
    parameterNames: [
        "FS_LEAK_ENABLE",
        "FS_PRESS_ENABLE",
        "FS_PRESS_MAX",
        "FS_TEMP_ENABLE",
        "FS_TEMP_MAX",
        "FS_GCS_ENABLE",
        "FS_PILOT_INPUT",
        "FS_PILOT_TIMEOUT",
        "FS_EKF_ACTION",
        "ARMING_CHECK"
    ]
}
