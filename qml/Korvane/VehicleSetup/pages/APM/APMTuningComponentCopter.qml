import QtQuick

// Multirotor flight tuning: the attitude and rate controller gains and the hover throttle.
APMParameterPage {
    objectName: "apmTuningComponentCopter"
    parameterNames: [
        "MOT_THST_HOVER",
        "ATC_ANG_RLL_P",
        "ATC_ANG_PIT_P",
        "ATC_ANG_YAW_P",
        "ATC_RAT_RLL_P",
        "ATC_RAT_RLL_I",
        "ATC_RAT_RLL_D",
        "ATC_RAT_PIT_P",
        "ATC_RAT_PIT_I",
        "ATC_RAT_PIT_D",
        "ATC_RAT_YAW_P",
        "ATC_RAT_YAW_I",
        "PSC_ACCZ_P",
        "PSC_ACCZ_I",
        "ATC_INPUT_TC"
    ]
}
