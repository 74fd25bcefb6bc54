import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controllers
import Korvane.Controls
import Korvane.FactControls
import Korvane.Palette
import Korvane.ScreenTools

// The ArduPilot flight-mode page: the mode channel, the six mode slots with the one the switch
// selects marked, ArduCopter's Simple and Super-Simple options, and the auxiliary channel switches.
Item {
    id: root

    property var vehicleComponent

    KVXPalette {
        id: _palette
    }

    APMFlightModesComponentController {
        id: controller
    }

    readonly property var _modeChannel: controller.getParameterFact(-1, controller.modeChannelParam, false)

    Flickable {
        anchors.fill: parent
        contentHeight: _column.implicitHeight
        contentWidth: width
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }

        ColumnLayout {
            id: _column
            width: parent.width
            spacing: ScreenTools.defaultFontPixelHeight

            RowLayout {
                visible: root._modeChannel !== null
                spacing: ScreenTools.defaultFontPixelWidth
                KVXLabel { text: qsTr("Flight mode channel") }
                FactComboBox {
                    objectName: "modeChannel"
                    visible: root._modeChannel !== null && root._modeChannel.enumStrings.length > 0
                    fact: visible ? root._modeChannel : null
                    indexModel: false
                }
                FactTextField {
                    objectName: "modeChannelValue"
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10
                    visible: root._modeChannel !== null && root._modeChannel.enumStrings.length === 0
                    fact: visible ? root._modeChannel : null
                }
            }

            KVXLabel {
                visible: controller.simpleModesSupported
                text: qsTr("Simple mode")
                font.bold: true
            }
            RowLayout {
                visible: controller.simpleModesSupported
                KVXComboBox {
                    objectName: "simpleMode"
                    model: controller.simpleModeNames
                    currentIndex: controller.simpleMode
                    onActivated: (index) => controller.simpleMode = index
                }
            }

            GridLayout {
                objectName: "modeSlots"
                columns: controller.simpleModesSupported && controller.simpleMode === APMFlightModesComponentController.SimpleModeCustom ? 4 : 2
                columnSpacing: ScreenTools.defaultFontPixelWidth * 2
                rowSpacing: ScreenTools.defaultFontPixelHeight / 3

                Repeater {
                    model: 6

                    delegate: RowLayout {
                        Layout.columnSpan: 1
                        spacing: ScreenTools.defaultFontPixelWidth
                        readonly property var _fact: controller.getParameterFact(-1, controller.modeParamPrefix + (index + 1), false)

                        KVXLabel {
                            objectName: "slotLabel_" + (index + 1)
                            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 14
                            text: qsTr("Flight Mode %1").arg(index + 1)
                            font.bold: controller.activeFlightMode === index + 1
                            color: controller.activeFlightMode === index + 1 ? _palette.colorGreen : _palette.text
                        }
                        FactComboBox {
                            objectName: "slotMode_" + (index + 1)
                            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 22
                            visible: parent._fact !== null && parent._fact.enumStrings.length > 0
                            fact: visible ? parent._fact : null
                            indexModel: false
                        }
                        // A mode parameter the firmware's metadata does not list: its number.
                        FactTextField {
                            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 22
                            visible: parent._fact !== null && parent._fact.enumStrings.length === 0
                            fact: visible ? parent._fact : null
                        }
                        KVXCheckBox {
                            visible: controller.simpleModesSupported && controller.simpleMode === APMFlightModesComponentController.SimpleModeCustom
                            text: qsTr("Simple")
                            checked: controller.simpleModeEnabled[index] === true
                            onClicked: controller.setSimpleMode(index, checked)
                        }
                        KVXCheckBox {
                            visible: controller.simpleModesSupported && controller.simpleMode === APMFlightModesComponentController.SimpleModeCustom
                            text: qsTr("Super-Simple")
                            checked: controller.superSimpleModeEnabled[index] === true
                            onClicked: controller.setSuperSimpleMode(index, checked)
                        }
                    }
                }
            }

            KVXLabel {
                visible: _channelOptions.visibleChildren.length > 0
                text: qsTr("Switch Options")
                font.bold: true
            }
            Flow {
                id: _channelOptions
                objectName: "channelOptions"
                Layout.fillWidth: true
                spacing: ScreenTools.defaultFontPixelWidth

                Repeater {
                    model: controller.channelOptionEnabled.length

                    KVXLabel {
                        readonly property int _channel: index + 6
                        readonly property var _option: controller.getParameterFact(-1, "RC" + _channel + "_OPTION", false)
                        visible: _option !== null
                        text: qsTr("Channel %1: %2").arg(_channel).arg(_option ? _option.enumStringValue : "")
                        color: controller.channelOptionEnabled[index] ? _palette.colorGreen : _palette.text
                    }
                }
            }
        }
    }
}
