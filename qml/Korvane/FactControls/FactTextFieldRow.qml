import QtQuick
import QtQuick.Layouts

import Korvane.Controls
import Korvane.ScreenTools

RowLayout {
    property alias fact: _textField.fact

    spacing: ScreenTools.defaultFontPixelWidth

    KVXLabel {
        text: _textField.fact ? _textField.fact.name + ":" : ""
    }

    FactTextField {
        id: _textField
        showUnits: true
    }
}
