import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Palette
import Korvane.ScreenTools

// The motor test of a vehicle whose actuators bring no page of their own: one button per motor of the
// vehicle's frame spins that motor alone at the chosen throttle for the chosen time
// (MAV_CMD_DO_MOTOR_TEST through the vehicle), so the operator can check its position and direction.
// Nothing spins until the operator confirms that the propellers are off.
Item {
    id: root

    property var vehicleComponent

    readonly property var _vehicle: Korvane.multiVehicleManager.activeVehicle
    // -1 when the frame's motor count is not known.
    readonly property int motorCount: _vehicle ? Math.max(_vehicle.motorCount, 0) : 0

    // What became of the last test asked for, shown under the motor buttons.
    property string testStatus: ""
    property int _testedMotor: 0
    property int _testedThrottle: 0
    property int _testedDuration: 0

    function testMotor(motor) {
        if (_vehicle && _enable.checked) {
            _testedMotor = motor
            _testedThrottle = _throttle.value
            _testedDuration = _duration.value
            testStatus = qsTr("Asking the vehicle to run motor %1 at %2 % for %3 s...")
                             .arg(motor).arg(_testedThrottle).arg(_testedDuration)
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

        // failureCode as the vehicle's command queue reports it: 0 the answer's result stands,
        // 1 no answer after every try, 2 the previous test still waits for its answer.
        function onMavCommandResult(vehicleId, targetComponent, command, ackResult, failureCode) {
            if (command !== 209 || root._testedMotor === 0) { // MAV_CMD_DO_MOTOR_TEST
                return
            }
            if (failureCode === 1) {
                root.testStatus = qsTr("No answer from the vehicle: motor %1 may not have run.").arg(root._testedMotor)
            } else if (failureCode === 2) {
                root.testStatus = qsTr("The previous motor test is still waiting for the vehicle's answer.")
            } else if (failureCode !== 0) {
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

    KVXPalette {
        id: _palette
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: _testColumn.implicitHeight + ScreenTools.defaultFontPixelHeight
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

                    KVXButton {
                        objectName: "motorTestButton_" + (index + 1)
                        text: qsTr("Motor %1").arg(index + 1)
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
                objectName: "motorTestNoMotors"
                Layout.fillWidth: true
                visible: root.motorCount === 0
                wrapMode: Text.WordWrap
                text: qsTr("The number of motors of this vehicle's frame is not known, so there is no motor to test.")
            }
        }
    }
}
