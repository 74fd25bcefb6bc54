import QtQuick

// Submarine tuning: attitude and rate controller gains and the pilot's stick gains.
APMParameterPage {
    objectName: "apmTuningComponentSub"
    parameterNames: [
        "JS_GAIN_DEFAULT",
        "JS_GAIN_MIN",
        "JS_GAIN_MAX",
        "ATC_ANG_RLL_P",
        "ATC_ANG_PIT_P",
        "ATC_ANG_YAW_P",
        "ATC_RAT_RLL_P",
        "ATC_RAT_PIT_P",
        "ATC_RAT_YAW_P",
        "PSC_ACCZ_P",
        "PSC_ACCZ_I"
    ]
}
