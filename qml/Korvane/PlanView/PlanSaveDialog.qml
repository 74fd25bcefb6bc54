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
// name has none.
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
        close()
        if (acceptFunction) {
            acceptFunction(file)
        }
        return true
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

        KVXListView {
            objectName: "planSaveFiles"
            Layout.fillWidth: true
            Layout.preferredHeight: ScreenTools.defaultFontPixelHeight * 8
            visible: count > 0
            model: root.opened && root._folderExists ? _fileController.getFiles(root._folder, root._filters) : []
            delegate: ItemDelegate {
                width: ListView.view.width
                contentItem: KVXLabel { text: modelData; elide: Text.ElideMiddle }
                onClicked: _nameField.text = modelData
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
