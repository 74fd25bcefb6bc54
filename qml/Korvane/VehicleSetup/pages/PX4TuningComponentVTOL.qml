import QtQuick

// PID tuning of a PX4 VTOL: the multirotor controllers for hover and the fixed-wing ones for cruise.
ParameterForm {
    showAutotune: true
    sections: [
        { title: qsTr("Hover Roll"), parameters: [ [qsTr("Rate P"), "MC_ROLLRATE_P"], [qsTr("Rate I"), "MC_ROLLRATE_I"],
            [qsTr("Rate D"), "MC_ROLLRATE_D"], [qsTr("Attitude P"), "MC_ROLL_P"] ] },
        { title: qsTr("Hover Pitch"), parameters: [ [qsTr("Rate P"), "MC_PITCHRATE_P"], [qsTr("Rate I"), "MC_PITCHRATE_I"],
            [qsTr("Rate D"), "MC_PITCHRATE_D"], [qsTr("Attitude P"), "MC_PITCH_P"] ] },
        { title: qsTr("Hover Yaw"), parameters: [ [qsTr("Rate P"), "MC_YAWRATE_P"], [qsTr("Attitude P"), "MC_YAW_P"] ] },
        { title: qsTr("Cruise Roll"), parameters: [ [qsTr("Rate P"), "FW_RR_P"], [qsTr("Time constant"), "FW_R_TC"] ] },
        { title: qsTr("Cruise Pitch"), parameters: [ [qsTr("Rate P"), "FW_PR_P"], [qsTr("Time constant"), "FW_P_TC"] ] }
    ]
}
