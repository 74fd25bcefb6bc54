import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane.ScreenTools

// A settings page: a scrollable column of headed sections.
Flickable {
    id: root

    default property alias contents: _column.data

    contentHeight: _column.implicitHeight + ScreenTools.defaultFontPixelHeight * 2
    contentWidth: width
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { }

    ColumnLayout {
        id: _column
        x: ScreenTools.defaultFontPixelWidth * 2
        y: ScreenTools.defaultFontPixelHeight
        width: Math.min(root.width - ScreenTools.defaultFontPixelWidth * 4, ScreenTools.defaultFontPixelWidth * 90)
        spacing: ScreenTools.defaultFontPixelHeight
    }
}
