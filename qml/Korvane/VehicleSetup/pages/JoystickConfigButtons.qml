import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.FactControls
import Korvane.Palette
import Korvane.ScreenTools

// The joystick page's "Button Assigment" tab: the action of every button (at most 64) and whether it
// repeats while held. A vehicle whose firmware handles joystick buttons itself (supportsJSButton)
// gets the firmware's functions ("BTN<n>_FUNCTION", "BTN<n>_SFUNCTION") beside the camera, video and
// gimbal actions of the program.
Flickable {
    id: root

    property var controller: null
    property var joystick: null
    readonly property var _vehicle: Korvane.multiVehicleManager.activeVehicle
    readonly property bool _firmwareButtons: _vehicle !== null && _vehicle.supportsJSButton
    readonly property int _buttonCount: joystick ? Math.min(joystick.totalButtonCount, 64) : 0

    contentHeight: _column.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    KVXPalette {
        id: _palette
    }

    property var _pressed: []
    Connections {
        target: root.joystick
        function onRawButtonPressedChanged(index, pressed) {
            var list = root._pressed.slice()
            list[index] = pressed
            root._pressed = list
        }
    }

    // The program's actions a firmware-handled button may still carry.
    function _programTitles() {
        var titles = []
        var all = joystick ? joystick.assignableActionTitles : []
        for (var i = 0; i < all.length; i++) {
            var title = all[i]
            if (title.indexOf("Camera") !== -1 || title.indexOf("Stream") !== -1 || title.indexOf("Zoom") !== -1
                    || title.indexOf("Gimbal") !== -1 || title.indexOf("No Action") !== -1) {
                titles.push(title)
            }
        }
        return titles
    }

    ColumnLayout {
        id: _column
        width: root.width
        spacing: ScreenTools.defaultFontPixelHeight / 3

        KVXLabel {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: qsTr(" Multiple buttons that have the same action must be pressed simultaneously to invoke the action.")
        }

        RowLayout {
            visible: root._firmwareButtons
            spacing: ScreenTools.defaultFontPixelWidth
            KVXLabel { text: qsTr("#"); Layout.preferredWidth: ScreenTools.defaultFontPixelHeight * 1.5 }
            KVXLabel { text: qsTr("Function: "); Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 26 }
            KVXLabel { text: qsTr("Shift Function: ") }
        }

        Repeater {
            model: root._buttonCount

            RowLayout {
                id: _row
                objectName: "joystickButtonRow" + index
                spacing: ScreenTools.defaultFontPixelWidth

                readonly property int button: index
                readonly property string _functionName: "BTN" + index + "_FUNCTION"
                readonly property string _shiftName: "BTN" + index + "_SFUNCTION"
                readonly property bool _hasFunction: root._firmwareButtons && root.controller !== null
                                                     && root.controller.parameterExists(-1, _functionName)
                readonly property var _functionFact: _hasFunction ? root.controller.getParameterFact(-1, _functionName) : null
                readonly property var _shiftFact: root._firmwareButtons && root.controller !== null
                                                  && root.controller.parameterExists(-1, _shiftName)
                                                  ? root.controller.getParameterFact(-1, _shiftName) : null
                readonly property var _programTitles: root._firmwareButtons ? root._programTitles() : []
                readonly property var _titles: root._firmwareButtons
                                               ? _programTitles.concat(_functionFact ? _functionFact.enumStrings : [])
                                               : (root.joystick ? root.joystick.assignableActionTitles : [])
                property bool _firmwareChoice: false

                function _action() {
                    return root.joystick ? root.joystick.buttonActions[button] : ""
                }

                function _canRepeat(title) {
                    var actions = root.joystick ? root.joystick.assignableActions : null
                    for (var i = 0; actions && i < actions.count; i++) {
                        var action = actions.get(i)
                        if (action.action === title) {
                            return action.canRepeat
                        }
                    }
                    return false
                }

                Rectangle {
                    Layout.preferredWidth: ScreenTools.defaultFontPixelHeight * 1.5
                    Layout.preferredHeight: Layout.preferredWidth
                    border.width: 1
                    border.color: _palette.text
                    color: root._pressed[_row.button] ? _palette.buttonHighlight : _palette.windowShade
                    KVXLabel {
                        anchors.centerIn: parent
                        text: _row.button
                        color: root._pressed[_row.button] ? _palette.buttonHighlightText : _palette.text
                    }
                }

                KVXComboBox {
                    id: _combo
                    objectName: "joystickButtonAction" + _row.button
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 26
                    model: _row._titles
                    Component.onCompleted: _select()

                    function _select() {
                        if (root._firmwareButtons && _row._functionFact && _row._functionFact.rawValue > 0) {
                            _row._firmwareChoice = true
                            root.joystick.setButtonAction(_row.button, "No Action")
                            currentIndex = find(_row._functionFact.enumStringValue)
                            return
                        }
                        _row._firmwareChoice = false
                        var index = find(_row._action())
                        currentIndex = index === -1 ? 0 : index
                    }

                    onActivated: function(index) {
                        var title = textAt(index)
                        if (root._firmwareButtons && index >= _row._programTitles.length) {
                            _row._firmwareChoice = true
                            _row._functionFact.enumStringValue = title
                            root.joystick.setButtonAction(_row.button, "No Action")
                        } else {
                            _row._firmwareChoice = false
                            root.joystick.setButtonAction(_row.button, title)
                            if (_row._functionFact) {
                                _row._functionFact.rawValue = 0
                            }
                            if (_row._shiftFact) {
                                _row._shiftFact.rawValue = 0
                            }
                        }
                    }
                }

                KVXCheckBox {
                    id: _repeat
                    objectName: "joystickButtonRepeat" + _row.button
                    visible: !root._firmwareButtons
                    text: qsTr("Repeat")
                    enabled: root.joystick !== null && root.joystick.calibrated && _row._canRepeat(_combo.currentText)
                    checked: root.joystick ? root.joystick.getButtonRepeat(_row.button) : false
                    onClicked: {
                        root.joystick.setButtonRepeat(_row.button, checked)
                        _showRepeat()
                    }

                    // The box shows the flag the button has: an action that cannot repeat clears it,
                    // and a box left ticked would promise a repeat that no longer happens.
                    function _showRepeat() {
                        checked = root.joystick ? root.joystick.getButtonRepeat(_row.button) : false
                    }
                    Connections {
                        target: root.joystick
                        function onButtonActionsChanged() { _repeat._showRepeat() }
                    }
                }

                FactComboBox {
                    visible: root._firmwareButtons && _row._firmwareChoice && _row._shiftFact !== null
                    fact: _row._shiftFact
                    indexModel: false
                    sizeToContents: true
                }
                KVXLabel {
                    visible: root._firmwareButtons && !_row._firmwareChoice && _row._shiftFact !== null
                    text: qsTr("KVX functions do not support shift actions")
                }
                KVXLabel {
                    visible: root._firmwareButtons && !_row._hasFunction
                    text: qsTr("No firmware support")
                }
            }
        }
    }
}
