import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The joystick page's "Calibration" tab: the stick diagram the wizard points at, a raw monitor per
// axis (drag sideways on one to set its deadband while deadbands are on), the wizard's buttons and
// its instructions.
Flickable {
    id: root

    property var controller: null
    property var joystick: null

    contentHeight: _layout.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    KVXPalette {
        id: _palette
    }

    RowLayout {
        id: _layout
        width: root.width
        spacing: ScreenTools.defaultFontPixelWidth * 2

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            spacing: ScreenTools.defaultFontPixelHeight

            Rectangle {
                id: _diagram
                objectName: "joystickStickDiagram"
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 45
                Layout.preferredHeight: Layout.preferredWidth / 2
                radius: ScreenTools.defaultFontPixelWidth * 2
                color: _palette.windowShade
                border.color: _palette.groupBorder

                readonly property var _positions: root.controller ? root.controller.stickPositions : []

                Repeater {
                    model: [0.25, 0.75]
                    Rectangle {
                        width: _diagram.width / 4
                        height: width
                        radius: width / 2
                        x: _diagram.width * modelData - width / 2
                        y: _diagram.height * 0.5 - height / 2
                        color: "transparent"
                        border.color: _palette.text
                    }
                }
                Repeater {
                    model: 2
                    Rectangle {
                        visible: _diagram._positions.length === 4
                        width: ScreenTools.defaultFontPixelHeight
                        height: width
                        radius: width / 2
                        color: "green"
                        x: visible ? _diagram.width * _diagram._positions[index * 2] - width / 2 : 0
                        y: visible ? _diagram.height * _diagram._positions[index * 2 + 1] - height / 2 : 0
                    }
                }
            }

            RowLayout {
                visible: root.joystick !== null && root.joystick.requiresCalibration
                spacing: ScreenTools.defaultFontPixelWidth

                KVXButton {
                    objectName: "joystickSkipButton"
                    text: qsTr("Skip")
                    enabled: root.controller !== null && root.controller.calibrating && root.controller.skipEnabled
                    onClicked: root.controller.skipButtonClicked()
                }
                KVXButton {
                    objectName: "joystickCancelButton"
                    text: qsTr("Cancel")
                    enabled: root.controller !== null && root.controller.calibrating
                    onClicked: root.controller.cancelButtonClicked()
                }
                KVXButton {
                    objectName: "joystickNextButton"
                    primary: true
                    text: root.controller !== null && root.controller.calibrating ? qsTr("Next") : qsTr("Start")
                    enabled: root.controller !== null && (!root.controller.calibrating || root.controller.nextEnabled)
                    onClicked: root.controller.nextButtonClicked()
                }
            }

            KVXLabel {
                objectName: "joystickStatusText"
                Layout.preferredWidth: _diagram.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: root.controller ? root.controller.statusText : ""
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            spacing: ScreenTools.defaultFontPixelHeight / 3

            KVXLabel {
                text: qsTr("Axis Monitor")
                font.bold: true
            }

            Repeater {
                model: root.joystick ? root.joystick.axisCount : 0

                RowLayout {
                    spacing: ScreenTools.defaultFontPixelWidth

                    KVXLabel {
                        text: index
                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 3
                    }

                    AxisMonitor {
                        id: _monitor
                        objectName: "joystickRawMonitor" + index
                        Layout.preferredWidth: 200
                        controller: root.controller
                        mapped: true
                        narrowIndicator: true
                        deadbandColor: _drag.pressed ? "#3C6315" : "#8c161a"

                        Connections {
                            target: root.controller
                            function onAxisValueChanged(axis, value) {
                                if (axis === index) {
                                    _monitor.axisValue = value
                                }
                            }
                            function onAxisDeadbandChanged(axis, value) {
                                if (axis === index) {
                                    _monitor.deadbandValue = value
                                }
                            }
                        }

                        MouseArea {
                            id: _drag
                            anchors.fill: parent
                            enabled: root.controller !== null && root.controller.deadbandToggle

                            property real _startX: 0
                            property int _startDeadband: 0

                            onPressed: function(mouse) {
                                _startX = mouse.x
                                _startDeadband = _monitor.deadbandValue
                            }
                            onPositionChanged: function(mouse) {
                                var perPixel = 32768 / (width / 2)
                                var away = _startX > width / 2 ? mouse.x - _startX : _startX - mouse.x
                                _monitor.deadbandValue = Math.max(0, Math.min(32767, _startDeadband + away * perPixel))
                            }
                            onReleased: root.controller.setDeadbandValue(index, _monitor.deadbandValue)
                        }
                    }
                }
            }
        }
    }
}
