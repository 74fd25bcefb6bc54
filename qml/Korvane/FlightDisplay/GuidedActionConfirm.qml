import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The confirmation of a guided action: its title and message, the altitude (or radius) slider where
// the action has one, the slide to confirm and Cancel.
Rectangle {
    id: root

    property var controller: null

    readonly property int _action: controller ? controller.pendingAction : 0
    readonly property var _slider: controller && _action !== 0 ? controller.slider(_action) : null
    readonly property var _units: Korvane.unitsConversion

    objectName: "guidedActionConfirm"
    visible: _action !== 0
    implicitWidth: _layout.implicitWidth + ScreenTools.defaultFontPixelWidth * 2
    implicitHeight: _layout.implicitHeight + ScreenTools.defaultFontPixelWidth * 2
    radius: ScreenTools.defaultFontPixelWidth
    color: _palette.window
    border.color: _action === (controller ? controller.actionEmergencyStop : -1) ? _palette.colorRed : _palette.groupBorder
    border.width: 2

    KVXPalette {
        id: _palette
    }

    // The range first, then the value: bound side by side, the value could arrive while the slider
    // still had the range of no action (0 to 1) and be clamped there, so that an altitude change
    // confirmed untouched would send the vehicle to the minimum altitude.
    on_SliderChanged: {
        if (_slider) {
            _valueSlider.from = _slider.min
            _valueSlider.to = _slider.max
            _valueSlider.value = _slider.value
        }
    }

    // The slide's confirmation, also for callers that confirm without dragging.
    function accept() {
        controller.confirm(_valueSlider.visible ? _valueSlider.value : NaN)
    }

    ColumnLayout {
        id: _layout
        anchors.centerIn: parent
        spacing: ScreenTools.defaultFontPixelHeight / 2

        KVXLabel {
            objectName: "guidedActionTitle"
            Layout.alignment: Qt.AlignHCenter
            text: root.controller && root._action !== 0 ? root.controller.title(root._action) : ""
            font.pointSize: ScreenTools.mediumFontPointSize
            font.bold: true
        }

        KVXLabel {
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: ScreenTools.defaultFontPixelWidth * 50
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            text: root.controller && root._action !== 0 ? root.controller.message(root._action) : ""
        }

        RowLayout {
            visible: root._slider !== null
            Layout.fillWidth: true
            spacing: ScreenTools.defaultFontPixelWidth

            KVXLabel {
                text: root._slider ? root._slider.label : ""
            }
            KVXSlider {
                id: _valueSlider
                objectName: "guidedActionSlider"
                Layout.fillWidth: true
                visible: root._slider !== null
                stepSize: 1
            }
            KVXLabel {
                Layout.minimumWidth: ScreenTools.defaultFontPixelWidth * 8
                horizontalAlignment: Text.AlignRight
                text: {
                    var metres = _valueSlider.value
                    var converted = root._slider && root._slider.label === qsTr("Radius")
                            ? root._units.metersToAppSettingsHorizontalDistanceUnits(metres)
                            : root._units.metersToAppSettingsVerticalDistanceUnits(metres)
                    var unit = root._slider && root._slider.label === qsTr("Radius")
                            ? root._units.appSettingsHorizontalDistanceUnitsString
                            : root._units.appSettingsVerticalDistanceUnitsString
                    return Number(converted).toFixed(0) + " " + unit
                }
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: ScreenTools.defaultFontPixelWidth

            SlideToConfirm {
                objectName: "guidedSlideToConfirm"
                onAccepted: root.accept()
            }
            KVXButton {
                objectName: "guidedActionCancel"
                text: qsTr("Cancel")
                onClicked: root.controller.cancel()
            }
        }
    }
}
