import QtQuick

// PID tuning of a PX4 fixed-wing vehicle: the rate and attitude controllers and the energy control.
ParameterForm {
    showAutotune: true
    sections: [
        { title: qsTr("Roll"), parameters: [ [qsTr("Rate P"), "FW_RR_P"], [qsTr("Rate I"), "FW_RR_I"],
            [qsTr("Rate feed forward"), "FW_RR_FF"], [qsTr("Time constant"), "FW_R_TC"] ] },
        { title: qsTr("Pitch"), parameters: [ [qsTr("Rate P"), "FW_PR_P"], [qsTr("Rate I"), "FW_PR_I"],
            [qsTr("Rate feed forward"), "FW_PR_FF"], [qsTr("Time constant"), "FW_P_TC"] ] },
        { title: qsTr("Yaw"), parameters: [ [qsTr("Rate P"), "FW_YR_P"], [qsTr("Rate I"), "FW_YR_I"],
            [qsTr("Rate feed forward"), "FW_YR_FF"] ] },
        { title: qsTr("Total Energy Control"), parameters: [ [qsTr("Time constant"), "FW_T_ALT_TC"],
            [qsTr("Throttle damping"), "FW_T_THR_DAMP"], [qsTr("Pitch damping"), "FW_T_PTCH_DAMP"] ] }
    ]
}
