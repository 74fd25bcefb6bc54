import QtQuick
import QtQuick.Controls

import Korvane.Palette
import Korvane.ScreenTools

Label {
    color: _palette.text
    font.pointSize: ScreenTools.defaultFontPointSize
    font.family: ScreenTools.normalFontFamily
    antialiasing: true

    KVXPalette {
        id: _palette
        colorGroupEnabled: enabled
    }
}
