import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// Every connected vehicle with its mode and arming state; a click makes one the active vehicle.
Rectangle {
    id: root

    readonly property var _manager: Korvane.multiVehicleManager

    objectName: "multiVehicleList"
    implicitWidth: _column.implicitWidth + ScreenTools.defaultFontPixelWidth
    implicitHeight: _column.implicitHeight + ScreenTools.defaultFontPixelWidth
    radius: ScreenTools.defaultFontPixelWidth / 2
    color: _palette.window
    border.color: _palette.groupBorder

    KVXPalette {
        id: _palette
    }

    ColumnLayout {
        id: _column
        anchors.centerIn: parent
        spacing: ScreenTools.defaultFontPixelWidth / 2

        Repeater {
            model: root._manager.vehicles

            Rectangle {
                objectName: "vehicleRow_" + object.id
                readonly property bool _active: object === root._manager.activeVehicle
                // As wide as the longest row needs (long mode names), and every row as wide as the list.
                Layout.fillWidth: true
                Layout.preferredWidth: Math.max(ScreenTools.defaultFontPixelWidth * 26,
                                                _row.implicitWidth + ScreenTools.defaultFontPixelWidth)
                Layout.preferredHeight: _row.implicitHeight + ScreenTools.defaultFontPixelWidth
                radius: ScreenTools.defaultFontPixelWidth / 2
                color: _active ? _palette.buttonHighlight : _palette.windowShade

                RowLayout {
                    id: _row
                    anchors.fill: parent
                    anchors.margins: ScreenTools.defaultFontPixelWidth / 2
                    KVXLabel {
                        text: qsTr("Vehicle %1").arg(object.id)
                        font.bold: true
                        color: _active ? _palette.buttonHighlightText : _palette.text
                    }
                    Item { Layout.fillWidth: true; Layout.minimumWidth: ScreenTools.defaultFontPixelWidth }
                    KVXLabel {
                        objectName: "vehicleRowState"
                        text: object.flightMode + " · " + (object.armed ? qsTr("Armed") : qsTr("Disarmed"))
                        color: _active ? _palette.buttonHighlightText : _palette.text
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    onClicked: root._manager.activeVehicle = object
                }
            }
        }
    }
}
