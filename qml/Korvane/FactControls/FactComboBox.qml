import QtQuick

import Korvane.Controls

// A combo box over a fact's choices. With indexModel the fact's value is the index itself; use
// sites whose choice values are not 0, 1, 2 … in order set it to false.
KVXComboBox {
    id: control

    property var fact: null
    property bool indexModel: fact ? fact.enumValues.length === 0 : true

    model: fact ? fact.enumStrings : []

    function _currentIndex() {
        if (!fact) {
            return -1
        }
        return indexModel ? fact.value : fact.enumIndex
    }

    // Reading enumIndex can add an "Unknown: …" choice and so change the model; the index follows
    // one event-loop turn later instead of inside the same binding. A timer of its own goes with the
    // control, so a control destroyed meanwhile is not touched.
    Timer {
        id: _indexTimer
        interval: 0
        onTriggered: control.currentIndex = control._currentIndex()
    }

    onModelChanged: _indexTimer.restart()
    Component.onCompleted: currentIndex = _currentIndex()

    Connections {
        target: control.fact
        function onValueChanged() { control.currentIndex = control._currentIndex() }
    }

    onActivated: function(index) {
        if (!fact) {
            return
        }
        fact.value = indexModel ? index : fact.enumValues[index]
        currentIndex = index
    }
}
