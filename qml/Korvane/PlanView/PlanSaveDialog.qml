import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controllers
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// Where a plan (or its KML) is saved: a folder, starting with the missions folder of the save path,
// the plan files already there (a click takes the name) and the name to save under. "Save" is
// enabled as soon as there is a name and a folder that exists; the extension is added when the
// name has none. An existing file is replaced only once the operator has said so.
Dialog {
    id: root

    // "plan" or "kml"; the file's extension.
    property string extension: "plan"
    property string folder: ""
    // The chosen file, with its folder and extension: (path) → nothing.
    property var acceptFunction: null

    readonly property string _name: _nameField.text.trim()
    readonly property string _folder: _folderField.text.trim()
    readonly property bool _folderExists: _folder !== "" && _fileController.fileExists(_folder)
    readonly property var _filters: ["*." + extension]
    readonly property bool _canSave: _name !== "" && _folderExists

    objectName: "planSaveDialog"
    modal: true
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(ScreenTools.defaultFontPixelWidth * 70, parent ? parent.width * 0.9 : 600)
    closePolicy: Popup.CloseOnEscape

    function openIn(startFolder, startName) {
        _folderField.text = startFolder
        _nameField.text = startName === undefined ? "" : startName
        open()
        _nameField.forceActiveFocus()
    }

    function save() {
        if (!_canSave) {
            return false
        }
        var file = _fileController.fullyQualifiedFilename(_folder, _name, _filters)
        if (_fileController.fileExists(file)) {
            // Another plan is only replaced when the operator says so; Cancel keeps this dialog.
            _replaceQuestion.file = file
            _replaceQuestion.text = qsTr("\"%1\" already exists. Do you want to replace it?")
                .arg(file.substring(file.lastIndexOf("/") + 1))
            _replaceQuestion.open()
            return false
        }
        _accept(file)
        return true
    }

    function _accept(file) {
        close()
        if (acceptFunction) {
            acceptFunction(file)
        }
    }

    KVXMessageDialog {
        id: _replaceQuestion
        property string file: ""
        objectName: "planSaveReplace"
        title: qsTr("Replace file")
        destroyOnClose: false
        parent: Overlay.overlay
        buttons: Dialog.Yes | Dialog.Cancel
        acceptFunction: function() { root._accept(file) }
    }

    KVXFileDialogController {
        id: _fileController
    }

    KVXPalette {
        id: _palette
    }

    background: Rectangle {
        color: _palette.window
        border.color: _palette.groupBorder
        radius: ScreenTools.defaultFontPixelWidth / 2
    }

    header: KVXLabel {
        text: root.title
        padding: ScreenTools.defaultFontPixelWidth
        font.bold: true
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: ScreenTools.defaultDialogControlSpacing

        KVXLabel { text: qsTr("Folder") }
        KVXTextField {
            id: _folderField
            objectName: "planSaveFolder"
            Layout.fillWidth: true
        }
        KVXLabel {
            Layout.fillWidth: true
            visible: root._folder !== "" && !root._folderExists
            text: qsTr("The folder does not exist.")
            color: _palette.warningText
        }

        // Always there, so the name field and the buttons keep their place whatever the folder holds.
        KVXListView {
            id: _fileList
            objectName: "planSaveFiles"
            Layout.fillWidth: true
            Layout.preferredHeight: ScreenTools.defaultFontPixelHeight * 8
            clip: true
            model: root.opened && root._folderExists ? _fileController.getFiles(root._folder, root._filters) : []
            delegate: ItemDelegate {
                width: ListView.view.width
                contentItem: KVXLabel { text: modelData; elide: Text.ElideMiddle }
                onClicked: _nameField.text = modelData
            }

            KVXLabel {
                anchors.centerIn: parent
                visible: _fileList.count === 0
                text: qsTr("No files in this folder")
                color: _palette.text
            }
        }

        KVXLabel { text: qsTr("File name") }
        KVXTextField {
            id: _nameField
            objectName: "planSaveName"
            Layout.fillWidth: true
            onAccepted: root.save()
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: Item { }

        KVXButton {
            objectName: "planSaveAccept"
            text: qsTr("Save")
            primary: true
            enabled: root._canSave
            onClicked: root.save()
        }
        KVXButton {
            objectName: "planSaveCancel"
            text: qsTr("Cancel")
            onClicked: root.close()
        }
    }
}
