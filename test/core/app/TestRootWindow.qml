import QtQuick
import QtQuick.Window

// A root window with the functions the application object calls; it records every call.
Window {
    visible: false
    width: 100
    height: 100

    property bool _forceClose: false
    property string shownMessages: ""
    property string criticalMessages: ""
    property int vehicleConfigCalls: 0

    function _showMessageDialog(dialogTitle, dialogText) {
        shownMessages += dialogTitle + "|" + dialogText + "\n"
    }

    function showCriticalVehicleMessage(message) {
        criticalMessages += message + "\n"
    }

    function showVehicleConfig(unused) {
        vehicleConfigCalls += 1
    }
}
