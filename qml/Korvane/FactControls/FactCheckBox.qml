import QtQuick

import Korvane.Controls

KVXCheckBox {
    id: control

    property var fact: null
    property var checkedValue: 1
    property var uncheckedValue: 0

    checked: fact ? (fact.typeIsBool ? fact.value === true : fact.value != 0) : false

    onClicked: {
        if (fact) {
            fact.value = checked ? checkedValue : uncheckedValue
        }
    }
}
