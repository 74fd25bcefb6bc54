import QtQuick

import Korvane.FactControls

// A parameter's editor: its choices where its metadata names them, else its value.
Item {
    id: root

    property var fact: null
    readonly property bool _hasChoices: fact !== null && fact.enumStrings.length > 0

    implicitWidth: _hasChoices ? _combo.implicitWidth : _field.implicitWidth
    implicitHeight: _hasChoices ? _combo.implicitHeight : _field.implicitHeight

    FactComboBox {
        id: _combo
        anchors.fill: parent
        visible: root._hasChoices
        fact: visible ? root.fact : null
        indexModel: false
    }

    FactTextField {
        id: _field
        anchors.fill: parent
        visible: !root._hasChoices
        fact: visible ? root.fact : null
    }
}
