import QtQuick
import QtQuick.Layouts

import Korvane.Controls
import Korvane.ScreenTools

// A parameter that 0 switches off, as a check box with a slider: switching it off stores 0 and
// remembers the value it had; switching it on restores that value, or the slider's upper end when
// there is none to restore.
ColumnLayout {
    id: root

    property alias label: _check.text
    property var fact: null
    property real defaultUpperEnd: 100
    property real tickStep: 1

    property real _previousValue: NaN

    spacing: 0

    KVXCheckBox {
        id: _check
        objectName: root.objectName + "Check"
        checked: root.fact ? root.fact.value != 0 : false
        onClicked: {
            if (!root.fact) {
                return
            }
            if (checked) {
                root.fact.value = isNaN(root._previousValue) || root._previousValue === 0 ? _slider.slider.to
                                                                                          : root._previousValue
            } else {
                root._previousValue = root.fact.value
                root.fact.value = 0
            }
        }
    }

    IndicatorFactSlider {
        id: _slider
        objectName: root.objectName
        Layout.fillWidth: true
        visible: _check.checked
        fact: root.fact
        defaultUpperEnd: root.defaultUpperEnd
        tickStep: root.tickStep
    }
}
