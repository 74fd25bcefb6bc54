import QtQuick

import Korvane.Controls
import Korvane.ScreenTools

// One check box per bit of a bitmask fact. With firstEntryIsAll the first entry stands for all
// bits: checking it clears every other bit and disables the other entries.
Flow {
    id: root

    property var fact: null
    property bool firstEntryIsAll: false

    spacing: ScreenTools.defaultFontPixelWidth

    // The widest entry: a layout that keeps the flow at least this wide has no entry sticking out.
    readonly property real widestEntryWidth: {
        var widest = 0
        for (var i = 0; i < children.length; i++) {
            widest = Math.max(widest, children[i].implicitWidth)
        }
        return widest
    }

    readonly property bool _allChecked: firstEntryIsAll && fact && fact.bitmaskValues.length > 0
                                        && (fact.value & fact.bitmaskValues[0]) !== 0

    Repeater {
        model: root.fact ? root.fact.bitmaskStrings : []

        KVXCheckBox {
            text: modelData
            checked: root.fact ? (root.fact.value & root.fact.bitmaskValues[index]) !== 0 : false
            enabled: !(root.firstEntryIsAll && index > 0 && root._allChecked)

            onClicked: {
                var bit = root.fact.bitmaskValues[index]
                var value = root.fact.value
                if (checked) {
                    if (root.firstEntryIsAll && index === 0) {
                        value = bit
                    } else {
                        value |= bit
                    }
                } else {
                    value &= ~bit
                }
                root.fact.value = value
            }
        }
    }
}
