import QtQuick

import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The fact's nearby values in a horizontal strip, the current one framed in the middle; a click or
// a flick picks another.
Rectangle {
    id: root

    property var fact: null
    property int digitCount: 4
    property int incrementSlots: 1

    readonly property var _model: fact ? fact.valueSliderModel() : null
    readonly property int _slots: incrementSlots * 2 + 1
    readonly property int _charsPerValue: Math.max(digitCount, _model ? String(_model.initialValueAtPrecision).length : 0)
                                          + 1 + (fact ? fact.units.length : 0)
    readonly property real _itemWidth: ScreenTools.defaultFontPixelWidth * _charsPerValue + ScreenTools.defaultFontPixelWidth

    width: _itemWidth * _slots
    height: ScreenTools.implicitTextFieldHeight
    color: _palette.textField
    clip: true

    KVXPalette {
        id: _palette
    }

    function reset() {
        if (!_model) {
            return
        }
        _list.positionViewAtBeginning()
        var index = _model.resetInitialValue()
        _list.currentIndex = index
        _list.positionViewAtIndex(index, ListView.Center)
    }

    Connections {
        target: root.fact
        function onValueChanged() { root.reset() }
    }

    ListView {
        id: _list
        anchors.fill: parent
        orientation: ListView.Horizontal
        model: root._model
        snapMode: ListView.SnapToItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        preferredHighlightBegin: root._itemWidth * root.incrementSlots
        preferredHighlightEnd: root._itemWidth * (root.incrementSlots + 1)
        highlightMoveDuration: 0
        Component.onCompleted: {
            maximumFlickVelocity = maximumFlickVelocity / 2
            root.reset()
        }
        // A fact given after creation builds its values too, once the list has its model.
        onModelChanged: root.reset()

        onMovementEnded: {
            if (root._model && currentIndex >= 0) {
                root.fact.value = root._model.valueAtModelIndex(currentIndex)
            }
        }

        delegate: KVXLabel {
            width: root._itemWidth
            height: _list.height
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: _palette.textFieldText
            text: value + " " + (root.fact ? root.fact.units : "")

            MouseArea {
                anchors.fill: parent
                onClicked: {
                    if (index === _list.currentIndex) {
                        var component = Qt.createComponent("qrc:/qml/Korvane/Controls/ParameterEditorDialog.qml")
                        if (component.status === Component.Ready) {
                            component.createObject(root.Window.window ? root.Window.window.contentItem : root,
                                                   { fact: root.fact, title: qsTr("Value Details") }).open()
                        }
                    } else {
                        _list.currentIndex = index
                        _list.positionViewAtIndex(index, ListView.Center)
                        root.fact.value = root._model.valueAtModelIndex(index)
                    }
                }
            }
        }
    }

    Rectangle {
        x: 0
        width: root._itemWidth * root.incrementSlots
        height: parent.height
        color: _palette.window
        opacity: 0.5
    }

    Rectangle {
        x: root._itemWidth * (root.incrementSlots + 1)
        width: root._itemWidth * root.incrementSlots
        height: parent.height
        color: _palette.window
        opacity: 0.5
    }

    Rectangle {
        x: root._itemWidth * root.incrementSlots
        width: root._itemWidth
        height: parent.height
        color: "transparent"
        border.width: 3
        border.color: _palette.brandingBlue
    }
}
