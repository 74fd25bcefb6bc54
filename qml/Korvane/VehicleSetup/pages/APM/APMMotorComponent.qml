import QtQuick

// Motor output settings.
APMParameterPage {
    objectName: "apmMotorComponent"
    note: qsTr("Testing single motors comes with the actuator setup; these are the motor output settings.")
    parameterNames: [
        "MOT_SPIN_ARM",
        "MOT_SPIN_MIN",
        "MOT_SPIN_MAX",
        "MOT_PWM_TYPE",
        "MOT_PWM_MIN",
        "MOT_PWM_MAX",
        "MOT_THST_EXPO"
    ]
}
