import QtQuick
import QtQuick.Layouts

import Korvane.Controls
import Korvane.ScreenTools

GridLayout {
    property var factList: []
    property var factLabels: []

    columns: 2
    columnSpacing: ScreenTools.defaultFontPixelWidth
    rowSpacing: ScreenTools.defaultFontPixelHeight / 4

    Repeater {
        model: factList.length * 2

        delegate: Loader {
            readonly property int _row: Math.floor(index / 2)
            readonly property var _fact: factList[_row]
            sourceComponent: index % 2 === 0 ? _labelComponent : _fieldComponent
        }
    }

    Component {
        id: _labelComponent
        KVXLabel {
            text: factLabels.length > _row && factLabels[_row] ? factLabels[_row] : (_fact ? _fact.name : "")
        }
    }

    Component {
        id: _fieldComponent
        FactTextField {
            fact: _fact
        }
    }
}
