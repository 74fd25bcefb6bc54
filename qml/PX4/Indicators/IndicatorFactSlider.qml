import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane.Controls
import Korvane.ScreenTools

// One parameter of a PX4 indicator page as a labelled slider: from the parameter's minimum to its
// own maximum or, where it has none, to the given upper end, in steps of tickStep. Moving the
// slider writes the parameter.
RowLayout {
    id: root

    property alias label: _label.text
    property var fact: null
    // Used when the parameter names no maximum of its own (in the fact's units).
    property real defaultUpperEnd: 100
    property real tickStep: 1
    readonly property alias slider: _slider

    spacing: ScreenTools.defaultFontPixelWidth

    KVXLabel {
        id: _label
        Layout.minimumWidth: ScreenTools.defaultFontPixelWidth * 16
    }

    KVXSlider {
        id: _slider
        objectName: root.objectName + "Slider"
        Layout.fillWidth: true
        Layout.minimumWidth: ScreenTools.defaultFontPixelWidth * 18
        from: root.fact && !root.fact.minIsDefaultForType ? root.fact.min : 0
        to: root.fact && !root.fact.maxIsDefaultForType ? root.fact.max : root.defaultUpperEnd
        stepSize: root.tickStep
        snapMode: Slider.SnapAlways
        // Ticks only where they stay apart.
        tickmarksEnabled: root.tickStep > 0 && Math.abs(to - from) / root.tickStep <= 25
        value: root.fact ? root.fact.value : 0
        onMoved: {
            if (root.fact) {
                root.fact.value = value
            }
        }
    }

    KVXLabel {
        Layout.minimumWidth: ScreenTools.defaultFontPixelWidth * 9
        horizontalAlignment: Text.AlignRight
        text: root.fact ? root.fact.valueString + " " + root.fact.units : ""
    }
}
