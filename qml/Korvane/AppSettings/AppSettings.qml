import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The Application Settings view: a column of page buttons beside the page area.
Rectangle {
    id: root

    // The main window's view-switch check: false while a field with a validation error is edited.
    property var allowViewSwitch: function() { return true }
    readonly property string currentPageName: _pageLoader.pageName

    color: _palette.window

    KVXPalette {
        id: _palette
    }

    readonly property var _settingsManager: Korvane.settingsManager
    readonly property bool _px4LogTransferShown: Korvane.corePlugin.options.showPX4LogTransferOptions
                                                 && Korvane.px4ProFirmwareSupported
                                                 && (!Korvane.multiVehicleManager.activeVehicle
                                                     || Korvane.multiVehicleManager.activeVehicle.px4Firmware)

    // Display names are translated, so pages are found by their position in this list.
    readonly property var _pages: [
        { name: qsTr("General"), url: "qrc:/qml/GeneralSettings.qml", visible: true },
        { name: qsTr("Fly View"), url: "qrc:/qml/FlyViewSettings.qml", visible: true },
        { name: qsTr("Plan View"), url: "qrc:/qml/PlanViewSettings.qml", visible: true },
        { name: qsTr("Video"), url: "qrc:/qml/VideoSettings.qml", visible: _settingsManager.videoSettings.visible },
        { name: qsTr("Telemetry"), url: "qrc:/qml/TelemetrySettings.qml", visible: true },
        { name: qsTr("ADSB Server"), url: "qrc:/qml/ADSBServerSettings.qml", visible: true },
        { name: qsTr("Comm Links"), url: "qrc:/qml/LinkSettings.qml", visible: true },
        { name: qsTr("Maps"), url: "qrc:/qml/MapSettings.qml", visible: true },
        { name: qsTr("Remote ID"), url: "qrc:/qml/RemoteIDSettings.qml", visible: _settingsManager.remoteIDSettings.visible },
        { name: qsTr("PX4 Log Transfer"), url: "qrc:/qml/PX4LogTransferSettings.qml", visible: _px4LogTransferShown },
        { name: qsTr("Console"), url: "qrc:/qml/Korvane/Controls/AppMessages.qml", visible: ScreenTools.isDebug },
    ]

    function showPage(pageName) {
        for (var i = 0; i < _pages.length; i++) {
            if (_pages[i].name === pageName && _pages[i].visible) {
                _selectPage(i)
                return true
            }
        }
        return false
    }

    function _selectPage(index) {
        _pageLoader.pageIndex = index
        _pageLoader.source = _pages[index].url
    }

    Component.onCompleted: _selectPage(0)

    Rectangle {
        id: _buttonColumnBackground
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        width: _buttonColumn.width + ScreenTools.defaultFontPixelWidth * 2
        color: _palette.windowShade

        ColumnLayout {
            id: _buttonColumn
            x: ScreenTools.defaultFontPixelWidth
            y: ScreenTools.defaultFontPixelHeight / 2
            spacing: ScreenTools.defaultFontPixelHeight / 2
            // As wide as its widest entry needs ("PX4 Log Transfer" was cut short at 18).
            width: Math.max(ScreenTools.defaultFontPixelWidth * 18, implicitWidth)

            // Wrapped inside the column: bold, the heading is wider than the buttons and would
            // otherwise run into the column's edges.
            KVXLabel {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("Application Settings")
                font.bold: true
                wrapMode: Text.WordWrap
            }

            Repeater {
                model: root._pages

                KVXButton {
                    objectName: "settingsPageButton_" + modelData.name
                    Layout.fillWidth: true
                    text: modelData.name
                    visible: modelData.visible
                    showHighlight: _pageLoader.pageName === modelData.name
                    onClicked: {
                        if (root.allowViewSwitch()) {
                            root._selectPage(index)
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        id: _divider
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: _buttonColumnBackground.right
        width: 1
        color: _palette.groupBorder
    }

    Loader {
        id: _pageLoader

        // The page is kept by its position: a language change renames every page, and a name kept
        // from before it would match no button.
        property int pageIndex: -1
        readonly property string pageName: pageIndex >= 0 ? root._pages[pageIndex].name : ""

        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: _divider.right
        anchors.right: parent.right
        anchors.margins: pageName === qsTr("Console") ? ScreenTools.defaultFontPixelWidth : 0
    }
}
