import QtQuick

// The PX4 safety page: what the vehicle does when the battery runs low, when it loses the RC or the
// data link, when it breaches the geofence, and how it returns and lands.
ParameterForm {
    sections: [
        { title: qsTr("Low Battery Failsafe Trigger"), parameters: [ [qsTr("Failsafe Action"), "COM_LOW_BAT_ACT"],
            [qsTr("Battery Warn Level"), "BAT_LOW_THR"], [qsTr("Battery Failsafe Level"), "BAT_CRIT_THR"],
            [qsTr("Battery Emergency Level"), "BAT_EMERGEN_THR"] ] },
        { title: qsTr("RC Loss Failsafe Trigger"), parameters: [ [qsTr("Failsafe Action"), "NAV_RCL_ACT"],
            [qsTr("RC Loss Timeout"), "COM_RC_LOSS_T"] ] },
        { title: qsTr("Data Link Loss Failsafe Trigger"), parameters: [ [qsTr("Failsafe Action"), "NAV_DLL_ACT"],
            [qsTr("Data Link Loss Timeout"), "COM_DL_LOSS_T"] ] },
        { title: qsTr("Geofence Failsafe Trigger"), parameters: [ [qsTr("Action on breach"), "GF_ACTION"],
            [qsTr("Max Radius"), "GF_MAX_HOR_DIST"], [qsTr("Max Altitude"), "GF_MAX_VER_DIST"] ] },
        { title: qsTr("Return To Launch Settings"), parameters: [ [qsTr("Climb to altitude of"), "RTL_RETURN_ALT"],
            [qsTr("Loiter altitude"), "RTL_DESCEND_ALT"], [qsTr("Land after delay"), "RTL_LAND_DELAY"] ] },
        { title: qsTr("Land Mode Settings"), parameters: [ [qsTr("Landing Descent Rate"), "MPC_LAND_SPEED"],
            [qsTr("Disarm After"), "COM_DISARM_LAND"] ] },
        { title: qsTr("Vehicle Telemetry Logging"), parameters: [ [qsTr("Logging"), "SDLOG_MODE"] ] }
    ]
}
