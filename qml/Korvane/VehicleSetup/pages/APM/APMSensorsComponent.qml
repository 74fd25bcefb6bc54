import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.ArduPilot
import Korvane.Controllers
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools
import Korvane.VehicleSetup

// The ArduPilot sensor calibration page: a button per calibration on the left; on the right the
// orientation picture of the six-sided accelerometer calibration or the calibration log, with the
// progress bar and the Next and Cancel buttons the controller drives.
Item {
    id: root

    property var vehicleComponent

    // Each compass's result, once the controller has them all from a compass calibration; hidden again
    // when another calibration starts.
    property bool _compassResultsShown: false

    KVXPalette {
        id: _palette
    }

    APMSensorsComponentController {
        id: controller
        statusLog: _log
        progressBar: _progress
        nextButton: _nextButton
        cancelButton: _cancelButton
        orientationCalAreaHelpText: _helpText

        onResetStatusTextArea: _log.text = ""
        onSetAllCalButtonsEnabled: (enabled) => {
            _buttons.enabled = enabled
            if (!enabled) {
                root._compassResultsShown = false
            }
        }
        onCompass1CalFitnessChanged: root._compassResultsShown = true
    }

    APMSensorParams {
        id: _sensorParams
        factPanelController: controller
    }

    // The sensors the vehicle reports, each with its decoded device id: the compasses it has, and
    // the accelerometers and barometers whose id parameters exist and name a device.
    readonly property var _sensorIdRows: {
        var rows = []
        var compassIds = _sensorParams.rgCompassId
        var compassAvailable = _sensorParams.rgCompassAvailable
        for (var c = 0; c < 3; c++) {
            if (compassAvailable[c]) {
                rows.push({ name: "compassId" + (c + 1), title: qsTr("Compass %1").arg(c + 1), fact: compassIds[c] })
            }
        }
        var insAvailable = [ _sensorParams.ins1IdParamAvailable, _sensorParams.ins2IdParamAvailable,
                             _sensorParams.ins3IdParamAvailable ]
        for (var i = 0; i < 3; i++) {
            var ins = _sensorParams.rgInsId[i]
            if (insAvailable[i] && ins && ins.value > 0) {
                rows.push({ name: "accelId" + (i + 1), title: qsTr("Accelerometer %1").arg(i + 1), fact: ins })
            }
        }
        for (var b = 0; b < 3; b++) {
            var baro = _sensorParams.rgBaroId[b]
            if (_sensorParams.baroIdAvailable && baro && baro.value > 0) {
                rows.push({ name: "baroId" + (b + 1), title: qsTr("Barometer %1").arg(b + 1), fact: baro })
            }
        }
        return rows
    }

    RowLayout {
        anchors.fill: parent
        spacing: ScreenTools.defaultFontPixelWidth * 2

        ColumnLayout {
            id: _buttons
            objectName: "calibrationButtons"
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 30
            Layout.maximumWidth: ScreenTools.defaultFontPixelWidth * 30
            Layout.fillWidth: false
            spacing: ScreenTools.defaultFontPixelHeight / 2

            KVXButton {
                objectName: "accelButton"
                Layout.fillWidth: true
                text: qsTr("Accelerometer")
                showHighlight: controller.accelSetupNeeded
                onClicked: _accelDialog.open()
            }
            KVXButton {
                objectName: "compassButton"
                Layout.fillWidth: true
                text: qsTr("Compass")
                showHighlight: controller.compassSetupNeeded
                onClicked: _compassDialog.open()
            }
            KVXButton {
                objectName: "compassNorthButton"
                Layout.fillWidth: true
                text: qsTr("Compass (known heading)")
                onClicked: _northDialog.open()
            }
            KVXButton {
                objectName: "levelButton"
                Layout.fillWidth: true
                text: qsTr("Level Horizon")
                onClicked: controller.levelHorizon()
            }
            KVXButton {
                objectName: "gyroButton"
                Layout.fillWidth: true
                text: qsTr("Gyro")
                onClicked: controller.calibrateGyro()
            }
            KVXButton {
                objectName: "pressureButton"
                Layout.fillWidth: true
                text: controller.vehicle && controller.vehicle.fixedWing ? qsTr("Baro/Airspeed") : qsTr("Pressure")
                onClicked: controller.calibratePressure()
            }
            KVXButton {
                objectName: "compassMotButton"
                Layout.fillWidth: true
                visible: controller.vehicle && controller.vehicle.multiRotor
                text: qsTr("CompassMot")
                onClicked: controller.calibrateMotorInterference()
            }
            KVXLabel {
                Layout.fillWidth: true
                visible: controller.accelSetupNeeded || controller.compassSetupNeeded
                wrapMode: Text.WordWrap
                color: _palette.warningText
                text: qsTr("Highlighted sensors need calibration.")
            }

            KVXLabel {
                Layout.fillWidth: true
                Layout.topMargin: ScreenTools.defaultFontPixelHeight / 2
                visible: root._sensorIdRows.length > 0
                text: qsTr("Sensor devices")
                font.bold: true
            }
            // Name above id: the column is too narrow for both on one line.
            ColumnLayout {
                objectName: "sensorIds"
                Layout.fillWidth: true
                spacing: ScreenTools.defaultFontPixelHeight / 4

                Repeater {
                    model: root._sensorIdRows

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0

                        KVXLabel {
                            Layout.fillWidth: true
                            text: modelData.title
                            font.bold: true
                        }
                        APMSensorIdDecoder {
                            objectName: modelData.name
                            Layout.fillWidth: true
                            Layout.leftMargin: ScreenTools.defaultFontPixelWidth
                            wrapMode: Text.WrapAnywhere
                            fact: modelData.fact
                        }
                    }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: ScreenTools.defaultFontPixelHeight / 2

            KVXLabel {
                objectName: "udpWarning"
                Layout.fillWidth: true
                visible: controller.usingUDPLink()
                wrapMode: Text.WordWrap
                color: _palette.warningText
                text: qsTr("WARNING: You are connected to the vehicle over WiFi or a network link. Calibration over such links is unreliable: use a USB connection if you can.")
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: ScreenTools.defaultFontPixelWidth

                ProgressBar {
                    id: _progress
                    objectName: "calibrationProgress"
                    Layout.fillWidth: true
                    from: 0
                    to: 1
                    value: 0
                }
                KVXButton {
                    id: _nextButton
                    objectName: "nextButton"
                    text: qsTr("Next")
                    enabled: false
                    onClicked: controller.nextClicked()
                }
                KVXButton {
                    id: _cancelButton
                    objectName: "cancelButton"
                    text: controller.waitingForCancel ? qsTr("Waiting for cancel") : qsTr("Cancel")
                    enabled: false
                    onClicked: controller.cancelCalibration()
                }
            }

            // The vehicle's verdict on each compass that took part; a lower fitness is a better fit.
            ColumnLayout {
                objectName: "compassResults"
                Layout.fillWidth: true
                visible: root._compassResultsShown && !controller.showOrientationCalArea
                spacing: ScreenTools.defaultFontPixelHeight / 4

                Repeater {
                    model: 3

                    KVXLabel {
                        required property int index
                        readonly property bool _succeeded: [ controller.compass1CalSucceeded, controller.compass2CalSucceeded,
                                                             controller.compass3CalSucceeded ][index]
                        readonly property real _fitness: [ controller.compass1CalFitness, controller.compass2CalFitness,
                                                           controller.compass3CalFitness ][index]
                        objectName: "compassResult_" + (index + 1)
                        Layout.fillWidth: true
                        visible: _sensorParams.rgCompassAvailable[index]
                                 && [ _sensorParams.compass1Use, _sensorParams.compass2Use, _sensorParams.compass3Use ][index]
                        wrapMode: Text.WordWrap
                        color: _succeeded ? _palette.colorGreen : _palette.warningText
                        text: (_succeeded ? qsTr("Compass %1: calibrated, fitness %2")
                                          : qsTr("Compass %1: below the quality threshold, fitness %2"))
                              .arg(index + 1).arg(_fitness.toFixed(1))
                    }
                }
            }

            KVXLabel {
                id: _helpText
                objectName: "orientationHelp"
                Layout.fillWidth: true
                visible: controller.showOrientationCalArea
                wrapMode: Text.WordWrap
            }

            GridLayout {
                objectName: "orientationArea"
                Layout.fillWidth: true
                visible: controller.showOrientationCalArea
                columns: 3
                columnSpacing: ScreenTools.defaultFontPixelWidth
                rowSpacing: ScreenTools.defaultFontPixelWidth

                APMOrientationSide { title: qsTr("Level"); done: controller.orientationCalDownSideDone; inProgress: controller.orientationCalDownSideInProgress; shown: controller.orientationCalDownSideVisible }
                APMOrientationSide { title: qsTr("Left side"); done: controller.orientationCalLeftSideDone; inProgress: controller.orientationCalLeftSideInProgress; shown: controller.orientationCalLeftSideVisible }
                APMOrientationSide { title: qsTr("Right side"); done: controller.orientationCalRightSideDone; inProgress: controller.orientationCalRightSideInProgress; shown: controller.orientationCalRightSideVisible }
                APMOrientationSide { title: qsTr("Nose down"); done: controller.orientationCalNoseDownSideDone; inProgress: controller.orientationCalNoseDownSideInProgress; shown: controller.orientationCalNoseDownSideVisible }
                APMOrientationSide { title: qsTr("Nose up"); done: controller.orientationCalTailDownSideDone; inProgress: controller.orientationCalTailDownSideInProgress; shown: controller.orientationCalTailDownSideVisible }
                APMOrientationSide { title: qsTr("Upside down"); done: controller.orientationCalUpsideDownSideDone; inProgress: controller.orientationCalUpsideDownSideInProgress; shown: controller.orientationCalUpsideDownSideVisible }
            }

            // Keeps the orientation area at the top while the log is hidden.
            Item {
                Layout.fillHeight: true
                visible: controller.showOrientationCalArea
            }

            Flickable {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: !controller.showOrientationCalArea
                clip: true
                ScrollBar.vertical: ScrollBar { }

                TextArea.flickable: TextArea {
                    id: _log
                    objectName: "statusLog"
                    readOnly: true
                    wrapMode: TextEdit.WordWrap
                    color: _palette.text
                    background: Rectangle { color: _palette.windowShade }
                    text: qsTr("Choose a sensor to calibrate on the left.")
                }
            }
        }
    }

    SetupConfirmDialog {
        id: _accelDialog
        objectName: "accelDialog"
        title: qsTr("Calibrate Accelerometer")
        text: qsTr("Check the orientations below, then hold the vehicle still. The full calibration asks for six orientations in turn; the simple one only needs the vehicle level.")
        onAccepted: controller.calibrateAccel(_simpleAccel.checked)

        APMSensorOrientations {
            sensorParams: _sensorParams
        }
        KVXRadioButton {
            objectName: "fullAccel"
            text: qsTr("Full (six orientations)")
            checked: true
        }
        KVXRadioButton {
            id: _simpleAccel
            objectName: "simpleAccel"
            text: qsTr("Simple (level only)")
        }
    }

    SetupConfirmDialog {
        id: _compassDialog
        objectName: "compassDialog"
        title: qsTr("Calibrate Compass")
        text: qsTr("Check the orientations below. The calibration then asks you to rotate the vehicle around all its axes.")
        onAccepted: controller.calibrateCompass()

        APMSensorOrientations {
            sensorParams: _sensorParams
        }
    }

    SetupConfirmDialog {
        id: _northDialog
        objectName: "northDialog"

        readonly property var _mapPosition: Korvane.flightMapPosition
        readonly property var _gcsPosition: Korvane.kvxPositionManger ? Korvane.kvxPositionManger.gcsPosition : null

        function _valid(position) {
            return position !== null && position !== undefined && position.isValid
        }
        function _text(position) {
            return _valid(position) ? position.latitude.toFixed(6) + ", " + position.longitude.toFixed(6) : qsTr("not known")
        }

        title: qsTr("Compass calibration with a known heading")
        text: qsTr("Point the vehicle's nose north and tell where it is.")
        KVXRadioButton {
            id: _typedPosition
            objectName: "northTyped"
            text: qsTr("The position entered below")
            checked: true
        }
        GridLayout {
            columns: 2
            enabled: _typedPosition.checked
            KVXLabel { text: qsTr("Latitude") }
            KVXTextField { id: _lat; objectName: "northLatitude"; numericValuesOnly: true }
            KVXLabel { text: qsTr("Longitude") }
            KVXTextField { id: _lon; objectName: "northLongitude"; numericValuesOnly: true }
        }
        KVXRadioButton {
            id: _mapPositionChoice
            objectName: "northMap"
            enabled: _northDialog._valid(_northDialog._mapPosition)
            text: qsTr("The map's centre (%1)").arg(_northDialog._text(_northDialog._mapPosition))
        }
        KVXRadioButton {
            id: _gcsPositionChoice
            objectName: "northGcs"
            enabled: _northDialog._valid(_northDialog._gcsPosition)
            text: qsTr("The ground station's position (%1)").arg(_northDialog._text(_northDialog._gcsPosition))
        }
        onAccepted: {
            var lat = parseFloat(_lat.text)
            var lon = parseFloat(_lon.text)
            var chosen = _mapPositionChoice.checked ? _mapPosition : (_gcsPositionChoice.checked ? _gcsPosition : null)
            if (chosen !== null) {
                lat = _valid(chosen) ? chosen.latitude : NaN
                lon = _valid(chosen) ? chosen.longitude : NaN
            }
            if (!isNaN(lat) && !isNaN(lon)) {
                controller.calibrateCompassNorth(lat, lon, controller.knownHeadingCompassMask())
            }
        }
    }
}
