import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// One offline tile set in the list: its name, map type, sizes and download state, with the actions
// that fit that state. The default set (the tiles the map view cached itself) can only be emptied.
Rectangle {
    id: root

    property var tileSet
    readonly property var _mapEngine: Korvane.mapEngineManager
    property bool _renaming: false

    implicitHeight: _layout.implicitHeight + ScreenTools.defaultFontPixelHeight
    color: _palette.windowShade
    border.color: _palette.groupBorder
    radius: ScreenTools.defaultFontPixelWidth / 2

    KVXPalette {
        id: _palette
    }

    function _stateText() {
        if (tileSet.deleting) {
            return qsTr("Deleting")
        }
        if (tileSet.downloading) {
            return qsTr("Downloading")
        }
        if (tileSet.defaultSet) {
            return qsTr("Tiles cached by the map view")
        }
        if (tileSet.complete) {
            return qsTr("Complete")
        }
        if (tileSet.errorCount > 0) {
            if (tileSet.errorReason !== "") {
                return qsTr("Incomplete, %1 tiles failed: %2").arg(tileSet.errorCountStr).arg(tileSet.errorReason)
            }
            return qsTr("Incomplete, %1 tiles failed").arg(tileSet.errorCountStr)
        }
        return qsTr("Incomplete")
    }

    RowLayout {
        id: _layout
        anchors.fill: parent
        anchors.margins: ScreenTools.defaultFontPixelHeight / 2
        spacing: ScreenTools.defaultFontPixelWidth

        KVXCheckBox {
            visible: !root.tileSet.defaultSet
            checked: root.tileSet.selected
            enabled: !root.tileSet.deleting
            onClicked: root.tileSet.selected = checked
            ToolTip.visible: hovered
            ToolTip.text: qsTr("Select for export")
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0

            KVXLabel {
                visible: !root._renaming
                Layout.fillWidth: true
                text: root.tileSet.name
                font.bold: true
                elide: Text.ElideRight
            }

            KVXTextField {
                id: _nameField
                visible: root._renaming
                Layout.fillWidth: true
                text: root.tileSet.name
                onAccepted: {
                    if (text !== "" && text !== root.tileSet.name) {
                        root._mapEngine.renameTileSet(root.tileSet, text)
                    }
                    root._renaming = false
                }
            }

            KVXLabel {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: root.tileSet.defaultSet
                      ? qsTr("%1 tiles, %2").arg(root.tileSet.totalTileCountStr).arg(root.tileSet.totalTilesSizeStr)
                      : qsTr("%1, zoom %2 to %3").arg(root.tileSet.mapTypeStr).arg(root.tileSet.minZoom)
                        .arg(root.tileSet.maxZoom)
            }

            KVXLabel {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: root.tileSet.defaultSet
                      ? qsTr("Whole cache: %1 tiles, %2").arg(root.tileSet.savedTileCountStr)
                        .arg(root.tileSet.savedTileSizeStr)
                      : qsTr("%1 of %2 tiles, %3").arg(root.tileSet.savedTileCountStr)
                        .arg(root.tileSet.totalTileCountStr).arg(root.tileSet.downloadStatus)
            }

            KVXLabel {
                Layout.fillWidth: true
                objectName: "tileSetState"
                text: root._stateText()
                wrapMode: Text.WordWrap
                color: !root.tileSet.defaultSet && !root.tileSet.complete && !root.tileSet.downloading
                       && root.tileSet.errorCount > 0 ? _palette.warningText : _palette.text
            }
        }

        KVXButton {
            visible: !root.tileSet.defaultSet && !root.tileSet.complete && !root.tileSet.downloading
            enabled: !root.tileSet.deleting
            text: qsTr("Resume")
            onClicked: root.tileSet.resumeDownloadTask()
        }

        KVXButton {
            visible: root.tileSet.downloading
            text: qsTr("Cancel")
            onClicked: root.tileSet.cancelDownloadTask()
        }

        KVXButton {
            visible: !root.tileSet.defaultSet
            enabled: !root.tileSet.deleting
            text: root._renaming ? qsTr("OK") : qsTr("Rename")
            onClicked: {
                if (root._renaming) {
                    _nameField.accepted()
                } else {
                    _nameField.text = root.tileSet.name
                    root._renaming = true
                    _nameField.forceActiveFocus()
                }
            }
        }

        KVXButton {
            enabled: !root.tileSet.deleting
            text: root.tileSet.defaultSet ? qsTr("Empty") : qsTr("Delete")
            onClicked: _confirm.open()
        }
    }

    Dialog {
        id: _confirm
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: root.tileSet.defaultSet ? qsTr("Empty the tile cache") : qsTr("Delete tile set")
        standardButtons: Dialog.Yes | Dialog.No
        onAccepted: root._mapEngine.deleteTileSet(root.tileSet)

        background: Rectangle {
            color: _palette.window
            border.color: _palette.groupBorder
            radius: ScreenTools.defaultFontPixelWidth / 2
        }

        KVXLabel {
            width: ScreenTools.defaultFontPixelWidth * 50
            wrapMode: Text.WordWrap
            text: root.tileSet.defaultSet
                  ? qsTr("This deletes every cached tile and every offline tile set. Continue?")
                  : qsTr("Delete \"%1\"? Tiles other sets hold stay in the cache.").arg(root.tileSet.name)
        }
    }
}
