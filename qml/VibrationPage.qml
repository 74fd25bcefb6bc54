import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The vibration page: the vehicle's vibration levels on the three axes as bars of a 0 to 90 scale
// with marks at 30 and 60, and the accelerometers' clip counters.
AnalyzePage {
    id: root

    pageName: qsTr("Vibration")
    pageDescription: qsTr("Analyze vibration associated with your vehicle.")
    allowPopout: true

    readonly property var _vehicle: Korvane.multiVehicleManager.activeVehicle ? Korvane.multiVehicleManager.activeVehicle
                                                                              : Korvane.multiVehicleManager.offlineEditingVehicle
    readonly property var _vibration: _vehicle ? _vehicle.vibration : null
    readonly property real _maxLevel: 90

    pageComponent: Component {
        Item {
            id: _content

            KVXPalette {
                id: _palette
            }

            readonly property real _barHeight: ScreenTools.defaultFontPixelHeight * 10
            readonly property real _barWidth: ScreenTools.defaultFontPixelWidth * 7

            RowLayout {
                id: _layout
                spacing: ScreenTools.defaultFontPixelWidth * 4

                Repeater {
                    model: [
                        { label: qsTr("X (%1)"), fact: root._vibration ? root._vibration.xAxis : null },
                        { label: qsTr("Y (%1)"), fact: root._vibration ? root._vibration.yAxis : null },
                        { label: qsTr("Z (%1)"), fact: root._vibration ? root._vibration.zAxis : null }
                    ]

                    ColumnLayout {
                        spacing: ScreenTools.defaultFontPixelHeight / 2

                        readonly property real _value: modelData.fact ? modelData.fact.rawValue : NaN

                        Rectangle {
                            objectName: "vibrationBar" + index
                            Layout.preferredWidth: _content._barWidth
                            Layout.preferredHeight: _content._barHeight
                            Layout.alignment: Qt.AlignHCenter
                            color: "transparent"
                            border.color: _palette.text
                            border.width: 1

                            // Clipped at the top of the scale.
                            readonly property real fillFraction: isNaN(parent._value) ? 0
                                                                 : Math.max(0, Math.min(root._maxLevel, parent._value)) / root._maxLevel

                            Rectangle {
                                objectName: "vibrationFill" + index
                                anchors.bottom: parent.bottom
                                anchors.left: parent.left
                                anchors.right: parent.right
                                height: parent.height * parent.fillFraction
                                color: _palette.text
                            }

                            Repeater {
                                model: [60, 30]
                                Rectangle {
                                    width: parent.width
                                    height: 1
                                    y: parent.height * (1 - modelData / root._maxLevel)
                                    color: "red"
                                }
                            }
                        }

                        KVXLabel {
                            objectName: "vibrationLabel" + index
                            Layout.alignment: Qt.AlignHCenter
                            text: modelData.label.arg(isNaN(parent._value) ? "--" : Math.round(parent._value))
                        }
                    }
                }

                ColumnLayout {
                    Layout.alignment: Qt.AlignTop
                    spacing: ScreenTools.defaultFontPixelHeight / 2

                    KVXLabel { text: qsTr("Clip count"); font.bold: true }
                    KVXLabel {
                        objectName: "clipCount1"
                        text: qsTr("Accel 1: %1").arg(root._vibration ? root._vibration.clipCount1.rawValue : "--")
                    }
                    KVXLabel {
                        objectName: "clipCount2"
                        text: qsTr("Accel 2: %1").arg(root._vibration ? root._vibration.clipCount2.rawValue : "--")
                    }
                    KVXLabel {
                        objectName: "clipCount3"
                        text: qsTr("Accel 3: %1").arg(root._vibration ? root._vibration.clipCount3.rawValue : "--")
                    }
                }
            }

            // No vibration data yet.
            Rectangle {
                objectName: "notAvailable"
                anchors.fill: parent
                color: _palette.window
                opacity: 0.75
                visible: !root._vibration || isNaN(root._vibration.xAxis.rawValue)

                KVXLabel {
                    anchors.centerIn: parent
                    text: qsTr("Not Available")
                    font.pointSize: ScreenTools.largeFontPointSize
                }
            }
        }
    }
}
