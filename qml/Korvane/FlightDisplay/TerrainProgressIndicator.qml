import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.Location
import Korvane.Palette
import Korvane.ScreenTools

// While the vehicle loads terrain data from the ground station (its terrain reports count blocks
// still pending), how far it has come: loaded blocks out of loaded and pending. Without a network
// the blocks that need elevation tiles not in the cache never come: it says so, and what helps.
Rectangle {
    id: root

    property var vehicle: null

    readonly property var _terrain: vehicle ? vehicle.terrain : null
    readonly property real pending: _terrain ? Number(_terrain.blocksPending.rawValue) : 0
    readonly property real loaded: _terrain ? Number(_terrain.blocksLoaded.rawValue) : 0
    readonly property real progress: pending + loaded > 0 ? loaded / (pending + loaded) : 0

    objectName: "terrainProgress"
    visible: pending > 0
    implicitWidth: _layout.implicitWidth + ScreenTools.defaultFontPixelWidth * 2
    implicitHeight: _layout.implicitHeight + ScreenTools.defaultFontPixelWidth
    radius: ScreenTools.defaultFontPixelWidth / 2
    color: _palette.window
    border.color: _palette.groupBorder

    KVXPalette {
        id: _palette
    }

    ColumnLayout {
        id: _layout
        anchors.centerIn: parent
        spacing: ScreenTools.defaultFontPixelWidth / 2

        KVXLabel {
            objectName: "terrainProgressText"
            text: qsTr("Terrain data: %1 of %2 blocks").arg(root.loaded).arg(root.loaded + root.pending)
        }
        KVXLabel {
            objectName: "terrainProgressReason"
            Layout.maximumWidth: ScreenTools.defaultFontPixelWidth * 44
            visible: TileNetworkStatus.offline
            wrapMode: Text.WordWrap
            color: _palette.warningText
            text: qsTr("No network: elevation data that is not in the tile cache cannot be fetched. An offline map set downloaded with elevation data provides it.")
        }
        ProgressBar {
            objectName: "terrainProgressBar"
            Layout.fillWidth: true
            Layout.minimumWidth: ScreenTools.defaultFontPixelWidth * 20
            from: 0
            to: 1
            value: root.progress
        }
    }
}
