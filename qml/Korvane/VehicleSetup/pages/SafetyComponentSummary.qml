import QtQuick

// The safety summary tile: the failsafe actions.
ParameterSummaryGrid {
    rows: [ [qsTr("Low battery action"), "COM_LOW_BAT_ACT"], [qsTr("RC loss action"), "NAV_RCL_ACT"],
            [qsTr("Data link loss action"), "NAV_DLL_ACT"], [qsTr("Geofence action"), "GF_ACTION"],
            [qsTr("Return altitude"), "RTL_RETURN_ALT"], [qsTr("Land delay"), "RTL_LAND_DELAY"] ]
}
