import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// A button of the setup view's column: the component's icon, its name and, for components that take
// part in the vehicle's setup state, a round mark that is green when set up and red when not.
KVXButton {
    id: control

    property url iconSource
    property bool showIcon: true
    property bool setupIndicator: false
    property bool setupComplete: true

    leftPadding: ScreenTools.defaultFontPixelWidth
    rightPadding: ScreenTools.defaultFontPixelWidth

    KVXPalette {
        id: _buttonPalette
    }

    contentItem: RowLayout {
        spacing: ScreenTools.defaultFontPixelWidth

        // The icons are drawn light: on the highlighted button they keep a dark ground of their own.
        Rectangle {
            Layout.preferredWidth: ScreenTools.defaultFontPixelHeight * 1.3
            Layout.preferredHeight: Layout.preferredWidth
            visible: control.showIcon
            radius: width / 4
            color: control._showHighlight ? _buttonPalette.button : "transparent"

            Image {
                anchors.centerIn: parent
                width: ScreenTools.defaultFontPixelHeight * 1.1
                height: width
                source: control.iconSource
                sourceSize.width: width
                sourceSize.height: height
                fillMode: Image.PreserveAspectFit
            }
        }

        Text {
            Layout.fillWidth: true
            text: control.text
            font: control.font
            color: control._showHighlight ? _buttonPalette.buttonHighlightText : _buttonPalette.buttonText
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }

        Rectangle {
            objectName: "setupMark"
            Layout.preferredWidth: ScreenTools.defaultFontPixelHeight * 0.6
            Layout.preferredHeight: Layout.preferredWidth
            radius: width / 2
            visible: control.setupIndicator
            color: control.setupComplete ? _buttonPalette.colorGreen : _buttonPalette.colorRed
            border.color: _buttonPalette.buttonBorder
        }
    }
}
