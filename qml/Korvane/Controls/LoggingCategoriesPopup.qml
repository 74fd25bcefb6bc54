import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Palette
import Korvane.ScreenTools

// Switches the logging categories on and off; the switches persist in "LoggingFilters" and the
// filter rules are rebuilt after every change.
Popup {
    id: root

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(ScreenTools.defaultFontPixelWidth * 70, parent ? parent.width * 0.9 : 600)
    height: Math.min(ScreenTools.defaultFontPixelHeight * 35, parent ? parent.height * 0.9 : 500)

    property var _allCategories: []
    property var _enabledCategories: []

    function _refresh() {
        var all = Korvane.loggingCategories()
        var enabled = []
        for (var i = 0; i < all.length; i++) {
            if (Korvane.categoryLoggingOn(all[i])) {
                enabled.push(all[i])
            }
        }
        _allCategories = all
        _enabledCategories = enabled
    }

    function _setCategory(category, enable) {
        Korvane.setCategoryLoggingOn(category, enable)
        Korvane.updateLoggingFilterRules()
        _refresh()
    }

    function _matches(category) {
        if (_search.text === "") {
            return true
        }
        try {
            return new RegExp(_search.text, "i").test(category)
        } catch (e) {
            return false
        }
    }

    onAboutToShow: _refresh()

    KVXPalette {
        id: _palette
    }

    background: Rectangle {
        color: _palette.window
        border.color: _palette.groupBorder
        radius: ScreenTools.defaultFontPixelWidth / 2
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: ScreenTools.defaultFontPixelHeight / 2

        KVXLabel {
            text: qsTr("Logging categories")
            font.pointSize: ScreenTools.mediumFontPointSize
            font.bold: true
        }

        RowLayout {
            Layout.fillWidth: true
            visible: root._enabledCategories.length > 0

            KVXLabel {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: root._enabledCategories.join(", ")
            }

            KVXButton {
                text: qsTr("Clear All")
                onClicked: {
                    var enabled = root._enabledCategories
                    for (var i = 0; i < enabled.length; i++) {
                        Korvane.setCategoryLoggingOn(enabled[i], false)
                    }
                    Korvane.updateLoggingFilterRules()
                    root._refresh()
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true

            KVXLabel { text: qsTr("Search:") }

            KVXTextField {
                id: _search
                Layout.fillWidth: true
            }

            KVXButton {
                text: qsTr("Clear")
                onClicked: _search.text = ""
            }
        }

        KVXListView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: root._allCategories.filter(root._matches)

            delegate: KVXCheckBox {
                text: modelData
                checked: root._enabledCategories.indexOf(modelData) !== -1
                onClicked: root._setCategory(modelData, checked)
            }
        }

        KVXButton {
            Layout.alignment: Qt.AlignRight
            text: qsTr("Close")
            onClicked: root.close()
        }
    }
}
