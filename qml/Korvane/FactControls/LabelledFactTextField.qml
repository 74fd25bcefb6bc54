import QtQuick
import QtQuick.Layouts

import Korvane.Controls
import Korvane.ScreenTools

RowLayout {
    property string label: fact ? fact.shortDescription : ""
    property alias fact: _textField.fact
    property real textFieldPreferredWidth: -1
    property alias textFieldUnitsLabel: _textField.unitsLabel
    property alias textFieldShowUnits: _textField.showUnits
    property alias textFieldShowHelp: _textField.showHelp
    property alias textField: _textField

    spacing: ScreenTools.defaultFontPixelWidth * 2

    KVXLabel {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
        verticalAlignment: Text.AlignVCenter
        text: label
        wrapMode: Text.WordWrap
    }

    // A text (a host and port, a file path) gets room for what it holds, within reason, instead of
    // the numeric field's width, which showed only its tail ("alhost:14445"). Sized from the text
    // alone: a limit taken from the parent's width feeds back into the layouts that hold the field.
    readonly property real _textWidth: ScreenTools.defaultFontPixelWidth
                                       * Math.min(Math.max(_textField.text.length + 4, 24), 48)

    FactTextField {
        id: _textField
        Layout.preferredWidth: textFieldPreferredWidth >= 0 ? textFieldPreferredWidth
                                                            : (fact && fact.typeIsString ? _textWidth : -1)
    }
}
