import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The joystick page's "General" tab: the vehicle's joystick switch, the choice of joystick, the
// transmitter mode, the four attitude monitors and a monitor of every button.
Flickable {
    id: root

    property var controller: null
    property var joystick: null
    readonly property var _manager: typeof joystickManager !== "undefined" ? joystickManager : null
    readonly property var _vehicle: Korvane.multiVehicleManager.activeVehicle
    readonly property bool _buttonsOnly: joystick !== null && joystick.axisCount === 0
    readonly property bool _calibrationRequired: joystick !== null && joystick.axisCount > 0 && !joystick.calibrated
    readonly property int _maxButtons: 64

    contentHeight: _column.implicitHeight
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    KVXPalette {
        id: _palette
    }

    ColumnLayout {
        id: _column
        width: root.width
        spacing: ScreenTools.defaultFontPixelHeight / 2

        KVXCheckBox {
            id: _enable
            objectName: "joystickEnableSwitch"
            enabled: !root._calibrationRequired && root._vehicle !== null
            text: root._calibrationRequired ? qsTr("Enable not allowed (Calibrate First)") : qsTr("Enable joystick input")
            checked: root._vehicle ? root._vehicle.joystickEnabled : false
            onClicked: {
                root._vehicle.joystickEnabled = checked
                root._vehicle.saveJoystickSettings()
            }

            Connections {
                target: root._vehicle
                function onJoystickEnabledChanged() { _enable.checked = root._vehicle.joystickEnabled }
            }
            Connections {
                target: root._manager
                function onActiveJoystickChanged() {
                    var joystick = root._manager.activeJoystick
                    _enable.checked = joystick !== null && joystick.calibrated && root._vehicle !== null
                                      && root._vehicle.joystickEnabled
                }
            }
        }

        RowLayout {
            spacing: ScreenTools.defaultFontPixelWidth

            KVXLabel {
                text: qsTr("Active joystick:")
            }
            KVXComboBox {
                id: _joystickCombo
                objectName: "joystickCombo"
                sizeToContents: true
                model: root._manager ? root._manager.joystickNames : []
                onActivated: function(index) { root._manager.activeJoystickName = textAt(index) }

                function _select() {
                    if (!root._manager) {
                        return
                    }
                    var index = find(root._manager.activeJoystickName)
                    if (index === -1) {
                        console.warn("Active joystick name not in combo", root._manager.activeJoystickName)
                    } else {
                        currentIndex = index
                    }
                }
                Component.onCompleted: _select()
                Connections {
                    target: root._manager
                    function onAvailableJoysticksChanged() { _joystickCombo._select() }
                    function onActiveJoystickNameChanged() { _joystickCombo._select() }
                }
            }
        }

        RowLayout {
            visible: !root._buttonsOnly
            spacing: ScreenTools.defaultFontPixelWidth

            KVXLabel {
                text: qsTr("RC Mode:")
            }
            Repeater {
                model: 4

                KVXRadioButton {
                    objectName: "joystickMode" + (index + 1)
                    text: String(index + 1)
                    enabled: root.controller !== null && !root.controller.calibrating
                    checked: root.controller !== null && root.controller.transmitterMode === index + 1
                    onClicked: root.controller.transmitterMode = index + 1
                }
            }
        }

        GridLayout {
            id: _attitude
            visible: !root._buttonsOnly
            columns: 2
            columnSpacing: ScreenTools.defaultFontPixelWidth
            rowSpacing: ScreenTools.defaultFontPixelHeight / 3

            property int roll: 0
            property int pitch: 0
            property int yaw: 0
            property int throttle: 0
            readonly property bool _sub: root._vehicle !== null && root._vehicle.sub

            Connections {
                target: root.joystick
                function onAxisValues(roll, pitch, yaw, throttle) {
                    _attitude.roll = roll * 32768
                    _attitude.pitch = pitch * 32768
                    _attitude.yaw = yaw * 32768
                    _attitude.throttle = root.joystick.negativeThrust ? throttle * -32768 : (-2 * throttle + 1) * 32768
                }
            }

            KVXLabel { text: _attitude._sub ? qsTr("Lateral") : qsTr("Roll") }
            AxisMonitor {
                controller: root.controller
                axisValue: _attitude.roll
                mapped: root.controller !== null && root.controller.rollAxisMapped
                reversed: root.controller !== null && root.controller.rollAxisReversed === 1
            }
            KVXLabel { text: _attitude._sub ? qsTr("Forward") : qsTr("Pitch") }
            AxisMonitor {
                controller: root.controller
                axisValue: _attitude.pitch
                mapped: root.controller !== null && root.controller.pitchAxisMapped
                reversed: root.controller !== null && root.controller.pitchAxisReversed === 1
            }
            KVXLabel { text: qsTr("Yaw") }
            AxisMonitor {
                controller: root.controller
                axisValue: _attitude.yaw
                mapped: root.controller !== null && root.controller.yawAxisMapped
                reversed: root.controller !== null && root.controller.yawAxisReversed === 1
            }
            KVXLabel { text: qsTr("Throttle") }
            AxisMonitor {
                controller: root.controller
                axisValue: _attitude.throttle
                mapped: root.controller !== null && root.controller.throttleAxisMapped
                reversed: root.controller !== null && root.controller.throttleAxisReversed === 1
            }
        }

        KVXLabel {
            text: qsTr("Buttons")
            font.bold: true
        }

        Flow {
            id: _buttons
            objectName: "joystickButtonMonitor"
            Layout.fillWidth: true
            spacing: ScreenTools.defaultFontPixelWidth / 2

            property var pressed: []

            Connections {
                target: root.joystick
                function onRawButtonPressedChanged(index, pressed) {
                    var list = _buttons.pressed.slice()
                    list[index] = pressed
                    _buttons.pressed = list
                }
            }

            Repeater {
                model: root.joystick ? Math.min(root.joystick.totalButtonCount, root._maxButtons) : 0

                Rectangle {
                    width: ScreenTools.defaultFontPixelHeight * 1.5
                    height: width
                    border.width: 1
                    border.color: _palette.text
                    color: _buttons.pressed[index] ? _palette.buttonHighlight : _palette.windowShade

                    KVXLabel {
                        anchors.centerIn: parent
                        text: index
                        color: _buttons.pressed[index] ? _palette.buttonHighlightText : _palette.text
                    }
                }
            }
        }
    }
}
