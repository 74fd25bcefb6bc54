import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane.Palette
import Korvane.ScreenTools

// Edits one fact: its value (or its choice), with the description, the range and the default.
Dialog {
    id: root

    property var fact
    property bool setFocus: true
    // The advanced section's "Set RC to Param", which the host offers for PX4 vehicles.
    property bool showRCToParam: false

    // Modal except while one of its drop-down lists is open, so that the wheel reaches the list
    // (DropDownLists); the shade stays as it is.
    modal: DropDownLists.openCount === 0
    dim: true
    Overlay.modeless: Rectangle { color: Qt.rgba(root.palette.shadow.r, root.palette.shadow.g, root.palette.shadow.b, 0.5) }
    anchors.centerIn: Overlay.overlay
    width: Math.min(ScreenTools.defaultFontPixelWidth * 60, parent ? parent.width * 0.9 : 600)
    closePolicy: Popup.CloseOnEscape
    onClosed: destroy()

    readonly property bool _hasEnums: fact && fact.enumStrings.length > 0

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

    onAccepted: {
        if (_hasEnums) {
            fact.value = fact.enumValues[_enumCombo.currentIndex]
        } else {
            fact.value = _valueField.text
        }
    }

    function _validateAndAccept() {
        if (_hasEnums) {
            accept()
            return
        }
        var errorText = fact.validate(_valueField.text, false)
        if (errorText === "") {
            accept()
        } else {
            _errorLabel.text = errorText
        }
    }

    ColumnLayout {
        width: parent.width
        spacing: ScreenTools.defaultDialogControlSpacing

        KVXLabel {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: fact ? fact.shortDescription : ""
            visible: text !== ""
        }

        KVXLabel {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: fact ? fact.longDescription : ""
            visible: text !== ""
        }

        RowLayout {
            visible: !root._hasEnums

            KVXTextField {
                id: _valueField
                objectName: "valueField"
                Layout.fillWidth: true
                text: fact ? fact.valueString : ""
                unitsLabel: fact ? fact.units : ""
                showUnits: true
                numericValuesOnly: fact ? !fact.typeIsString : false
                focus: root.setFocus && !root._hasEnums
                onAccepted: root._validateAndAccept()
            }
        }

        KVXComboBox {
            id: _enumCombo
            Layout.fillWidth: true
            visible: root._hasEnums
            model: fact ? fact.enumStrings : []
            currentIndex: fact ? fact.enumIndex : -1
        }

        KVXLabel {
            id: _errorLabel
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            color: _palette.warningText
            visible: text !== ""
        }

        KVXLabel {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            visible: fact && !fact.minIsDefaultForType
            text: fact ? qsTr("Minimum value: %1 %2").arg(fact.minString).arg(fact.units) : ""
        }

        KVXLabel {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            visible: fact && !fact.maxIsDefaultForType
            text: fact ? qsTr("Maximum value: %1 %2").arg(fact.maxString).arg(fact.units) : ""
        }

        KVXLabel {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            visible: fact && fact.defaultValueAvailable
            text: fact ? qsTr("Default value: %1 %2").arg(fact.defaultValueString).arg(fact.units) : ""
        }

        KVXCheckBox {
            id: _advanced
            objectName: "advanced"
            visible: root.showRCToParam
            text: qsTr("Advanced settings")
        }

        KVXButton {
            objectName: "rcToParam"
            visible: root.showRCToParam && _advanced.checked
            text: qsTr("Set RC to Param")
            onClicked: {
                // Made in this dialog's context, so this dialog stays open beneath it: its context
                // going would stop the new dialog's bindings.
                const component = Qt.createComponent("qrc:/qml/Korvane/Controls/RCToParamDialog.qml")
                const dialog = component.createObject(root.parent, { tuningFact: root.fact })
                dialog.open()
            }
        }

        KVXLabel {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            visible: fact && fact.kvxRebootRequired
            color: _palette.warningText
            text: qsTr("Application restart required after change")
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        // The dialog's frame shows through below the buttons.
        background: Item { }

        KVXButton {
            text: qsTr("Save")
            primary: true
            onClicked: root._validateAndAccept()
        }
        KVXButton {
            text: qsTr("Cancel")
            onClicked: root.reject()
        }
    }
}
