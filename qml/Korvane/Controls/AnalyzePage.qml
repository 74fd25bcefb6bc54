import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects

import Korvane.Palette
import Korvane.ScreenTools

// The common frame of the analysis pages: the page's name and description (or a header of its
// own), the content below them, and the pop-out button of pages that may go into a window.
Item {
    id: root

    property Component pageComponent
    property string pageName
    property string pageDescription
    property Component headerComponent
    property real availableWidth: width - _margin * 2
    property real availableHeight: _content.height
    property bool allowPopout: false
    property bool popped: false

    signal popout()

    readonly property real _margin: ScreenTools.defaultFontPixelWidth
    readonly property bool _showHeader: !ScreenTools.isShortScreen

    KVXPalette {
        id: _palette
    }

    Item {
        id: _frame
        anchors.fill: parent
        anchors.margins: root._margin

        Loader {
            id: _headerLoader
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: _popoutButton.visible ? _popoutButton.left : parent.right
            anchors.rightMargin: _popoutButton.visible ? root._margin : 0
            visible: root._showHeader
            active: root._showHeader
            sourceComponent: root.headerComponent ? root.headerComponent : _defaultHeader
        }

        Component {
            id: _defaultHeader

            Column {
                spacing: ScreenTools.defaultFontPixelHeight / 4

                KVXLabel {
                    objectName: "pageName"
                    width: parent.width
                    text: root.pageName
                    visible: !root.popped
                    font.pointSize: ScreenTools.largeFontPointSize
                    elide: Text.ElideRight
                }

                KVXLabel {
                    objectName: "pageDescription"
                    width: parent.width
                    text: root.pageDescription
                    visible: text !== ""
                    wrapMode: Text.WordWrap
                }
            }
        }

        Item {
            id: _popoutButton
            objectName: "popoutButton"
            anchors.top: parent.top
            anchors.right: parent.right
            width: ScreenTools.defaultFontPixelHeight * 2
            height: width
            visible: root.allowPopout && !root.popped && !ScreenTools.isMobile

            Image {
                id: _popoutIcon
                anchors.fill: parent
                visible: !_popoutTint.visible
                sourceSize.width: width
                sourceSize.height: height
                source: "qrc:/qmlimages/FloatingWindow.svg"
            }
            // Drawn in the text colour, so it reads on the light theme as on the dark one.
            ColorOverlay {
                id: _popoutTint
                objectName: "popoutIconTint"
                anchors.fill: parent
                visible: GraphicsInfo.api !== GraphicsInfo.Software
                source: _popoutIcon
                color: _palette.text
            }

            MouseArea {
                anchors.fill: parent
                onClicked: root.popout()
            }
        }

        Item {
            id: _content
            objectName: "pageContent"
            anchors.top: _headerLoader.visible ? _headerLoader.bottom : parent.top
            anchors.topMargin: _headerLoader.visible ? ScreenTools.defaultFontPixelHeight : 0
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            clip: true

            Loader {
                id: _pageLoader
                anchors.fill: parent
                sourceComponent: root.pageComponent
            }
        }
    }
}
