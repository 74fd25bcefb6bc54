import QtQuick

// PID tuning of a PX4 multirotor: the rate and attitude controllers of each axis.
ParameterForm {
    showAutotune: true
    sections: [
        { title: qsTr("Roll"), parameters: [ [qsTr("Rate P"), "MC_ROLLRATE_P"], [qsTr("Rate I"), "MC_ROLLRATE_I"],
            [qsTr("Rate D"), "MC_ROLLRATE_D"], [qsTr("Attitude P"), "MC_ROLL_P"] ] },
        { title: qsTr("Pitch"), parameters: [ [qsTr("Rate P"), "MC_PITCHRATE_P"], [qsTr("Rate I"), "MC_PITCHRATE_I"],
            [qsTr("Rate D"), "MC_PITCHRATE_D"], [qsTr("Attitude P"), "MC_PITCH_P"] ] },
        { title: qsTr("Yaw"), parameters: [ [qsTr("Rate P"), "MC_YAWRATE_P"], [qsTr("Rate I"), "MC_YAWRATE_I"],
            [qsTr("Attitude P"), "MC_YAW_P"] ] },
        { title: qsTr("Position"), parameters: [ [qsTr("Horizontal P"), "MPC_XY_P"], [qsTr("Vertical P"), "MPC_Z_P"],
            [qsTr("Horizontal velocity P"), "MPC_XY_VEL_P_ACC"], [qsTr("Vertical velocity P"), "MPC_Z_VEL_P_ACC"] ] }
    ]
}
