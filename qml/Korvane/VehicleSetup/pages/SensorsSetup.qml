import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane.FactSystem
import Korvane.Controllers
import Korvane.Controls
import Korvane.FactControls
import Korvane.Palette
import Korvane.ScreenTools
import Korvane.VehicleSetup

// The calibrations of a PX4 vehicle's sensors: a button per calibration on the left; on the right
// the progress, the sides to present while a compass, gyroscope or accelerometer calibration runs,
// and the firmware's log. SensorsComponentController drives the items it is handed.
Item {
    id: root

    property var vehicleComponent

    readonly property string defaultLogText: qsTr("Start the individual calibration steps by clicking one of the buttons to the left.")
    readonly property bool _airspeedSupported: vehicleComponent && vehicleComponent.airspeedCalSupported !== undefined
                                               && vehicleComponent.airspeedCalSupported
    property bool _showOrientations: false

    KVXPalette {
        id: _palette
    }

    SensorsComponentController {
        id: controller
        statusLog: _log
        progressBar: _progress
        compassButton: _compassButton
        gyroButton: _gyroButton
        accelButton: _accelButton
        airspeedButton: _airspeedButton
        levelButton: _levelButton
        cancelButton: _cancelButton
        setOrientationsButton: _orientationsButton
        orientationCalAreaHelpText: _helpText

        onResetStatusTextArea: _log.text = root.defaultLogText
        onMagCalComplete: root._showOrientations = true
    }

    FactPanelController {
        id: _facts
    }

    function _fact(name) {
        return _facts.parameterExists(-1, name) ? _facts.getParameterFact(-1, name) : null
    }

    ColumnLayout {
        id: _buttons
        anchors.left: parent.left
        anchors.top: parent.top
        width: ScreenTools.defaultFontPixelWidth * 24
        spacing: ScreenTools.defaultFontPixelHeight / 3

        KVXButton {
            id: _compassButton
            objectName: "compassButton"
            Layout.fillWidth: true
            text: qsTr("Compass")
            onClicked: controller.calibrateCompass()
        }
        KVXButton {
            id: _gyroButton
            objectName: "gyroButton"
            Layout.fillWidth: true
            text: qsTr("Gyroscope")
            onClicked: controller.calibrateGyro()
        }
        KVXButton {
            id: _accelButton
            objectName: "accelButton"
            Layout.fillWidth: true
            text: qsTr("Accelerometer")
            onClicked: controller.calibrateAccel()
        }
        KVXButton {
            id: _levelButton
            objectName: "levelButton"
            Layout.fillWidth: true
            text: qsTr("Level Horizon")
            onClicked: controller.calibrateLevel()
        }
        KVXButton {
            id: _airspeedButton
            objectName: "airspeedButton"
            Layout.fillWidth: true
            visible: root._airspeedSupported
            text: qsTr("Airspeed")
            onClicked: controller.calibrateAirspeed()
        }
        KVXButton {
            id: _orientationsButton
            objectName: "orientationsButton"
            Layout.fillWidth: true
            text: qsTr("Orientations")
            onClicked: root._showOrientations = !root._showOrientations
        }
        KVXButton {
            id: _cancelButton
            objectName: "cancelButton"
            Layout.fillWidth: true
            enabled: false
            text: qsTr("Cancel")
            onClicked: controller.cancelCalibration()
        }
        KVXButton {
            objectName: "factoryResetButton"
            Layout.fillWidth: true
            Layout.topMargin: ScreenTools.defaultFontPixelHeight
            text: qsTr("Factory reset")
            onClicked: _factoryResetDialog.open()
        }
    }

    // The calibration's state, scrolled when it does not fit.
    Flickable {
        anchors.left: _buttons.right
        anchors.leftMargin: ScreenTools.defaultFontPixelWidth * 2
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        contentHeight: _state.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }

        ColumnLayout {
            id: _state
            width: parent.width
            spacing: ScreenTools.defaultFontPixelHeight / 2

            KVXLabel {
                objectName: "udpWarning"
                Layout.fillWidth: true
                visible: controller.usingUDPLink()
                wrapMode: Text.WordWrap
                color: _palette.warningText
                text: qsTr("WARNING: You are connected to the vehicle over WiFi or a network link. Calibration over such links is unreliable: use a USB connection if you can.")
            }

            ProgressBar {
                id: _progress
                objectName: "calibrationProgress"
                Layout.fillWidth: true
                from: 0
                to: 1
            }

            KVXLabel {
                objectName: "waitingForCancel"
                Layout.fillWidth: true
                visible: controller.waitingForCancel
                wrapMode: Text.WordWrap
                text: qsTr("Waiting for Vehicle to response to Cancel. This may take a few seconds.")
            }

            // The sides to present, while a calibration that needs them runs.
            ColumnLayout {
                objectName: "orientationArea"
                Layout.fillWidth: true
                visible: controller.showOrientationCalArea
                spacing: ScreenTools.defaultFontPixelHeight / 2

                KVXLabel {
                    id: _helpText
                    objectName: "orientationHelp"
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    font.pointSize: ScreenTools.mediumFontPointSize
                }

                Flow {
                    Layout.fillWidth: true
                    spacing: ScreenTools.defaultFontPixelWidth

                    OrientationTile {
                        objectName: "sideDown"
                        visible: controller.orientationCalDownSideVisible
                        title: qsTr("Down")
                        done: controller.orientationCalDownSideDone
                        inProgress: controller.orientationCalDownSideInProgress
                        rotate: controller.orientationCalDownSideRotate
                    }
                    OrientationTile {
                        objectName: "sideUpsideDown"
                        visible: controller.orientationCalUpsideDownSideVisible
                        title: qsTr("Upside Down")
                        pitch: 180
                        done: controller.orientationCalUpsideDownSideDone
                        inProgress: controller.orientationCalUpsideDownSideInProgress
                        rotate: controller.orientationCalUpsideDownSideRotate
                    }
                    OrientationTile {
                        objectName: "sideLeft"
                        visible: controller.orientationCalLeftSideVisible
                        title: qsTr("Left")
                        roll: -90
                        done: controller.orientationCalLeftSideDone
                        inProgress: controller.orientationCalLeftSideInProgress
                        rotate: controller.orientationCalLeftSideRotate
                    }
                    OrientationTile {
                        objectName: "sideRight"
                        visible: controller.orientationCalRightSideVisible
                        title: qsTr("Right")
                        roll: 90
                        done: controller.orientationCalRightSideDone
                        inProgress: controller.orientationCalRightSideInProgress
                        rotate: controller.orientationCalRightSideRotate
                    }
                    OrientationTile {
                        objectName: "sideNoseDown"
                        visible: controller.orientationCalNoseDownSideVisible
                        title: qsTr("Nose Down")
                        pitch: 90
                        done: controller.orientationCalNoseDownSideDone
                        inProgress: controller.orientationCalNoseDownSideInProgress
                        rotate: controller.orientationCalNoseDownSideRotate
                    }
                    OrientationTile {
                        objectName: "sideTailDown"
                        visible: controller.orientationCalTailDownSideVisible
                        title: qsTr("Tail Down")
                        pitch: -90
                        done: controller.orientationCalTailDownSideDone
                        inProgress: controller.orientationCalTailDownSideInProgress
                        rotate: controller.orientationCalTailDownSideRotate
                    }
                }
            }

            // The board and compass orientations, offered after a compass calibration or on request.
            GridLayout {
                objectName: "orientationSettings"
                Layout.fillWidth: true
                visible: root._showOrientations
                columns: 2
                columnSpacing: ScreenTools.defaultFontPixelWidth

                KVXLabel {
                    Layout.columnSpan: 2
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: qsTr("Set the orientations of the flight controller and the external compasses, then reboot the vehicle.")
                }
                Repeater {
                    model: [ ["SENS_BOARD_ROT", qsTr("Autopilot orientation")], ["CAL_MAG0_ROT", qsTr("Compass 1 orientation")],
                        ["CAL_MAG1_ROT", qsTr("Compass 2 orientation")], ["CAL_MAG2_ROT", qsTr("Compass 3 orientation")] ]

                    RowLayout {
                        required property var modelData
                        readonly property var _rotation: root._fact(modelData[0])
                        Layout.columnSpan: 2
                        visible: _rotation !== null
                        KVXLabel {
                            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 24
                            text: parent.modelData[1]
                        }
                        FactChoiceOrValue {
                            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 30
                            fact: parent._rotation
                        }
                    }
                }
                KVXButton {
                    objectName: "rebootButton"
                    text: qsTr("Reboot Vehicle")
                    onClicked: {
                        if (controller.vehicle) {
                            controller.vehicle.rebootVehicle()
                        }
                    }
                }
            }

            TextArea {
                id: _log
                objectName: "statusLog"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.max(implicitHeight, ScreenTools.defaultFontPixelHeight * 12)
                readOnly: true
                wrapMode: TextEdit.WordWrap
                color: _palette.text
                text: root.defaultLogText
                background: Rectangle {
                    color: _palette.windowShade
                    border.color: _palette.groupBorder
                }
            }
        }
    }

    // The vehicle's sensor calibrations are gone once it has done it: asked first.
    SetupConfirmDialog {
        id: _factoryResetDialog
        objectName: "factoryResetDialog"
        title: qsTr("Factory reset")
        text: qsTr("Reset the vehicle's sensor calibrations to their factory values? Every sensor must be calibrated again afterwards.")
        onAccepted: controller.resetFactoryParameters()
    }
}
