import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controllers
import Korvane.Controls
import Korvane.FactSystem
import Korvane.Palette
import Korvane.ScreenTools

// The ArduPilot frame page: one tile per frame class with its picture; choosing a tile writes
// FRAME_CLASS, and a class with frame types offers them in a choice that writes FRAME_TYPE. The
// vehicle needs a restart for a new frame.
Item {
    id: root

    property var vehicleComponent

    KVXPalette {
        id: _palette
    }

    APMAirframeComponentController {
        id: controller
    }

    readonly property var _frameClass: controller.getParameterFact(-1, "FRAME_CLASS", false)
    readonly property var _frameType: controller.getParameterFact(-1, "FRAME_TYPE", false)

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

            KVXLabel {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: qsTr("Choose the frame class of your vehicle, then its frame type where the class has several. "
                           + "Reboot the vehicle afterwards for the new frame to take effect.")
            }

            // A frame's default parameters, from the ArduPilot repository's frame parameter files.
            RowLayout {
                spacing: ScreenTools.defaultFontPixelWidth
                KVXLabel { text: qsTr("Frame parameter file:") }
                KVXTextField {
                    id: _paramFile
                    objectName: "frameParamFile"
                    Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 36
                    placeholderText: qsTr("file name in Tools/Frame_params")
                }
                KVXButton {
                    objectName: "loadFrameParams"
                    text: qsTr("Load")
                    enabled: _paramFile.text.trim() !== ""
                    onClicked: controller.loadParameters(_paramFile.text.trim())
                }
            }

            Flow {
                objectName: "frameClasses"
                Layout.fillWidth: true
                spacing: ScreenTools.defaultFontPixelWidth * 1.5

                Repeater {
                    model: controller.frameClassModel

                    Rectangle {
                        id: _tile
                        objectName: "frameClass_" + object.frameClass
                        readonly property bool selected: root._frameClass !== null && Number(root._frameClass.rawValue) === object.frameClass
                        width: ScreenTools.defaultFontPixelWidth * 24
                        height: _tileColumn.implicitHeight + ScreenTools.defaultFontPixelHeight
                        radius: ScreenTools.defaultFontPixelWidth / 2
                        // The light frame pictures stay readable: the chosen class is marked by its frame.
                        color: _palette.windowShade
                        border.color: selected ? _palette.buttonHighlight : _palette.groupBorder
                        border.width: selected ? 3 : 1

                        ColumnLayout {
                            id: _tileColumn
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.top: parent.top
                            anchors.margins: ScreenTools.defaultFontPixelHeight / 2
                            spacing: ScreenTools.defaultFontPixelHeight / 3

                            KVXLabel {
                                Layout.fillWidth: true
                                text: object.name
                                font.bold: true
                                elide: Text.ElideRight
                                color: _tile.selected ? _palette.buttonHighlight : _palette.text
                            }
                            Image {
                                Layout.alignment: Qt.AlignHCenter
                                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 14
                                Layout.preferredHeight: ScreenTools.defaultFontPixelWidth * 14
                                fillMode: Image.PreserveAspectFit
                                sourceSize.width: width
                                source: {
                                    // A class without frame types keeps its own picture whatever FRAME_TYPE holds.
                                    var image = _tile.selected && object.frameTypeSupported ? object.imageResource
                                                                                               : object.imageResourceDefault
                                    return "qrc:" + (image.endsWith(".svg") ? image : image + ".svg")
                                }
                                objectName: "frameImage_" + object.frameClass
                                MouseArea {
                                    anchors.fill: parent
                                    onClicked: {
                                        if (!root._frameClass) {
                                            return
                                        }
                                        root._frameClass.rawValue = object.frameClass
                                        // A frame type the new class has not got (an H quad turned hexa) leaves
                                        // the vehicle with no motor layout: the class's first type is taken.
                                        if (root._frameType && object.frameTypeSupported
                                                && object.frameTypeEnumValues.indexOf(Number(root._frameType.rawValue)) < 0) {
                                            root._frameType.rawValue = object.defaultFrameType
                                        }
                                    }
                                }
                            }
                            KVXComboBox {
                                objectName: "frameType"
                                Layout.fillWidth: true
                                visible: object.frameTypeSupported && _tile.selected
                                model: object.frameTypeEnumStrings
                                currentIndex: object.frameTypeEnumValues.indexOf(object.frameType)
                                onActivated: (index) => {
                                    if (root._frameType) {
                                        root._frameType.rawValue = object.frameTypeEnumValues[index]
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    APMParameterChangesDialog {
        controller: controller
    }
}
