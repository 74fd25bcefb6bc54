import QtQuick

// How a PX4 multirotor flies under stick control: responsiveness and speed limits.
ParameterForm {
    sections: [
        { title: qsTr("Responsiveness"), parameters: [ [qsTr("Overall responsiveness"), "SYS_VEHICLE_RESP"],
            [qsTr("Horizontal responsiveness"), "MPC_XY_VEL_ALL"], [qsTr("Vertical responsiveness"), "MPC_Z_VEL_ALL"] ] },
        { title: qsTr("Limits"), parameters: [ [qsTr("Maximum horizontal speed"), "MPC_XY_VEL_MAX"],
            [qsTr("Maximum climb rate"), "MPC_Z_VEL_MAX_UP"], [qsTr("Maximum descent rate"), "MPC_Z_VEL_MAX_DN"],
            [qsTr("Maximum tilt"), "MPC_TILTMAX_AIR"] ] }
    ]
}
