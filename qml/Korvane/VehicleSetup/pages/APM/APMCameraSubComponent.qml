import QtQuick

// The submarine's camera tilt mount.
APMParameterPage {
    objectName: "apmCameraSubComponent"
    parameterNames: [
        "MNT1_TYPE",
        "MNT1_DEFLT_MODE",
        "MNT1_PITCH_MIN",
        "MNT1_PITCH_MAX",
        "MNT1_RC_RATE",
        "CAM1_TYPE"
    ]
}
