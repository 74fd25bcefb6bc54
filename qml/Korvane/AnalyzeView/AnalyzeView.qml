import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controllers
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The analysis view: a column of the core plugin's analysis pages beside the selected page. A page
// that asks to pop out goes into a window of its own through the main window.
Rectangle {
    id: root

    // The main window's window maker: function(title, source). Without one pages cannot pop out.
    property var createWindowedPage: null
    readonly property string currentTitle: _pageLoader.title
    readonly property var pages: Korvane.corePlugin ? Korvane.corePlugin.analyzePages : []

    color: _palette.window
    z: Korvane.zOrderTopMost

    KVXPalette {
        id: _palette
    }

    // The geotag page's controller, handed in by the window that holds the view: it outlives the
    // view, so a run survives a change of page and of view.
    property var geoController: null

    function showPage(index) {
        if (index < 0 || index >= pages.length) {
            return
        }
        _pageLoader.title = pages[index].title
        _pageLoader.source = pages[index].url
        _buttonRepeater.itemAt(index).checked = true
    }

    function _equaliseButtons() {
        var widest = 0
        for (var i = 0; i < _buttonRepeater.count; i++) {
            widest = Math.max(widest, _buttonRepeater.itemAt(i).implicitWidth)
        }
        _buttonColumn.buttonWidth = widest
    }

    Connections {
        target: Korvane.settingsManager.appSettings.appFontPointSize
        function onValueChanged() { Qt.callLater(root._equaliseButtons) }
    }

    Rectangle {
        id: _buttonArea
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        width: _buttonColumn.width + ScreenTools.defaultFontPixelWidth * 2
        color: _palette.window

        Flickable {
            anchors.fill: parent
            anchors.margins: ScreenTools.defaultFontPixelWidth
            contentHeight: _buttonColumn.height
            clip: true

            Column {
                id: _buttonColumn
                property real buttonWidth: 0
                spacing: ScreenTools.defaultFontPixelHeight / 2

                KVXLabel {
                    width: _buttonColumn.buttonWidth
                    horizontalAlignment: Text.AlignHCenter
                    text: qsTr("Analyze")
                    font.bold: true
                }

                Repeater {
                    id: _buttonRepeater
                    model: root.pages

                    SubMenuButton {
                        objectName: "analyzeButton" + index
                        width: _buttonColumn.buttonWidth > 0 ? _buttonColumn.buttonWidth : implicitWidth
                        text: modelData.title
                        imageResource: modelData.icon
                        checked: index === 0
                        onClicked: root.showPage(index)
                        // A button's text takes its new size only when its row is laid out again,
                        // after the font size change itself: the widths follow that.
                        onImplicitWidthChanged: Qt.callLater(root._equaliseButtons)
                    }
                }

                Component.onCompleted: root._equaliseButtons()
            }
        }
    }

    Rectangle {
        id: _divider
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: _buttonArea.right
        width: 1
        color: _palette.windowShade
    }

    Loader {
        id: _pageLoader
        objectName: "analyzePageLoader"

        property string title: root.pages.length > 0 ? root.pages[0].title : ""

        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: _divider.right
        anchors.right: parent.right
        source: "qrc:/qml/LogDownloadPage.qml"

        onLoaded: {
            if (item.geoController !== undefined && root.geoController) {
                item.geoController = root.geoController
            }
        }
    }

    Connections {
        target: _pageLoader.item
        ignoreUnknownSignals: true
        function onPopout() {
            if (root.createWindowedPage) {
                root.createWindowedPage(_pageLoader.title, _pageLoader.source)
            }
        }
    }
}
