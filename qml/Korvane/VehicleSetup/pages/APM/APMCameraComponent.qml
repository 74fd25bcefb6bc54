import QtQuick

// Camera trigger and gimbal mount settings.
APMParameterPage {
    objectName: "apmCameraComponent"
    parameterNames: [
        "MNT1_TYPE",
        "MNT1_DEFLT_MODE",
        "MNT1_RC_RATE",
        "MNT1_PITCH_MIN",
        "MNT1_PITCH_MAX",
        "MNT1_ROLL_MIN",
        "MNT1_ROLL_MAX",
        "MNT1_YAW_MIN",
        "MNT1_YAW_MAX",
        "CAM1_TYPE",
        "CAM1_DURATION",
        "CAM1_SERVO_ON",
        "CAM1_SERVO_OFF"
    ]
}
