import QtQuick

// The submarine's light outputs: the brightness steps and the outputs that drive the lights.
APMParameterPage {
    objectName: "apmLightsComponent"
    parameterNames: [
        "LIGHTS_STEPS",
        "SERVO9_FUNCTION",
        "SERVO10_FUNCTION",
        "SERVO11_FUNCTION",
        "SERVO12_FUNCTION",
        "SERVO13_FUNCTION",
        "SERVO14_FUNCTION"
    ]
}
