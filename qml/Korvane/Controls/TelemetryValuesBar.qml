import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Palette
import Korvane.ScreenTools
import Korvane.Templates

// The fly view's block of telemetry values: the stored grid's columns side by side, their cells top
// to bottom. A right click (not on mobile) or a press and hold unlocks it for editing: "-" and "+"
// change the columns and rows, a click on a cell opens its editor, the open lock locks it again.
HorizontalFactValueGrid {
    id: _root

    userSettingsGroup: telemetryBarUserSettingsGroup
    defaultSettingsGroup: telemetryBarDefaultSettingsGroup

    implicitWidth: _layout.implicitWidth
    implicitHeight: _layout.implicitHeight

    property bool settingsUnlocked: false

    readonly property real _fontPointSize: {
        switch (fontSize) {
        case FactValueGrid.SmallFontSize: return ScreenTools.smallFontPointSize
        case FactValueGrid.MediumFontSize: return ScreenTools.mediumFontPointSize
        case FactValueGrid.LargeFontSize: return ScreenTools.largeFontPointSize
        default: return ScreenTools.defaultFontPointSize
        }
    }
    readonly property real _spacing: ScreenTools.defaultFontPixelWidth * 0.75

    KVXPalette {
        id: _palette
    }

    Component {
        id: _editorComponent
        InstrumentValueEditDialog { }
    }

    GridLayout {
        id: _layout
        columns: 3
        rowSpacing: _root._spacing
        columnSpacing: _root._spacing

        Item { width: 1; height: 1 }
        Image {
            objectName: "telemetryBarLock"
            Layout.alignment: Qt.AlignHCenter
            visible: _root.settingsUnlocked
            source: "qrc:/InstrumentValueIcons/lock-open.svg"
            sourceSize.height: ScreenTools.defaultFontPixelHeight * 1.5
            MouseArea {
                anchors.fill: parent
                onClicked: _root.settingsUnlocked = false
            }
        }
        Item { width: 1; height: 1 }

        Item { width: 1; height: 1 }
        Rectangle {
            id: _background
            implicitWidth: _columnsRow.implicitWidth + _root._spacing * 2
            implicitHeight: _columnsRow.implicitHeight + _root._spacing * 2
            radius: ScreenTools.defaultFontPixelWidth / 2
            color: Qt.rgba(_palette.window.r, _palette.window.g, _palette.window.b, 0.6)
            border.color: _root.settingsUnlocked ? _palette.buttonHighlight : "transparent"
            border.width: 2

            Row {
                id: _columnsRow
                anchors.centerIn: parent
                spacing: _root._spacing

                Repeater {
                    model: _root.columns

                    Column {
                        spacing: _root._spacing
                        readonly property var _cells: object

                        Repeater {
                            model: parent._cells

                            InstrumentValueCell {
                                objectName: "instrumentValueCell"
                                instrumentValueData: object
                                fontPointSize: _root._fontPointSize
                                color: instrumentValueData && instrumentValueData.isValidColor(instrumentValueData.currentColor)
                                       ? instrumentValueData.currentColor : "transparent"
                                border.color: _root.settingsUnlocked ? _palette.groupBorder : "transparent"
                                onClicked: {
                                    if (_root.settingsUnlocked) {
                                        _editorComponent.createObject(_root, { instrumentValueData: object }).open()
                                    }
                                }
                            }
                        }
                    }
                }
            }

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.RightButton
                enabled: !_root.settingsUnlocked
                onClicked: {
                    if (!ScreenTools.isMobile) {
                        _root.settingsUnlocked = true
                    }
                }
                onPressAndHold: _root.settingsUnlocked = true
            }
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton
                enabled: !_root.settingsUnlocked
                onPressAndHold: _root.settingsUnlocked = true
            }
        }
        ColumnLayout {
            visible: _root.settingsUnlocked
            spacing: _root._spacing
            KVXButton {
                text: "+"
                enabled: _root.columns.count < 5
                onClicked: _root.appendColumn()
            }
            KVXButton {
                text: "-"
                enabled: _root.columns.count > 1
                onClicked: _root.deleteLastColumn()
            }
        }

        Item { width: 1; height: 1 }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            visible: _root.settingsUnlocked
            spacing: _root._spacing
            KVXButton {
                text: "+"
                enabled: _root.rowCount < 7
                onClicked: _root.appendRow()
            }
            KVXButton {
                text: "-"
                enabled: _root.rowCount > 1
                onClicked: _root.deleteLastRow()
            }
        }
        Item { width: 1; height: 1 }
    }
}
