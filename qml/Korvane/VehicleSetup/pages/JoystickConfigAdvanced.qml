import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The joystick page's "Advanced" tab: throttle mode, smoothing, negative thrust, exponential, the
// pass rates, circle correction and the deadband switch.
Flickable {
    id: root

    property var controller: null
    property var joystick: null
    readonly property var _vehicle: Korvane.multiVehicleManager.activeVehicle

    contentHeight: _column.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    ColumnLayout {
        id: _column
        width: root.width
        spacing: ScreenTools.defaultFontPixelHeight / 2

        KVXRadioButton {
            objectName: "joystickFullDown"
            text: qsTr("Full down stick is zero throttle")
            checked: root.joystick !== null && root.joystick.throttleMode === 1
            onClicked: root.joystick.throttleMode = 1
        }
        KVXRadioButton {
            objectName: "joystickCenterZero"
            text: qsTr("Center stick is zero throttle")
            checked: root.joystick !== null && root.joystick.throttleMode === 0
            onClicked: root.joystick.throttleMode = 0
        }
        KVXCheckBox {
            objectName: "joystickAccumulator"
            Layout.leftMargin: ScreenTools.defaultFontPixelWidth * 3
            visible: root.joystick !== null && root.joystick.throttleMode === 0
            text: qsTr("Spring loaded throttle smoothing")
            checked: root.joystick !== null && root.joystick.accumulator
            onClicked: root.joystick.accumulator = checked
        }
        KVXCheckBox {
            objectName: "joystickNegativeThrust"
            visible: root._vehicle !== null && root._vehicle.supportsNegativeThrust
            text: qsTr("Allow negative Thrust")
            checked: root.joystick !== null && root.joystick.negativeThrust
            onClicked: root.joystick.negativeThrust = checked
        }

        RowLayout {
            spacing: ScreenTools.defaultFontPixelWidth
            KVXLabel { text: qsTr("Exponential:") }
            KVXSlider {
                id: _exponential
                objectName: "joystickExponential"
                from: 0
                to: 0.75
                value: root.joystick ? -root.joystick.exponential : 0
                onMoved: root.joystick.exponential = -value
            }
            KVXLabel { text: _exponential.value.toFixed(2) }
        }

        KVXCheckBox {
            id: _further
            objectName: "joystickFurtherAdvanced"
            text: qsTr("Enable further advanced settings (careful!)")
            checked: true
        }

        GridLayout {
            visible: _further.checked
            columns: 2
            columnSpacing: ScreenTools.defaultFontPixelWidth
            rowSpacing: ScreenTools.defaultFontPixelHeight / 3

            KVXLabel { text: qsTr("Axis frequency (Hz):") }
            KVXTextField {
                objectName: "joystickAxisFrequency"
                text: root.joystick ? root.joystick.axisFrequencyHz : ""
                validator: DoubleValidator {
                    bottom: root.joystick ? root.joystick.minAxisFrequencyHz : 0
                    top: root.joystick ? root.joystick.maxAxisFrequencyHz : 0
                }
                onEditingFinished: root.joystick.axisFrequencyHz = parseFloat(text)
            }
            KVXLabel { text: qsTr("Button repeat frequency (Hz):") }
            KVXTextField {
                objectName: "joystickButtonFrequency"
                text: root.joystick ? root.joystick.buttonFrequencyHz : ""
                validator: DoubleValidator {
                    bottom: root.joystick ? root.joystick.minButtonFrequencyHz : 0
                    top: root.joystick ? root.joystick.maxButtonFrequencyHz : 0
                }
                onEditingFinished: root.joystick.buttonFrequencyHz = parseFloat(text)
            }
        }

        KVXCheckBox {
            objectName: "joystickCircleCorrection"
            visible: _further.checked
            text: qsTr("Enable circle correction")
            checked: root.joystick !== null && root.joystick.circleCorrection
            onClicked: root.joystick.circleCorrection = checked
        }

        KVXCheckBox {
            objectName: "joystickDeadbands"
            visible: _further.checked
            text: qsTr("Deadbands")
            checked: root.controller !== null && root.controller.deadbandToggle
            onClicked: root.controller.deadbandToggle = checked
        }
        KVXLabel {
            visible: _further.checked
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: qsTr("Deadband can be set during the first ") + qsTr("step of calibration by gently wiggling each axis. ")
                  + qsTr("Deadband can also be adjusted by clicking and ")
                  + qsTr("dragging vertically on the corresponding axis monitor.")
        }
    }
}
