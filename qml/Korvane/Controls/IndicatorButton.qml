import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects

import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The face of a tool bar indicator: an optional icon and a short text, the whole height of the bar;
// a click opens the indicator's drop-down.
Item {
    id: root

    property string iconSource: ""
    property string text: ""
    // Shown in place of text, as Qt's styled text, where parts of the face need colours of their
    // own; text stays the plain reading.
    property string styledText: ""
    property alias font: _label.font
    property color textColor: _palette.text
    property color iconColor: textColor

    signal clicked()

    implicitWidth: _row.implicitWidth
    implicitHeight: ScreenTools.toolbarHeight
    Layout.fillHeight: true

    KVXPalette {
        id: _palette
    }

    RowLayout {
        id: _row
        anchors.verticalCenter: parent.verticalCenter
        spacing: ScreenTools.defaultFontPixelWidth / 2

        Item {
            visible: root.iconSource !== ""
            Layout.preferredHeight: ScreenTools.defaultFontPixelHeight * 1.4
            Layout.preferredWidth: Layout.preferredHeight

            Image {
                id: _icon
                anchors.fill: parent
                // Shown as drawn (white) where the scene graph has no shader effects to tint it.
                visible: !_tint.visible
                source: root.iconSource
                sourceSize.height: height
                fillMode: Image.PreserveAspectFit
            }
            // The icons are drawn white; tinted here so they read on either theme's bar.
            ColorOverlay {
                id: _tint
                anchors.fill: parent
                visible: GraphicsInfo.api !== GraphicsInfo.Software
                source: _icon
                color: root.iconColor
            }
            // Without shader effects the icon stays white: a state colour is shown by a bar under it.
            Rectangle {
                objectName: "indicatorStateBar"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.bottom
                width: parent.width
                height: Math.max(2, Math.round(ScreenTools.defaultFontPixelHeight * 0.2))
                radius: height / 2
                visible: !_tint.visible && !Qt.colorEqual(root.iconColor, root.textColor)
                color: root.iconColor
            }
        }

        KVXLabel {
            id: _label
            objectName: "indicatorText"
            visible: root.text !== ""
            text: root.styledText !== "" ? root.styledText : root.text
            textFormat: root.styledText !== "" ? Text.StyledText : Text.AutoText
            color: root.textColor
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
