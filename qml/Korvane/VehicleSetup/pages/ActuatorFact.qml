import QtQuick

import Korvane.Controls
import Korvane.FactControls
import Korvane.ScreenTools

// The editor of one actuator parameter, by what the parameter is: a choice list, a read-only value,
// a check box for a boolean, else a number field. A cell without its parameter says so.
Loader {
    id: root

    property var fact: null

    sourceComponent: {
        if (!fact) {
            return _missing
        }
        if (fact.enumStrings.length > 0) {
            return _choice
        }
        if (fact.readOnly) {
            return _readOnly
        }
        return fact.typeIsBool ? _check : _number
    }

    Component {
        id: _missing
        KVXLabel {
            objectName: "paramNotAvailable"
            text: qsTr("(Param not available)")
        }
    }

    Component {
        id: _choice
        FactComboBox {
            fact: root.fact
            indexModel: false
            sizeToContents: true
        }
    }

    Component {
        id: _readOnly
        KVXLabel {
            text: root.fact.valueString
        }
    }

    Component {
        id: _check
        FactCheckBox {
            fact: root.fact
            checkedValue: true
            uncheckedValue: false
        }
    }

    Component {
        id: _number
        FactTextField {
            fact: root.fact
            showUnits: false
            implicitWidth: ScreenTools.defaultFontPixelWidth * 8
        }
    }
}
