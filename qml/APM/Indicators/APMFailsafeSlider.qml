import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane.Controls

// A failsafe threshold on a slider; at 0 the threshold is off and its label says so.
ColumnLayout {
    id: root

    property var fact: null
    property string label: ""
    property real from: 0
    property real to: 100
    property real stepSize: 1

    spacing: 0

    KVXLabel {
        objectName: "sliderLabel"
        Layout.fillWidth: true
        text: {
            if (!root.fact) {
                return root.label
            }
            var value = root.fact.valueString + (root.fact.units !== "" ? " " + root.fact.units : "")
            return qsTr("%1: %2").arg(root.label).arg(value) + (Number(root.fact.rawValue) === 0 ? " " + qsTr("- disabled") : "")
        }
    }

    KVXSlider {
        objectName: "slider"
        Layout.fillWidth: true
        from: root.from
        to: root.to
        stepSize: root.stepSize
        snapMode: Slider.SnapAlways
        value: root.fact ? Number(root.fact.rawValue) : 0
        onMoved: if (root.fact) root.fact.rawValue = value
    }
}
