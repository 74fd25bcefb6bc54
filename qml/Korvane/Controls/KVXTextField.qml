import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane.Palette
import Korvane.ScreenTools

// A text field with an optional units label and help button, and a validation error shown below
// the field until the text is valid again.
TextField {
    id: control

    property string unitsLabel: ""
    property string extraUnitsLabel: ""
    property bool showUnits: false
    property bool showHelp: false
    // A keyboard hint only; validation belongs to whoever uses the text.
    property bool numericValuesOnly: false
    readonly property bool validationError: _validationErrorText !== ""

    signal helpClicked

    property string _validationErrorText: ""

    function showValidationError(errorText, originalValidValue) {
        _validationErrorText = errorText
        _originalValidValue = originalValidValue
    }

    function clearValidationError() {
        _validationErrorText = ""
    }

    property string _originalValidValue: ""

    implicitHeight: ScreenTools.implicitTextFieldHeight
    implicitWidth: ScreenTools.implicitTextFieldWidth
    font.pointSize: ScreenTools.defaultFontPointSize
    font.family: ScreenTools.normalFontFamily
    color: _palette.textFieldText
    selectByMouse: true
    inputMethodHints: numericValuesOnly ? Qt.ImhFormattedNumbersOnly : Qt.ImhNone
    rightPadding: _rightItems.width + ScreenTools.defaultFontPixelWidth / 2
    leftPadding: ScreenTools.defaultFontPixelWidth / 2

    onActiveFocusChanged: {
        if (activeFocus) {
            selectAll()
        }
    }

    Keys.onEscapePressed: {
        if (validationError) {
            text = _originalValidValue
            clearValidationError()
        }
        focus = false
    }

    KVXPalette {
        id: _palette
        colorGroupEnabled: control.enabled
    }

    background: Rectangle {
        border.width: control.validationError ? 2 : (control.activeFocus ? 2 : 1)
        border.color: control.validationError ? _palette.warningText
                                              : (control.activeFocus ? _palette.buttonHighlight : _palette.buttonBorder)
        color: _palette.textField
        radius: 2
    }

    Row {
        id: _rightItems
        anchors.right: parent.right
        anchors.rightMargin: ScreenTools.defaultFontPixelWidth / 2
        anchors.verticalCenter: parent.verticalCenter
        spacing: ScreenTools.defaultFontPixelWidth / 2

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.unitsLabel + (control.extraUnitsLabel !== "" ? " " + control.extraUnitsLabel : "")
            font.pointSize: control.font.pointSize
            font.family: control.font.family
            color: control.color
            visible: control.showUnits && text !== ""
        }

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: height
            height: control.height * 0.7
            radius: height / 2
            color: "transparent"
            border.color: control.color
            visible: control.showHelp

            Text {
                anchors.centerIn: parent
                text: "?"
                color: control.color
                font.pointSize: control.font.pointSize
            }

            MouseArea {
                anchors.fill: parent
                onClicked: control.helpClicked()
            }
        }
    }

    ToolTip {
        parent: control
        y: control.height
        visible: control.validationError
        text: control._validationErrorText
        contentItem: Text {
            text: control._validationErrorText
            color: _palette.warningText
            font.pointSize: ScreenTools.defaultFontPointSize
        }
        background: Rectangle {
            color: _palette.window
            border.color: _palette.warningText
        }
    }
}
