import QtQuick

import Korvane.Palette
import Korvane.ScreenTools

// A warning on an editor's tinted background: the warning colour reads too faintly on the tint in
// the dark theme, so the text stands on a plate of the window colour.
KVXLabel {
    id: root

    color: _palette.warningText
    wrapMode: Text.WordWrap
    padding: ScreenTools.defaultFontPixelWidth / 4
    leftPadding: ScreenTools.defaultFontPixelWidth / 2
    rightPadding: leftPadding

    background: Rectangle {
        color: _palette.window
        radius: ScreenTools.defaultFontPixelWidth / 4
    }

    KVXPalette {
        id: _palette
    }
}
