import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts

import Korvane
import Korvane.Controllers
import Korvane.Palette
import Korvane.ScreenTools

// The system's file dialog: the platform's own, or, when the core plugin's options ask for it
// (useMobileFileDialog), a dialog drawn in the window that lists the folder's files, offers to
// delete one, and asks before a file is overwritten. Used as FileDialog is: set the properties,
// open(), and read selectedFile on accepted.
Item {
    id: root

    property string title
    property int fileMode: FileDialog.OpenFile
    property url currentFolder
    property var nameFilters: []
    property string defaultSuffix
    property url selectedFile
    readonly property bool inApplication: Korvane.corePlugin && Korvane.corePlugin.options
                                          ? Korvane.corePlugin.options.useMobileFileDialog : false
    readonly property bool shown: inApplication ? _inApplication.visible : _platform.visible

    signal accepted()
    signal rejected()

    function open() {
        if (inApplication) {
            _nameField.text = ""
            _inApplication.chosen = ""
            _inApplication.open()
        } else {
            _platform.open()
        }
    }

    function close() {
        _platform.close()
        _inApplication.close()
    }

    // The patterns of "Description (*.a *.b)" texts. The in-application dialog lists and completes
    // names with real extensions only, so "*" and "*.*" are left out.
    readonly property var _patterns: {
        var patterns = []
        for (var i = 0; i < nameFilters.length; i++) {
            var filter = nameFilters[i]
            var match = /\(([^)]*)\)\s*$/.exec(filter)
            var parts = (match ? match[1] : filter).split(" ")
            for (var j = 0; j < parts.length; j++) {
                if (parts[j] !== "" && parts[j] !== "*" && parts[j] !== "*.*") {
                    patterns.push(parts[j])
                }
            }
        }
        return patterns
    }
    readonly property string _folder: _controller.urlToLocalFile(currentFolder)
    readonly property bool _saving: fileMode === FileDialog.SaveFile

    // Reads as the dialog's own visibility, as FileDialog's does; the item itself draws nothing.
    visible: shown

    KVXFileDialogController {
        id: _controller
    }

    KVXPalette {
        id: _palette
    }

    FileDialog {
        id: _platform
        title: root.title
        fileMode: root.fileMode
        currentFolder: root.currentFolder
        nameFilters: root.nameFilters
        defaultSuffix: root.defaultSuffix
        onAccepted: {
            root.selectedFile = selectedFile
            root.accepted()
        }
        onRejected: root.rejected()
    }

    Dialog {
        id: _inApplication

        // The listed file the operator picked, for opening.
        property string chosen: ""
        // Read again after a deletion.
        property int _listVersion: 0

        readonly property string _name: root._saving ? _nameField.text.trim() : chosen
        readonly property var _files: {
            _listVersion
            return opened ? _controller.getFiles(root._folder, root._patterns) : []
        }

        function finish() {
            if (_name === "") {
                return
            }
            var file = root._saving ? _controller.fullyQualifiedFilename(root._folder, _name, root._patterns)
                                    : _controller.fullyQualifiedFilename(root._folder, _name)
            if (root._saving && _controller.fileExists(file)) {
                _replaceQuestion.file = file
                _replaceQuestion.text = qsTr("\"%1\" already exists. Do you want to replace it?")
                    .arg(file.substring(file.lastIndexOf("/") + 1))
                _replaceQuestion.open()
                return
            }
            _take(file)
        }

        function _take(file) {
            root.selectedFile = _controller.folderUrl(file)
            close()
            root.accepted()
        }

        objectName: "inApplicationFileDialog"
        title: root.title
        modal: true
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(ScreenTools.defaultFontPixelWidth * 70, parent ? parent.width * 0.9 : 600)
        closePolicy: Popup.CloseOnEscape
        onRejected: root.rejected()

        background: Rectangle {
            color: _palette.window
            border.color: _palette.groupBorder
            radius: ScreenTools.defaultFontPixelWidth / 2
        }

        header: KVXLabel {
            text: _inApplication.title
            padding: ScreenTools.defaultFontPixelWidth
            font.bold: true
        }

        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: ScreenTools.defaultDialogControlSpacing

            KVXLabel {
                Layout.fillWidth: true
                text: root._folder
                elide: Text.ElideMiddle
            }

            KVXListView {
                id: _fileList
                objectName: "inApplicationFileList"
                Layout.fillWidth: true
                Layout.preferredHeight: ScreenTools.defaultFontPixelHeight * 10
                clip: true
                model: _inApplication._files
                delegate: ItemDelegate {
                    id: _row
                    objectName: "inApplicationFile"
                    width: ListView.view.width
                    text: modelData
                    highlighted: !root._saving && _inApplication.chosen === modelData
                    function _choose() {
                        if (root._saving) {
                            _nameField.text = modelData
                        } else {
                            _inApplication.chosen = modelData
                        }
                    }
                    onClicked: _choose()
                    onDoubleClicked: {
                        _choose()
                        _inApplication.finish()
                    }
                    background: Rectangle {
                        color: _row.highlighted ? _palette.buttonHighlight : "transparent"
                    }
                    contentItem: RowLayout {
                        KVXLabel {
                            Layout.fillWidth: true
                            text: modelData
                            elide: Text.ElideMiddle
                            color: _row.highlighted ? _palette.buttonHighlightText : _palette.text
                        }
                        KVXButton {
                            objectName: "inApplicationFileDelete"
                            text: qsTr("Delete")
                            onClicked: {
                                _deleteQuestion.file = root._folder + "/" + modelData
                                _deleteQuestion.text = qsTr("Delete \"%1\"?").arg(modelData)
                                _deleteQuestion.open()
                            }
                        }
                    }
                }

                KVXLabel {
                    anchors.centerIn: parent
                    visible: _fileList.count === 0
                    text: qsTr("No files in this folder")
                    color: _palette.text
                }
            }

            KVXLabel {
                visible: root._saving
                text: qsTr("File name")
            }
            KVXTextField {
                id: _nameField
                objectName: "inApplicationFileName"
                visible: root._saving
                Layout.fillWidth: true
                onAccepted: _inApplication.finish()
            }
        }

        footer: DialogButtonBox {
            alignment: Qt.AlignRight
            background: Item { }

            KVXButton {
                objectName: "inApplicationFileAccept"
                text: root._saving ? qsTr("Save") : qsTr("Open")
                primary: true
                enabled: _inApplication._name !== ""
                onClicked: _inApplication.finish()
            }
            KVXButton {
                objectName: "inApplicationFileCancel"
                text: qsTr("Cancel")
                onClicked: _inApplication.reject()
            }
        }
    }

    KVXMessageDialog {
        id: _replaceQuestion
        property string file: ""
        objectName: "inApplicationFileReplace"
        title: qsTr("Replace file")
        destroyOnClose: false
        parent: Overlay.overlay
        buttons: Dialog.Yes | Dialog.Cancel
        acceptFunction: function() { _inApplication._take(file) }
    }

    KVXMessageDialog {
        id: _deleteQuestion
        property string file: ""
        objectName: "inApplicationFileDeleteQuestion"
        title: qsTr("Delete file")
        destroyOnClose: false
        parent: Overlay.overlay
        buttons: Dialog.Yes | Dialog.Cancel
        acceptFunction: function() {
            if (!_controller.deleteFile(file)) {
                _deleteFailed.text = qsTr("\"%1\" could not be deleted.").arg(file.substring(file.lastIndexOf("/") + 1))
                _deleteFailed.open()
            }
            _inApplication._listVersion++
        }
    }

    KVXMessageDialog {
        id: _deleteFailed
        objectName: "inApplicationFileDeleteFailed"
        title: qsTr("Delete file")
        destroyOnClose: false
        parent: Overlay.overlay
    }
}
