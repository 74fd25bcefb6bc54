import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts

import Korvane
import Korvane.Controllers
import Korvane.FactControls
import Korvane.Palette
import Korvane.ScreenTools

// The application console: every line of the console log, saving it to a file, and the logging
// category switches.
Item {
    id: root

    KVXPalette {
        id: _palette
    }

    Connections {
        target: debugMessageModel
        function onDataChanged() { root._followLatest() }
        function onRowsInserted() { root._followLatest() }
        function onWriteStarted() { _saveButton.enabled = false }
        function onWriteFinished(success) { _saveButton.enabled = true }
    }

    function _followLatest() {
        if (_followCheck.checked) {
            _list.positionViewAtEnd()
        }
    }

    Rectangle {
        id: _listFrame
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: _buttons.top
        anchors.bottomMargin: ScreenTools.defaultFontPixelHeight / 2
        color: _palette.windowShade
        border.color: _palette.groupBorder

        KVXListView {
            id: _list
            anchors.fill: parent
            anchors.margins: 1
            model: debugMessageModel
            Component.onCompleted: positionViewAtEnd()

            delegate: Rectangle {
                width: _list.width
                height: _line.implicitHeight
                color: index % 2 === 0 ? _palette.window : _palette.windowShade

                KVXLabel {
                    id: _line
                    width: parent.width
                    leftPadding: ScreenTools.defaultFontPixelWidth / 2
                    text: display
                    font.family: ScreenTools.fixedFontFamily
                    font.pointSize: ScreenTools.smallFontPointSize
                    wrapMode: Text.WrapAnywhere
                }
            }
        }
    }

    RowLayout {
        id: _buttons
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        spacing: ScreenTools.defaultFontPixelWidth

        KVXButton {
            id: _saveButton
            text: qsTr("Save App Log")
            onClicked: _saveDialog.open()
        }

        KVXLabel {
            text: qsTr("GStreamer Debug Level")
            visible: _gstDebugLevel.visible
        }

        FactComboBox {
            id: _gstDebugLevel
            fact: Korvane.settingsManager.appSettings.gstDebugLevel
            visible: fact.visible
            sizeToContents: true
        }

        Item { Layout.fillWidth: true }

        KVXButton {
            text: qsTr("Set Logging")
            onClicked: _loggingPopup.open()
        }

        KVXCheckBox {
            id: _followCheck
            text: qsTr("Show Latest")
            checked: true
            onCheckedChanged: root._followLatest()
        }
    }

    KVXFileDialogController {
        id: _fileController
    }

    KVXFileDialog {
        id: _saveDialog
        objectName: "saveAppLogDialog"
        title: qsTr("Select log save file")
        fileMode: FileDialog.SaveFile
        nameFilters: [qsTr("Log files (*.txt)"), qsTr("All Files (*)")]
        // URL and path the platform's way: a Windows drive, a network share or a "#" in a folder's
        // name would be lost by pasting "file://" on.
        currentFolder: _fileController.folderUrl(Korvane.settingsManager.appSettings.logSavePath)
        onAccepted: debugMessageModel.writeMessages(_fileController.urlToLocalFile(selectedFile))
    }

    LoggingCategoriesPopup {
        id: _loggingPopup
    }
}
