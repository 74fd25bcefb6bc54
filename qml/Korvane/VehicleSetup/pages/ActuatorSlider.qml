import QtQuick
import QtQuick.Controls

import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// One test slider. An actuator without a resting value (a motor) gets an "off" band below its range:
// dragged there the slider snaps off and sends NaN, just below the range it snaps to the minimum.
// Once moved, the slider sends its value at once and then every 50 ms, until stopped, so the
// vehicle keeps the actuator running only while the operator's intent is current.
Column {
    id: root

    property var actuator: null

    readonly property real _min: actuator ? actuator.min : 0
    readonly property real _max: actuator ? actuator.max : 1
    readonly property bool _snap: actuator ? isNaN(actuator.defaultValue) : false
    readonly property real _span: _max - _min
    readonly property real _snapRange: 0.15 * _span
    readonly property real _restingValue: _snap ? _min - _snapRange : (actuator ? actuator.defaultValue : 0)
    readonly property bool sending: _sendTimer.running
    readonly property real value: _slider.value
    property bool _ready: false
    property bool _resetting: false

    signal actuatorValueChanged(real value, real sliderValue)

    // Back to rest; nothing more is sent.
    function stop() {
        _resetting = true
        _slider.value = _restingValue
        _resetting = false
        _sendTimer.stop()
    }

    function stopTimer() {
        _sendTimer.stop()
    }

    function setValue(value) {
        _slider.value = value
    }

    spacing: ScreenTools.defaultFontPixelHeight / 4

    KVXPalette {
        id: _palette
        colorGroupEnabled: root.enabled
    }

    Timer {
        id: _sendTimer
        objectName: "sendTimer"
        interval: 50
        repeat: true
        triggeredOnStart: true
        onTriggered: {
            var sliderValue = _slider.value
            var value = root._snap && sliderValue < root._min - root._snapRange / 2 ? root.actuator.defaultValue
                                                                                   : sliderValue
            root.actuatorValueChanged(value, sliderValue)
        }
    }

    Slider {
        id: _slider
        objectName: "slider"
        anchors.horizontalCenter: parent.horizontalCenter
        orientation: Qt.Vertical
        from: root._snap ? root._min - root._snapRange : root._min
        to: root._max
        stepSize: root._span / 100
        height: ScreenTools.defaultFontPixelHeight * 6
        value: root._restingValue

        onValueChanged: {
            if (!root._ready || root._resetting) {
                return
            }
            if (root._snap && value < root._min) {
                if (value < root._min - root._snapRange / 2) {
                    if (value !== root._min - root._snapRange) {
                        value = root._min - root._snapRange
                    }
                } else {
                    value = root._min
                }
            }
            _sendTimer.start()
        }

        background: Rectangle {
            x: _slider.leftPadding + _slider.availableWidth / 2 - width / 2
            y: _slider.topPadding
            implicitWidth: 4
            implicitHeight: ScreenTools.defaultFontPixelHeight * 6
            width: implicitWidth
            height: _slider.availableHeight
            radius: 2
            color: _palette.windowShadeLight

            // The part below the handle, while the value goes out.
            Rectangle {
                objectName: "valueBar"
                visible: _sendTimer.running
                anchors.bottom: parent.bottom
                width: parent.width
                height: (1 - _slider.visualPosition) * parent.height
                radius: 2
                color: _palette.primaryButton
            }

            // Where the off band ends.
            Rectangle {
                visible: root._snap
                anchors.horizontalCenter: parent.horizontalCenter
                y: parent.height * (1 - root._snapRange / (_slider.to - _slider.from)) - height / 2
                width: ScreenTools.defaultFontPixelWidth * 1.5
                height: 1
                color: _palette.text
            }
        }

        handle: Rectangle {
            x: _slider.leftPadding + _slider.availableWidth / 2 - width / 2
            y: _slider.topPadding + _slider.visualPosition * (_slider.availableHeight - height)
            implicitWidth: ScreenTools.defaultFontPixelWidth * 2.5
            implicitHeight: ScreenTools.defaultFontPixelHeight * 0.8
            radius: height / 4
            color: _slider.pressed ? _palette.buttonHighlight : _palette.button
            border.color: _palette.buttonBorder
        }
    }

    // The label reads upwards under its slider.
    Item {
        anchors.horizontalCenter: parent.horizontalCenter
        width: _label.implicitHeight
        height: _label.implicitWidth

        KVXLabel {
            id: _label
            objectName: "sliderLabel"
            anchors.centerIn: parent
            rotation: -90
            text: root.actuator ? root.actuator.label : ""
        }
    }

    Component.onCompleted: _ready = true
}
