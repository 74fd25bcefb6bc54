import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The vehicle's status texts: the unread count, red once a critical text arrived (orange for a
// warning); the drop-down lists them newest first. Closing it marks them read.
IndicatorButton {
    id: root

    readonly property var _vehicle: Korvane.multiVehicleManager.activeVehicle
    readonly property int unreadCount: _vehicle ? _vehicle.messageCount : 0

    objectName: "messageIndicator"
    iconSource: "qrc:/InstrumentValueIcons/warning.svg"
    text: unreadCount > 0 ? unreadCount : ""
    textColor: !_vehicle ? _palette.text
               : _vehicle.messageTypeError ? _palette.colorRed
               : _vehicle.messageTypeWarning ? _palette.colorOrange
               : _palette.text
    onClicked: _popup.show()

    // The lines carry their level as a style marker: errors red, warnings orange, the rest plain.
    // Links (a parameter an event names) take the highlight colour, which reads on either theme's
    // drawer, where rich text's own dark blue does not.
    function styledMessages(messages) {
        return messages.replace(/<#E>/g, "color: " + _palette.colorRed)
                       .replace(/<#I>/g, "color: " + _palette.colorOrange)
                       .replace(/<#N>/g, "color: " + _palette.text)
                       .replace(/(<a [^>]*>)/g, "$1<span style=\"color: " + _palette.buttonHighlight + "\">")
                       .replace(/<\/a>/g, "</span></a>")
    }

    ParameterLinkOpener {
        id: _parameterLinks
        host: root
    }

    KVXPalette {
        id: _palette
    }

    ToolIndicatorPopup {
        id: _popup
        objectName: "messagePopup"
        indicator: root
        title: qsTr("Vehicle Messages")
        // Above the critical-message banner, which opens at the top of the window: the drawer's
        // title and newest lines (that same text among them) stay readable while both show.
        z: 1
        onClosed: {
            if (root._vehicle) {
                root._vehicle.resetAllMessages()
            }
        }

        ScrollView {
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 60
            Layout.preferredHeight: Math.min(_text.implicitHeight, ScreenTools.defaultFontPixelHeight * 20)
            clip: true

            TextEdit {
                id: _text
                objectName: "messageText"
                width: ScreenTools.defaultFontPixelWidth * 60
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WordWrap
                textFormat: TextEdit.RichText
                color: _palette.text
                font.family: ScreenTools.normalFontFamily
                font.pointSize: ScreenTools.defaultFontPointSize
                text: root._vehicle && root._vehicle.formattedMessages !== "" ? root.styledMessages(root._vehicle.formattedMessages)
                                                                             : qsTr("No Messages")
                // A parameter's link opens its editor, as in the health report; nothing else is followed.
                onLinkActivated: (link) => _parameterLinks.openLink(link)

                HoverHandler {
                    cursorShape: _text.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
                }
            }
        }

        KVXButton {
            Layout.alignment: Qt.AlignRight
            text: qsTr("Clear")
            enabled: root._vehicle !== null
            onClicked: {
                root._vehicle.clearMessages()
                _popup.close()
            }
        }
    }
}
