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

    FactTextField {
        id: _textField
        Layout.preferredWidth: textFieldPreferredWidth
    }
}
