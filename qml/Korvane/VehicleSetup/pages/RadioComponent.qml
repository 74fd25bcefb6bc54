import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controllers
import Korvane.Controls
import Korvane.FactControls
import Korvane.Palette
import Korvane.ScreenTools
import Korvane.VehicleSetup

// The RC transmitter calibration page of both firmwares: the stick monitors, the channel monitor,
// the wizard's instructions and buttons beside its help picture, receiver binding and trim copying.
// RadioComponentController walks the wizard and writes the parameters.
Item {
    id: root

    property var vehicleComponent

    readonly property bool _px4: controller.vehicle && controller.vehicle.px4Firmware

    KVXPalette {
        id: _palette
    }

    RadioComponentController {
        id: controller
        statusText: _statusText
        cancelButton: _cancelButton
        nextButton: _nextButton
        skipButton: _skipButton

        onThrottleReversedCalFailure: _throttleReversedDialog.open()
    }

    Component.onCompleted: controller.start()

    Flickable {
        anchors.fill: parent
        contentHeight: _layout.implicitHeight
        contentWidth: width
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }

        GridLayout {
            id: _layout
            width: parent.width
            columns: root.width > ScreenTools.defaultFontPixelWidth * 110 ? 2 : 1
            columnSpacing: ScreenTools.defaultFontPixelWidth * 3
            rowSpacing: ScreenTools.defaultFontPixelHeight

            // ---- Sticks, channels and the wizard's buttons ----
            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 50
                Layout.maximumWidth: ScreenTools.defaultFontPixelWidth * 60
                spacing: ScreenTools.defaultFontPixelHeight / 2

                KVXLabel { text: qsTr("Attitude Controls"); font.bold: true }

                Repeater {
                    model: [
                        { name: qsTr("Roll"), mapped: controller.rollChannelMapped, value: controller.rollChannelRCValue, reversed: controller.rollChannelReversed },
                        { name: qsTr("Pitch"), mapped: controller.pitchChannelMapped, value: controller.pitchChannelRCValue, reversed: controller.pitchChannelReversed },
                        { name: qsTr("Yaw"), mapped: controller.yawChannelMapped, value: controller.yawChannelRCValue, reversed: controller.yawChannelReversed },
                        { name: qsTr("Throttle"), mapped: controller.throttleChannelMapped, value: controller.throttleChannelRCValue, reversed: controller.throttleChannelReversed },
                    ]

                    StickMonitor {
                        Layout.fillWidth: true
                        label: modelData.name
                        mapped: modelData.mapped
                        rcValue: modelData.value
                        reversed: modelData.reversed
                    }
                }

                RCChannelMonitor {
                    Layout.fillWidth: true
                    barWidth: ScreenTools.defaultFontPixelWidth * 30
                }

                RowLayout {
                    spacing: ScreenTools.defaultFontPixelWidth

                    KVXButton {
                        id: _cancelButton
                        objectName: "radioCancel"
                        text: qsTr("Cancel")
                        enabled: false
                        onClicked: controller.cancelButtonClicked()
                    }
                    KVXButton {
                        id: _skipButton
                        text: qsTr("Skip")
                        enabled: false
                        visible: false // no step offers a skip
                        onClicked: controller.skipButtonClicked()
                    }
                    KVXButton {
                        id: _nextButton
                        objectName: "radioNext"
                        primary: true
                        text: qsTr("Calibrate")
                        onClicked: {
                            // The controller enables Cancel exactly while the wizard runs.
                            if (_cancelButton.enabled) {
                                controller.nextButtonClicked()
                            } else if (controller.channelCount < controller.minChannelCount) {
                                _notReadyDialog.text = controller.channelCount === 0
                                        ? qsTr("Please turn on transmitter.")
                                        : qsTr("%1 channels or more are needed to fly.").arg(controller.minChannelCount)
                                _notReadyDialog.open()
                            } else {
                                _zeroTrimsDialog.open()
                            }
                        }
                    }
                }

                KVXLabel {
                    id: _statusText
                    objectName: "radioStatusText"
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                }
            }

            // ---- Help picture, mode, binding ----
            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                spacing: ScreenTools.defaultFontPixelHeight / 2

                RowLayout {
                    spacing: ScreenTools.defaultFontPixelWidth

                    KVXLabel { text: qsTr("Transmitter mode:") }
                    KVXButton {
                        text: qsTr("Mode 1")
                        showHighlight: controller.transmitterMode === 1
                        onClicked: controller.transmitterMode = 1
                    }
                    KVXButton {
                        text: qsTr("Mode 2")
                        showHighlight: controller.transmitterMode === 2
                        onClicked: controller.transmitterMode = 2
                    }
                }

                Image {
                    objectName: "radioHelpImage"
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 45
                    Layout.preferredHeight: Layout.preferredWidth * 200 / 320
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                    source: controller.imageHelp !== "" ? "qrc:/qml/" + controller.imageHelp : ""
                }

                RowLayout {
                    spacing: ScreenTools.defaultFontPixelWidth

                    KVXButton {
                        text: qsTr("Spektrum Bind")
                        onClicked: _spektrumBindDialog.open()
                    }
                    KVXButton {
                        text: qsTr("CRSF Bind")
                        onClicked: _crsfBindDialog.open()
                    }
                    KVXButton {
                        text: qsTr("Copy Trims")
                        onClicked: _copyTrimsDialog.open()
                    }
                }

                KVXLabel {
                    visible: root._px4
                    text: qsTr("Additional Radio setup:")
                    font.bold: true
                }

                GridLayout {
                    visible: root._px4
                    columns: 2
                    columnSpacing: ScreenTools.defaultFontPixelWidth
                    rowSpacing: ScreenTools.defaultFontPixelHeight / 4

                    Repeater {
                        model: root._px4 ? (controller.vehicle.multiRotor ? [] : ["RC_MAP_FLAPS"])
                                           .concat(["RC_MAP_AUX1", "RC_MAP_AUX2", "RC_MAP_PARAM1", "RC_MAP_PARAM2", "RC_MAP_PARAM3"])
                                         : []

                        delegate: RowLayout {
                            readonly property var _fact: controller.getParameterFact(-1, modelData, false)
                            visible: _fact !== null
                            Layout.columnSpan: 2
                            spacing: ScreenTools.defaultFontPixelWidth

                            KVXLabel {
                                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 22
                                text: _fact ? _fact.shortDescription || modelData : modelData
                                elide: Text.ElideRight
                            }
                            FactComboBox {
                                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 18
                                fact: _fact
                                indexModel: false
                            }
                        }
                    }
                }
            }
        }
    }

    SetupConfirmDialog {
        id: _notReadyDialog
        title: qsTr("Radio Not Ready")
        cancelVisible: false
    }

    SetupConfirmDialog {
        id: _zeroTrimsDialog
        title: qsTr("Zero Trims")
        text: qsTr("Before calibrating you should zero all your trims and subtrims. Click Ok to start Calibration.\n\n%1")
                .arg(root._px4 ? "" : qsTr("Please ensure all motor power is disconnected AND all props are removed from the vehicle."))
        onAccepted: controller.nextButtonClicked()
    }

    SetupConfirmDialog {
        id: _throttleReversedDialog
        title: qsTr("Throttle channel reversed")
        cancelVisible: false
        text: qsTr("Calibration failed. The throttle channel on your transmitter is reversed. You must correct this on your transmitter in order to complete calibration.")
    }

    SetupConfirmDialog {
        id: _spektrumBindDialog
        title: qsTr("Spektrum Bind")
        text: qsTr("Click Ok to place your Spektrum receiver in the bind mode.")
        property int bindMode: RadioComponentController.DSMX8

        ButtonGroup { id: _bindModes }
        Repeater {
            model: [
                { text: qsTr("DSM2 Mode"), mode: RadioComponentController.DSM2 },
                { text: qsTr("DSMX (7 channels or less)"), mode: RadioComponentController.DSMX7 },
                { text: qsTr("DSMX (8 channels or more)"), mode: RadioComponentController.DSMX8 },
            ]
            RadioButton {
                ButtonGroup.group: _bindModes
                text: modelData.text
                checked: _spektrumBindDialog.bindMode === modelData.mode
                onClicked: _spektrumBindDialog.bindMode = modelData.mode
                contentItem: KVXLabel { text: parent.text; leftPadding: parent.indicator.width + parent.spacing }
            }
        }
        onAccepted: controller.spektrumBindMode(bindMode)
    }

    SetupConfirmDialog {
        id: _crsfBindDialog
        title: qsTr("CRSF Bind")
        text: qsTr("Click Ok to place your CRSF receiver in the bind mode.")
        onAccepted: controller.crsfBindMode()
    }

    SetupConfirmDialog {
        id: _copyTrimsDialog
        title: qsTr("Copy Trims")
        text: qsTr("Center your sticks and move throttle all the way down, then press Ok to copy trims. After pressing Ok, reset the trims on your radio back to zero.")
        onAccepted: controller.copyTrims()
    }
}
