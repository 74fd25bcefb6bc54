import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane.Controllers
import Korvane.Controls
import Korvane.FactControls
import Korvane.Palette
import Korvane.ScreenTools

// The mode switch of a PX4 vehicle: its channel, the mode each of its six slots selects (the live slot
// highlighted) and the other switches with the live value of their channels.
Flickable {
    id: root

    property var vehicleComponent

    contentHeight: _row.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    KVXPalette {
        id: _palette
    }

    PX4SimpleFlightModesController {
        id: controller
    }

    function _fact(name) {
        return controller.parameterExists(-1, name) ? controller.getParameterFact(-1, name) : null
    }

    readonly property var _switches: [ ["RC_MAP_RETURN_SW", qsTr("Return switch")], ["RC_MAP_KILL_SW", qsTr("Kill switch")],
                                       ["RC_MAP_OFFB_SW", qsTr("Offboard switch")], ["RC_MAP_LOITER_SW", qsTr("Loiter switch")],
                                       ["RC_MAP_ARM_SW", qsTr("Arm switch")], ["RC_MAP_GEAR_SW", qsTr("Landing gear switch")] ]

    RowLayout {
        id: _row
        width: root.width
        spacing: ScreenTools.defaultFontPixelWidth * 4

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            spacing: ScreenTools.defaultFontPixelHeight / 3

            KVXLabel {
                text: qsTr("Flight Mode Settings")
                font.bold: true
            }

            RowLayout {
                KVXLabel {
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 18
                    text: qsTr("Mode channel")
                }
                FactChoiceOrValue {
                    objectName: "modeChannel"
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 24
                    fact: root._fact("RC_MAP_FLTMODE")
                }
            }

            Repeater {
                model: 6

                Rectangle {
                    required property int index
                    readonly property int slot: index + 1
                    readonly property bool active: controller.activeFlightMode === slot

                    objectName: "flightModeSlot" + slot
                    Layout.preferredWidth: _slotRow.implicitWidth + ScreenTools.defaultFontPixelWidth * 2
                    Layout.preferredHeight: _slotRow.implicitHeight + ScreenTools.defaultFontPixelHeight / 2
                    color: active ? _palette.buttonHighlight : "transparent"
                    radius: ScreenTools.defaultFontPixelWidth / 2

                    RowLayout {
                        id: _slotRow
                        anchors.centerIn: parent

                        KVXLabel {
                            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 17
                            text: qsTr("Flight Mode %1").arg(parent.parent.slot)
                            color: parent.parent.active ? _palette.buttonHighlightText : _palette.text
                            font.bold: parent.parent.active
                        }
                        FactChoiceOrValue {
                            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 24
                            fact: root._fact("COM_FLTMODE" + parent.parent.slot)
                        }
                    }
                }
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            spacing: ScreenTools.defaultFontPixelHeight / 3

            KVXLabel {
                text: qsTr("Switch Settings")
                font.bold: true
            }

            Repeater {
                model: root._switches

                RowLayout {
                    required property var modelData
                    readonly property var _channelFact: root._fact(modelData[0])
                    readonly property int _channel: _channelFact ? _channelFact.rawValue : 0
                    readonly property var _pwm: _channel > 0 && _channel <= controller.rcChannelValues.length
                                                ? controller.rcChannelValues[_channel - 1] : -1
                    visible: _channelFact !== null
                    spacing: ScreenTools.defaultFontPixelWidth

                    KVXLabel {
                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 20
                        text: parent.modelData[1]
                    }
                    FactChoiceOrValue {
                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 18
                        fact: parent._channelFact
                    }
                    ProgressBar {
                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 16
                        from: 1000
                        to: 2000
                        value: parent._pwm
                        visible: parent._pwm >= 0
                    }
                }
            }
        }
    }
}
