import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Palette
import Korvane.ScreenTools

// "Save Preset": a name for the pattern's current settings. The name is checked as it is typed
// (ComplexMissionItem.presetNameError); Save stores the settings under the trimmed name.
Dialog {
    id: root

    property var missionItem: null
    readonly property string validationError: missionItem ? missionItem.presetNameError(_name.text) : ""

    objectName: "presetSaveDialog"
    title: qsTr("Save Preset")
    modal: true
    parent: Overlay.overlay
    anchors.centerIn: parent
    closePolicy: Popup.CloseOnEscape
    onOpened: _name.text = ""

    function save() {
        if (validationError !== "") {
            return false
        }
        missionItem.savePreset(_name.text.trim())
        close()
        return true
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
        font.pointSize: ScreenTools.mediumFontPointSize
        font.bold: true
    }

    ColumnLayout {
        width: ScreenTools.defaultFontPixelWidth * 40
        spacing: ScreenTools.defaultFontPixelHeight / 2

        KVXLabel {
            Layout.fillWidth: true
            text: qsTr("Save the current settings as a named preset.")
            wrapMode: Text.WordWrap
        }
        KVXLabel { text: qsTr("Preset Name") }
        KVXTextField {
            id: _name
            objectName: "presetNameField"
            Layout.fillWidth: true
            placeholderText: qsTr("Enter preset name")
        }
        KVXLabel {
            objectName: "presetNameError"
            Layout.fillWidth: true
            visible: text !== ""
            text: root.validationError
            color: _palette.warningText
            wrapMode: Text.WordWrap
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        // The dialog's frame shows through below the buttons.
        background: Item { }
        KVXButton {
            objectName: "presetSaveButton"
            text: qsTr("Save")
            primary: true
            enabled: root.validationError === ""
            onClicked: root.save()
        }
        KVXButton {
            text: qsTr("Cancel")
            onClicked: root.close()
        }
    }
}
