import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.FactSystem
import Korvane.Palette
import Korvane.ScreenTools
import Korvane.Vehicle

// Single-motor test of an ArduPilot vehicle: one button per motor spins that motor alone at the
// chosen throttle for the chosen time (MAV_CMD_DO_MOTOR_TEST through the vehicle), so the operator
// can check its position and direction; below, the motor output settings.
Item {
    id: root

    property var vehicleComponent

    KVXPalette {
        id: _palette
    }

    FactPanelController {
        id: _controller
    }

    readonly property var _vehicle: _controller.vehicle

    // ArduPilot's motor output functions: Motor1..Motor8 are 33..40, Motor9..Motor12 are 82..85.
    function _isMotorFunction(value) {
        return (value >= 33 && value <= 40) || (value >= 82 && value <= 85)
    }

    // The motors the vehicle drives: its outputs assigned a motor function; without any, the motors of
    // its copter frame class.
    readonly property int motorCount: {
        var count = 0
        for (var output = 1; output <= 32; output++) {
            var name = "SERVO" + output + "_FUNCTION"
            if (_controller.parameterExists(-1, name)
                    && _isMotorFunction(Number(_controller.getParameterFact(-1, name, false).rawValue))) {
                count++
            }
        }
        if (count > 0) {
            return count
        }
        if (_controller.parameterExists(-1, "FRAME_CLASS")) {
            // Motors per FRAME_CLASS: Quad, Hexa, Octa, OctaQuad, Y6, Heli (none), Tri, Single, Coax,
            // BiCopter, Heli_Dual (none), DodecaHexa, HeliQuad, Deca.
            var motorsByClass = { 1: 4, 2: 6, 3: 8, 4: 8, 5: 6, 7: 3, 8: 1, 9: 2, 10: 2, 12: 12, 13: 4, 14: 10 }
            var frameClass = Number(_controller.getParameterFact(-1, "FRAME_CLASS", false).rawValue)
            return motorsByClass[frameClass] !== undefined ? motorsByClass[frameClass] : 0
        }
        return 0
    }

    // What became of the last test asked for, shown under the motor buttons.
    property string testStatus: ""
    property string _testedMotor: ""
    property int _testedThrottle: 0
    property int _testedDuration: 0

    function _motorLetter(motor) {
        return String.fromCharCode(64 + motor)
    }

    function testMotor(motor) {
        if (_vehicle && _enable.checked) {
            _testedMotor = _motorLetter(motor)
            _testedThrottle = _throttle.value
            _testedDuration = _duration.value
            testStatus = qsTr("Asking the vehicle to run motor %1 at %2 % for %3 s...")
                             .arg(_testedMotor).arg(_testedThrottle).arg(_testedDuration)
            _vehicle.motorTest(motor, _throttle.value, _duration.value, true)
        }
    }

    // MAV_RESULT of a refusal, as the operator reads it.
    function _refusal(ackResult) {
        switch (ackResult) {
        case 1: return qsTr("not now")
        case 2: return qsTr("denied")
        case 3: return qsTr("not supported")
        default: return qsTr("failed")
        }
    }

    Connections {
        target: root._vehicle
        ignoreUnknownSignals: true

        function onMavCommandResult(vehicleId, targetComponent, command, ackResult, failureCode) {
            if (command !== 209 || root._testedMotor === "") { // MAV_CMD_DO_MOTOR_TEST
                return
            }
            if (failureCode === Vehicle.FailureCodeNoResponse) {
                root.testStatus = qsTr("No answer from the vehicle: motor %1 may not have run.").arg(root._testedMotor)
            } else if (failureCode === Vehicle.FailureCodeDuplicate) {
                root.testStatus = qsTr("The previous motor test is still waiting for the vehicle's answer.")
            } else if (failureCode !== Vehicle.FailureCodeAckResult) {
                root.testStatus = qsTr("The motor test of motor %1 was not sent.").arg(root._testedMotor)
            } else if (ackResult === 0) { // MAV_RESULT_ACCEPTED
                root.testStatus = qsTr("Motor %1 runs at %2 % for %3 s.")
                                      .arg(root._testedMotor).arg(root._testedThrottle).arg(root._testedDuration)
            } else if (ackResult !== 5) { // MAV_RESULT_IN_PROGRESS: the final answer follows
                root.testStatus = qsTr("The vehicle refused to run motor %1 (%2).")
                                      .arg(root._testedMotor).arg(root._refusal(ackResult))
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: ScreenTools.defaultFontPixelHeight

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: _testColumn.implicitHeight + ScreenTools.defaultFontPixelHeight
            color: _palette.windowShade
            border.color: _palette.groupBorder
            radius: ScreenTools.defaultFontPixelWidth / 2

            ColumnLayout {
                id: _testColumn
                objectName: "motorTest"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: ScreenTools.defaultFontPixelHeight / 2
                spacing: ScreenTools.defaultFontPixelHeight / 2

                KVXLabel {
                    text: qsTr("Motor Test")
                    font.bold: true
                }
                KVXLabel {
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    color: _palette.warningText
                    text: qsTr("WARNING: remove all propellers before testing. The motor you choose spins at the "
                               + "throttle set below until the time runs out.")
                }
                KVXCheckBox {
                    id: _enable
                    objectName: "motorTestEnable"
                    text: qsTr("The propellers are removed: enable the motor test")
                }

                GridLayout {
                    columns: 3
                    columnSpacing: ScreenTools.defaultFontPixelWidth * 2
                    rowSpacing: ScreenTools.defaultFontPixelHeight / 3
                    enabled: _enable.checked

                    KVXLabel { text: qsTr("Throttle") }
                    KVXSlider {
                        id: _throttle
                        objectName: "motorTestThrottle"
                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 40
                        from: 0
                        to: 100
                        stepSize: 1
                        value: 5
                    }
                    KVXLabel {
                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 8
                        text: qsTr("%1 %").arg(_throttle.value)
                    }

                    KVXLabel { text: qsTr("Duration") }
                    KVXSlider {
                        id: _duration
                        objectName: "motorTestDuration"
                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 40
                        from: 1
                        to: 10
                        stepSize: 1
                        value: 2
                    }
                    KVXLabel {
                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 8
                        text: qsTr("%1 s").arg(_duration.value)
                    }
                }

                Flow {
                    objectName: "motorTestButtons"
                    Layout.fillWidth: true
                    spacing: ScreenTools.defaultFontPixelWidth

                    Repeater {
                        model: root.motorCount

                        // Motors are lettered in the firmware's test order: A is motor 1.
                        KVXButton {
                            objectName: "motorTestButton_" + (index + 1)
                            text: qsTr("Motor %1").arg(root._motorLetter(index + 1))
                            enabled: _enable.checked && root._vehicle !== null
                            onClicked: root.testMotor(index + 1)
                        }
                    }
                }
                KVXLabel {
                    objectName: "motorTestStatus"
                    Layout.fillWidth: true
                    visible: root.testStatus !== ""
                    wrapMode: Text.WordWrap
                    font.bold: true
                    text: root.testStatus
                }
                KVXLabel {
                    Layout.fillWidth: true
                    visible: root.motorCount === 0
                    wrapMode: Text.WordWrap
                    text: qsTr("This vehicle reports no motor outputs to test.")
                }
            }
        }

        APMParameterPage {
            objectName: "apmMotorComponent"
            Layout.fillWidth: true
            Layout.fillHeight: true
            parameterNames: [
                "MOT_SPIN_ARM",
                "MOT_SPIN_MIN",
                "MOT_SPIN_MAX",
                "MOT_PWM_TYPE",
                "MOT_PWM_MIN",
                "MOT_PWM_MAX",
                "MOT_THST_EXPO"
            ]
        }
    }
}
