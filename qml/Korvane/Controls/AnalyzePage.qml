import QtQuick
import QtQuick.Controls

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

        // The icon is tinted by the control itself, on the CPU, so it is drawn in the text colour
        // whatever the scene graph runs on (an overlay effect needs a GPU backend).
        ToolButton {
            id: _popoutButton
            objectName: "popoutButton"
            anchors.top: parent.top
            anchors.right: parent.right
            width: ScreenTools.defaultFontPixelHeight * 2
            height: width
            padding: 0
            visible: root.allowPopout && !root.popped && !ScreenTools.isMobile
            display: AbstractButton.IconOnly
            icon.source: "qrc:/qmlimages/FloatingWindow.svg"
            icon.color: _palette.text
            icon.width: width
            icon.height: height
            background: Item { }
            onClicked: root.popout()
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
