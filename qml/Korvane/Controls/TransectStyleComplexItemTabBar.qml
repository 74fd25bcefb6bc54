import QtQuick
import QtQuick.Controls

import Korvane
import Korvane.ScreenTools

// The four pages of a transect pattern's editor: grid, camera, terrain and presets.
TabBar {
    id: root

    currentIndex: Korvane.settingsManager.planViewSettings.displayPresetsTabFirst.rawValue ? 2 : 0

    Repeater {
        model: ["/qmlimages/PatternGrid.png", "/qmlimages/PatternCamera.png", "/qmlimages/PatternTerrain.png",
                "/qmlimages/PatternPresets.png"]

        TabButton {
            objectName: "transectTab" + index
            icon.source: "qrc:" + modelData
            icon.height: ScreenTools.defaultFontPixelHeight
            icon.width: ScreenTools.defaultFontPixelHeight
            // The white pictures, dark on the light selected tab.
            icon.color: checked ? "#263238" : "white"
        }
    }
}
