import QtQuick
import QtQuick.Layouts

import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// One airframe type of the airframe page: its name, its picture and a choice of its airframes. The tile
// whose airframe is the one chosen is highlighted; choosing from a tile makes its airframe the choice.
Rectangle {
    id: root

    property var airframeType
    property bool selected: false
    property int currentIndex: 0
    property int autostartId: 0

    signal airframeChosen(int autostartId)

    readonly property var _airframes: airframeType ? airframeType.airframes : []
    readonly property bool _holdsChoice: {
        for (var i = 0; i < _airframes.length; i++) {
            if (_airframes[i].autostartId === autostartId) {
                return true
            }
        }
        return false
    }

    width: ScreenTools.defaultFontPixelWidth * 28
    height: _column.implicitHeight + ScreenTools.defaultFontPixelHeight
    color: _palette.windowShade
    border.color: _holdsChoice ? _palette.buttonHighlight : _palette.groupBorder
    border.width: _holdsChoice ? 3 : 1
    radius: ScreenTools.defaultFontPixelWidth / 2

    KVXPalette {
        id: _palette
    }

    ColumnLayout {
        id: _column
        x: ScreenTools.defaultFontPixelWidth
        y: ScreenTools.defaultFontPixelHeight / 2
        width: parent.width - ScreenTools.defaultFontPixelWidth * 2
        spacing: ScreenTools.defaultFontPixelHeight / 3

        KVXLabel {
            Layout.fillWidth: true
            text: root.airframeType ? root.airframeType.name : ""
            color: root._holdsChoice ? _palette.buttonHighlight : _palette.text
            font.bold: true
            elide: Text.ElideRight
        }

        Image {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 14
            Layout.preferredHeight: Layout.preferredWidth
            sourceSize.width: width
            sourceSize.height: height
            fillMode: Image.PreserveAspectFit
            source: root.airframeType ? root.airframeType.imageResource : ""

            MouseArea {
                anchors.fill: parent
                onClicked: root.airframeChosen(root._airframes[_choice.currentIndex].autostartId)
            }
        }

        KVXComboBox {
            id: _choice
            Layout.fillWidth: true
            model: root._airframes.map(function(airframe) { return airframe.text })
            currentIndex: root.currentIndex
            onActivated: (index) => root.airframeChosen(root._airframes[index].autostartId)
        }
    }
}
