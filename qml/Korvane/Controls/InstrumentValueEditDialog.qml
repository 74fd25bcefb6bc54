import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Palette
import Korvane.ScreenTools

import "DialogLifetime.js" as DialogLifetime

// Edits one cell of the telemetry bar: the value it shows (group and fact), its label (an icon or a
// text), whether units are shown, and the value ranges that colour it, fade it or switch its icon.
Dialog {
    id: root

    property var instrumentValueData

    objectName: "instrumentValueEditor"
    title: qsTr("Telemetry Display")
    // Modal except while one of its drop-down lists is open, so that the wheel reaches the list
    // (DropDownLists); the shade stays as it is.
    modal: DropDownLists.openCount === 0
    dim: true
    Overlay.modeless: Rectangle { color: Qt.rgba(root.palette.shadow.r, root.palette.shadow.g, root.palette.shadow.b, 0.5) }
    anchors.centerIn: Overlay.overlay
    width: Math.min(ScreenTools.defaultFontPixelWidth * 70, parent ? Overlay.overlay.width * 0.9 : 700)
    // The popup sizes itself from one child only, so the content height is given here.
    contentHeight: _haveFact ? Math.min(_editor.implicitHeight, Overlay.overlay ? Overlay.overlay.height * 0.7 : 600)
                             : _noFactLabel.implicitHeight
    closePolicy: Popup.CloseOnEscape
    onClosed: {
        DialogLifetime.release(root)
        destroy()
    }
    Component.onDestruction: DialogLifetime.release(root)

    // Held from its first binding on, before any of its lists are built.
    readonly property bool _held: DialogLifetime.hold(root)

    readonly property bool _haveFact: instrumentValueData && instrumentValueData.fact !== null
    readonly property real _labelWidth: ScreenTools.defaultFontPixelWidth * 12
    readonly property int _rangeType: instrumentValueData ? instrumentValueData.rangeType : 0

    KVXPalette {
        id: _palette
    }

    background: Rectangle {
        color: _palette.window
        border.color: _palette.groupBorder
        radius: ScreenTools.defaultFontPixelWidth / 2
    }

    header: KVXLabel {
        text: root.title
        padding: ScreenTools.defaultFontPixelWidth
        font.pointSize: ScreenTools.mediumFontPointSize
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        // The dialog's frame shows through below the buttons.
        background: Item { }
        KVXButton {
            text: qsTr("Close")
            primary: true
            onClicked: root.close()
        }
    }

    function _selectFact(groupName, factName) {
        instrumentValueData.setFact(groupName, factName)
        instrumentValueData.icon = ""
        instrumentValueData.text = instrumentValueData.fact ? instrumentValueData.fact.shortDescription : ""
    }

    KVXLabel {
        id: _noFactLabel
        visible: !root._haveFact
        width: parent.width
        wrapMode: Text.WordWrap
        text: qsTr("Value requires a connected vehicle for setup.")
    }

    Flickable {
        visible: root._haveFact
        anchors.fill: parent
        contentHeight: _editor.implicitHeight
        clip: true

        ColumnLayout {
            id: _editor
            width: parent.width
            spacing: ScreenTools.defaultDialogControlSpacing

            GridLayout {
                Layout.fillWidth: true
                columns: 2
                columnSpacing: ScreenTools.defaultFontPixelWidth
                rowSpacing: ScreenTools.defaultDialogControlSpacing

                KVXLabel { text: qsTr("Group"); Layout.preferredWidth: root._labelWidth }
                KVXComboBox {
                    Layout.fillWidth: true
                    model: root.instrumentValueData ? root.instrumentValueData.factGroupNames : []
                    currentIndex: root.instrumentValueData ? model.indexOf(root.instrumentValueData.factGroupName) : -1
                    onActivated: (index) => root._selectFact(model[index], "")
                }

                KVXLabel { text: qsTr("Value") }
                KVXComboBox {
                    Layout.fillWidth: true
                    model: root.instrumentValueData ? root.instrumentValueData.factValueNames : []
                    currentIndex: root.instrumentValueData ? model.indexOf(root.instrumentValueData.factName) : -1
                    onActivated: (index) => root._selectFact(root.instrumentValueData.factGroupName, model[index])
                }

                KVXLabel { text: qsTr("Label") }
                RowLayout {
                    Layout.fillWidth: true
                    KVXComboBox {
                        id: _labelKind
                        model: [ qsTr("Text"), qsTr("Icon") ]
                        sizeToContents: true
                        currentIndex: root.instrumentValueData && root.instrumentValueData.icon !== "" ? 1 : 0
                        onActivated: (index) => {
                            if (index === 1) {
                                root.instrumentValueData.icon = root.instrumentValueData.factValueGrid.iconNames[0]
                            } else {
                                root.instrumentValueData.icon = ""
                            }
                        }
                    }
                    KVXTextField {
                        objectName: "instrumentValueLabel"
                        Layout.fillWidth: true
                        visible: _labelKind.currentIndex === 0
                        text: root.instrumentValueData ? root.instrumentValueData.text : ""
                        onEditingFinished: root.instrumentValueData.text = text
                    }
                    KVXComboBox {
                        Layout.fillWidth: true
                        visible: _labelKind.currentIndex === 1
                        model: root.instrumentValueData ? root.instrumentValueData.factValueGrid.iconNames : []
                        currentIndex: root.instrumentValueData ? model.indexOf(root.instrumentValueData.icon) : -1
                        onActivated: (index) => root.instrumentValueData.icon = model[index]
                    }
                }

                KVXLabel { text: qsTr("Show Units") }
                KVXCheckBox {
                    checked: root.instrumentValueData ? root.instrumentValueData.showUnits : true
                    onClicked: root.instrumentValueData.showUnits = checked
                }

                KVXLabel { text: qsTr("Type") }
                KVXComboBox {
                    Layout.fillWidth: true
                    model: root.instrumentValueData ? root.instrumentValueData.rangeTypeNames : []
                    currentIndex: root._rangeType
                    onActivated: (index) => root.instrumentValueData.rangeType = index
                }
            }

            KVXLabel {
                visible: root._rangeType !== InstrumentValueData.NoRangeInfo
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: qsTr("Each row applies to values up to and including its threshold; the last row to everything above.")
            }

            Repeater {
                model: root._rangeType !== InstrumentValueData.NoRangeInfo && root.instrumentValueData
                       ? root.instrumentValueData.rangeValues.length + 1 : 0

                RowLayout {
                    Layout.fillWidth: true
                    spacing: ScreenTools.defaultFontPixelWidth
                    readonly property int _row: index
                    readonly property var _values: root.instrumentValueData.rangeValues
                    readonly property bool _last: index === _values.length

                    KVXLabel {
                        Layout.preferredWidth: root._labelWidth
                        text: parent._last ? qsTr("Above %1").arg(parent._values[parent._values.length - 1])
                                           : qsTr("Up to")
                    }
                    KVXTextField {
                        objectName: "rangeValueField"
                        visible: !parent._last
                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10
                        numericValuesOnly: true
                        text: parent._last ? "" : parent._values[parent._row]
                        // A field left empty (or holding no number) keeps the row's threshold: a
                        // threshold that is not a number would match no value at all.
                        onEditingFinished: {
                            var value = parseFloat(text)
                            if (isFinite(value)) {
                                var values = root.instrumentValueData.rangeValues
                                values[parent._row] = value
                                root.instrumentValueData.rangeValues = values
                            }
                            text = Qt.binding(function() { return parent._last ? "" : parent._values[parent._row] })
                        }
                    }
                    Rectangle {
                        visible: root._rangeType === InstrumentValueData.ColorRange
                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 6
                        Layout.preferredHeight: ScreenTools.implicitComboBoxHeight
                        readonly property var _entry: root.instrumentValueData.rangeColors[parent._row]
                        color: _entry !== undefined && root.instrumentValueData.isValidColor(_entry) ? _entry : "transparent"
                        border.color: _palette.groupBorder
                        radius: ScreenTools.buttonBorderRadius
                        MouseArea {
                            anchors.fill: parent
                            // Each click moves on to the next of the palette's signal colours, then none.
                            onClicked: {
                                var choices = [ _palette.colorGreen, _palette.colorYellow, _palette.colorOrange,
                                                _palette.colorRed, root.instrumentValueData.invalidColor() ]
                                var colors = root.instrumentValueData.rangeColors
                                var current = colors[parent.parent._row]
                                var next = 0
                                for (var i = 0; i < choices.length; i++) {
                                    if (Qt.colorEqual(choices[i], current)) {
                                        next = (i + 1) % choices.length
                                    }
                                }
                                colors[parent.parent._row] = choices[next]
                                root.instrumentValueData.rangeColors = colors
                            }
                        }
                    }
                    KVXTextField {
                        objectName: "rangeOpacityField"
                        visible: root._rangeType === InstrumentValueData.OpacityRange
                        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 8
                        numericValuesOnly: true
                        text: visible ? root.instrumentValueData.rangeOpacities[parent._row] : ""
                        onEditingFinished: {
                            var opacity = parseFloat(text)
                            if (isFinite(opacity)) {
                                var opacities = root.instrumentValueData.rangeOpacities
                                opacities[parent._row] = Math.max(0, Math.min(1, opacity))
                                root.instrumentValueData.rangeOpacities = opacities
                            }
                            text = Qt.binding(function() {
                                return visible ? root.instrumentValueData.rangeOpacities[parent._row] : ""
                            })
                        }
                    }
                    KVXComboBox {
                        visible: root._rangeType === InstrumentValueData.IconSelectRange
                        Layout.fillWidth: true
                        model: visible ? root.instrumentValueData.factValueGrid.iconNames : []
                        currentIndex: visible ? model.indexOf(root.instrumentValueData.rangeIcons[parent._row]) : -1
                        onActivated: (index) => {
                            var icons = root.instrumentValueData.rangeIcons
                            icons[parent._row] = model[index]
                            root.instrumentValueData.rangeIcons = icons
                        }
                    }
                    Item { Layout.fillWidth: root._rangeType !== InstrumentValueData.IconSelectRange }
                    KVXButton {
                        visible: !parent._last && parent._values.length > 1
                        text: qsTr("Delete")
                        onClicked: root.instrumentValueData.removeRangeValue(parent._row)
                    }
                }
            }

            KVXButton {
                visible: root._rangeType !== InstrumentValueData.NoRangeInfo
                text: qsTr("Add Row")
                onClicked: root.instrumentValueData.addRangeValue()
            }
        }
    }
}
