import QtQuick
import QtQuick.Layouts

import Korvane.Controls
import Korvane.ScreenTools

// A value field with "-" and "+" buttons and a slider between the fact's limits.
ColumnLayout {
    id: root

    property var fact: null
    property int precision: 2

    readonly property real _range: fact ? Math.abs(fact.max - fact.min) : 0
    readonly property real _minIncrement: _range / 50
    readonly property real _stepSize: fact && !isNaN(fact.increment) ? Math.max(fact.increment, _minIncrement)
                                                                     : _minIncrement

    function _clamp(value) {
        return Math.min(Math.max(value, fact.min), fact.max)
    }

    spacing: ScreenTools.defaultFontPixelHeight / 4

    RowLayout {
        spacing: ScreenTools.defaultFontPixelWidth

        KVXLabel {
            Layout.fillWidth: true
            text: root.fact ? root.fact.name : ""
        }

        KVXTextField {
            id: _valueField
            text: root.fact ? Number(root.fact.value).toFixed(root.precision) : ""
            numericValuesOnly: true
            implicitWidth: ScreenTools.defaultFontPixelWidth * 8
            onEditingFinished: {
                var errorString = root.fact.validate(text, false)
                if (errorString === "") {
                    clearValidationError()
                    root.fact.value = text
                } else {
                    showValidationError(errorString, root.fact.valueString)
                }
            }
        }

        KVXLabel {
            text: root.fact ? root.fact.units : ""
        }

        KVXButton {
            text: "-"
            onClicked: root.fact.value = root._clamp(root.fact.value - root._minIncrement)
        }

        KVXButton {
            text: "+"
            onClicked: root.fact.value = root._clamp(root.fact.value + root._minIncrement)
        }
    }

    KVXLabel {
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        text: root.fact ? root.fact.shortDescription : ""
    }

    RowLayout {
        KVXLabel {
            text: root.fact ? Number(root.fact.min).toFixed(root.precision) : ""
        }

        KVXSlider {
            id: _slider
            Layout.fillWidth: true
            from: root.fact ? root.fact.min : 0
            to: root.fact ? root.fact.max : 1
            stepSize: root._stepSize
            tickmarksEnabled: true
            value: root.fact ? root.fact.value : 0
            wheelEnabled: false
            onMoved: {
                if (Math.abs(value - root.fact.value) >= root._minIncrement) {
                    root.fact.value = value
                }
            }
        }

        KVXLabel {
            text: root.fact ? Number(root.fact.max).toFixed(root.precision) : ""
        }
    }
}
