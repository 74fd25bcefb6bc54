import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Palette
import Korvane.ScreenTools

// "Select Mission Command": the categories the vehicle offers and the commands of the chosen one;
// picking a command gives the item the map centre as its position hint, sets the command and closes.
Dialog {
    id: root

    property var vehicle: null
    property var missionItem: null
    property var mapCenter: null
    property bool flyThroughCommandsAllowed: true

    readonly property var _tree: Korvane.missionCommandTree
    readonly property var _categories: _tree ? _tree.categoriesForVehicle(vehicle) : []

    title: qsTr("Select Mission Command")
    // Modal except while one of its drop-down lists is open, so that the wheel reaches the list
    // (DropDownLists); the shade stays as it is.
    modal: DropDownLists.openCount === 0
    dim: true
    Overlay.modeless: Rectangle { color: Qt.rgba(root.palette.shadow.r, root.palette.shadow.g, root.palette.shadow.b, 0.5) }
    anchors.centerIn: Overlay.overlay
    width: Math.min(ScreenTools.defaultFontPixelWidth * 60, Overlay.overlay ? Overlay.overlay.width * 0.9 : 600)
    height: Math.min(ScreenTools.defaultFontPixelHeight * 30, Overlay.overlay ? Overlay.overlay.height * 0.9 : 600)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: destroy()

    KVXPalette {
        id: _palette
    }

    background: Rectangle {
        color: _palette.window
        border.color: _palette.groupBorder
        radius: ScreenTools.defaultFontPixelWidth / 2
    }

    header: KVXLabel {
        text: root.title
        padding: ScreenTools.defaultFontPixelWidth
        font.pointSize: ScreenTools.mediumFontPointSize
        font.bold: true
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: ScreenTools.defaultFontPixelHeight / 2

        RowLayout {
            Layout.fillWidth: true
            KVXLabel { text: qsTr("Category:") }
            KVXComboBox {
                id: _category
                objectName: "commandCategory"
                Layout.fillWidth: true
                model: root._categories
                Component.onCompleted: {
                    var index = root.missionItem ? root._categories.indexOf(root.missionItem.category) : -1
                    currentIndex = index < 0 ? 0 : index
                }
            }
        }

        KVXListView {
            id: _commands
            objectName: "commandList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: ScreenTools.defaultFontPixelHeight / 4
            model: root._tree && _category.currentText !== ""
                   ? root._tree.getCommandsForCategory(root.vehicle, _category.currentText, root.flyThroughCommandsAllowed)
                   : []

            delegate: Rectangle {
                width: _commands.width
                height: _entry.implicitHeight + ScreenTools.defaultFontPixelHeight / 2
                color: _entryMouse.containsMouse ? _palette.buttonHighlight : "transparent"
                radius: ScreenTools.defaultFontPixelWidth / 2

                Column {
                    id: _entry
                    anchors.verticalCenter: parent.verticalCenter
                    x: ScreenTools.defaultFontPixelWidth / 2
                    width: parent.width - ScreenTools.defaultFontPixelWidth
                    KVXLabel {
                        width: parent.width
                        text: modelData.friendlyName
                        font.bold: true
                    }
                    KVXLabel {
                        width: parent.width
                        text: modelData.description
                        wrapMode: Text.WordWrap
                    }
                }

                MouseArea {
                    id: _entryMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: {
                        if (root.mapCenter) {
                            root.missionItem.setMapCenterHintForCommandChange(root.mapCenter)
                        }
                        root.missionItem.command = modelData.command
                        root.close()
                    }
                }
            }
        }
    }
}
