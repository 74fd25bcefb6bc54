import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The joystick of a submarine: the icon in the text colour while the vehicle's joystick is enabled,
// yellow while a joystick is there but not enabled, red without one; the drop-down says which.
IndicatorButton {
    id: root

    readonly property var _vehicle: Korvane.multiVehicleManager.activeVehicle
    readonly property var _manager: typeof joystickManager !== "undefined" ? joystickManager : null
    readonly property var _joystick: _manager ? _manager.activeJoystick : null
    readonly property bool _enabled: _vehicle !== null && _vehicle.joystickEnabled

    objectName: "joystickIndicator"
    readonly property bool showIndicator: _vehicle !== null && _vehicle.sub
    visible: showIndicator
    iconSource: "qrc:/qmlimages/Joystick.png"
    iconColor: _vehicle !== null && _joystick !== null ? (_enabled ? _palette.text : "yellow") : "red"
    onClicked: _popup.show()

    KVXPalette {
        id: _palette
    }

    ToolIndicatorPopup {
        id: _popup
        indicator: root
        title: qsTr("Joystick Status")

        GridLayout {
            columns: 2
            columnSpacing: ScreenTools.defaultFontPixelWidth * 2

            KVXLabel { text: qsTr("Connected:") }
            KVXLabel {
                objectName: "joystickConnectedValue"
                text: root._joystick !== null ? qsTr("Yes") : qsTr("No")
                color: root._joystick !== null ? _palette.text : "red"
            }
            KVXLabel { text: qsTr("Enabled:") }
            KVXLabel {
                objectName: "joystickEnabledValue"
                text: root._enabled ? qsTr("Yes") : qsTr("No")
                color: root._enabled ? _palette.text : "red"
            }
        }
    }
}
