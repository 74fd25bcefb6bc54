import QtQuick
import QtQuick.Window

// A root window with the functions the application object calls; it records every call.
Window {
    // Shown, so that closing it runs its close handling.
    visible: true
    width: 100
    height: 100

    property bool _forceClose: false
    property string shownMessages: ""
    property string criticalMessages: ""
    property string shownNotices: ""
    property int vehicleConfigCalls: 0
    property int closingCalls: 0
    // Close checks that pass once: the window then sets _forceClose and asks to quit again.
    property bool closeChecksPass: false

    function _showMessageDialog(dialogTitle, dialogText) {
        shownMessages += dialogTitle + "|" + dialogText + "\n"
        console.log("message shown: " + dialogText)
    }

    onClosing: function(close) {
        closingCalls += 1
        if (!_forceClose) {
            close.accepted = false
            if (closeChecksPass) {
                _forceClose = true
                Qt.callLater(Qt.quit)
            }
        }
    }

    function showAppNotice(message) {
        shownNotices += message + "\n"
    }

    function showCriticalVehicleMessage(message) {
        criticalMessages += message + "\n"
    }

    function showVehicleConfig(unused) {
        vehicleConfigCalls += 1
    }
}
