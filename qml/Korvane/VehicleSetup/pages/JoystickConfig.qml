import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controllers
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The joystick setup page: a tab bar over the tabs of the active joystick ("General" when joystick
// selection is allowed, "Button Assigment", and "Calibration" and "Advanced" for a joystick with axes),
// all sharing one calibration controller.
Item {
    id: root

    property var vehicleComponent
    readonly property var _manager: typeof joystickManager !== "undefined" ? joystickManager : null
    readonly property var _joystick: _manager ? _manager.activeJoystick : null
    readonly property bool _hasAxes: _joystick !== null && _joystick.axisCount > 0
    readonly property bool _allowSelection: Korvane.corePlugin.options.allowJoystickSelection
    readonly property var _tabs: {
        var tabs = []
        if (_allowSelection) {
            tabs.push({ title: qsTr("General"), source: "qrc:/qml/JoystickConfigGeneral.qml" })
        }
        tabs.push({ title: qsTr("Button Assigment"), source: "qrc:/qml/JoystickConfigButtons.qml" })
        if (_hasAxes) {
            tabs.push({ title: qsTr("Calibration"), source: "qrc:/qml/JoystickConfigCalibration.qml" })
            tabs.push({ title: qsTr("Advanced"), source: "qrc:/qml/JoystickConfigAdvanced.qml" })
        }
        return tabs
    }
    readonly property string currentTab: _tabBar.currentIndex >= 0 && _tabBar.currentIndex < _tabs.length
                                         ? _tabs[_tabBar.currentIndex].title : ""

    JoystickConfigController {
        id: _controller
    }

    KVXPalette {
        id: _palette
    }

    function _firstTab() {
        var title = qsTr("General")
        if (_joystick && !_hasAxes) {
            title = _allowSelection ? qsTr("General") : qsTr("Button Assigment")
        } else if (_joystick && !_joystick.calibrated) {
            title = qsTr("Calibration")
        }
        for (var i = 0; i < _tabs.length; i++) {
            if (_tabs[i].title === title) {
                return i
            }
        }
        return 0
    }

    function showTab(title) {
        for (var i = 0; i < _tabs.length; i++) {
            if (_tabs[i].title === title) {
                _tabBar.currentIndex = i
            }
        }
    }

    Component.onCompleted: {
        _controller.start()
        _tabBar.currentIndex = _firstTab()
    }

    // Leaving the wizard by another tab or by hiding the page ends the calibration, so the joystick
    // sends manual control again; closing the page does the same when the controller goes.
    function _leaveCalibration() {
        if (_controller.calibrating) {
            _controller.cancelButtonClicked()
        }
    }
    onCurrentTabChanged: {
        if (currentTab !== qsTr("Calibration")) {
            _leaveCalibration()
        }
    }
    onVisibleChanged: {
        if (!visible) {
            _leaveCalibration()
        }
    }

    TabBar {
        id: _tabBar
        objectName: "joystickTabBar"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        background: Rectangle {
            color: _palette.window
        }

        Repeater {
            model: root._tabs

            TabButton {
                objectName: "joystickTab_" + modelData.title
                text: modelData.title
                font.pointSize: ScreenTools.defaultFontPointSize
                width: implicitWidth
            }
        }
    }

    Loader {
        id: _tabLoader
        objectName: "joystickTabLoader"
        anchors.top: _tabBar.bottom
        anchors.topMargin: ScreenTools.defaultFontPixelHeight / 2
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        source: root.currentTab !== "" ? root._tabs[_tabBar.currentIndex].source : ""
        onLoaded: {
            item.controller = _controller
            item.joystick = Qt.binding(function() { return root._joystick })
        }
    }
}
