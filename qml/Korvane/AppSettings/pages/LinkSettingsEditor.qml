import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The editor of one link configuration: its name, the two switches, the type (for a new link only)
// and the type's own page, loaded by the configuration's settingsURL. It edits a copy (or a new
// configuration) that the link manager hands out, and hands it back on Save or Cancel.
Dialog {
    id: root

    property var linkManager: null
    property string telemetrySavePath: ""
    property string telemetryFileExtension: "tlog"

    // The saved configuration being edited, null while a new one is made.
    property var originalConfig: null
    // The copy or the new configuration the fields edit.
    property var editConfig: null

    readonly property bool creating: originalConfig === null
    // A type page without a rule of its own is always valid.
    readonly property bool _typePageValid: !_typePage.item || _typePage.item.valid === undefined
                                           || _typePage.item.valid
    readonly property bool canSave: editConfig !== null && _nameField.text.trim() !== "" && _typePageValid

    function editConfiguration(config) {
        originalConfig = config
        _show(linkManager.startConfigurationEditing(config))
    }

    function addConfiguration() {
        originalConfig = null
        var type = linkManager.serialPorts.length > 0 ? 0 : 1 // Serial, else UDP
        _show(linkManager.createConfiguration(type, ""))
    }

    function save() {
        if (!canSave) {
            return
        }
        if (_typePage.item) {
            _typePage.item.saveSettings()
        }
        editConfig.name = _nameField.text.trim()
        editConfig.autoConnect = _autoConnect.checked
        editConfig.highLatency = _highLatency.checked
        if (creating) {
            editConfig.dynamic = false
            linkManager.endCreateConfiguration(editConfig)
        } else {
            linkManager.endConfigurationEditing(originalConfig, editConfig)
        }
        _finish()
    }

    function cancel() {
        if (editConfig) {
            linkManager.cancelConfigurationEditing(editConfig)
        }
        _finish()
    }

    function _show(config) {
        editConfig = config
        _nameField.text = config.name
        _autoConnect.checked = config.autoConnect
        _highLatency.checked = config.highLatency
        _typeCombo.currentIndex = config.linkType
        _loadTypePage()
        open()
    }

    // A new configuration of another type keeps the name typed so far.
    function _changeType(type) {
        if (!editConfig || type === editConfig.linkType) {
            return
        }
        var previous = editConfig
        _typePage.source = ""
        editConfig = linkManager.createConfiguration(type, _nameField.text)
        linkManager.cancelConfigurationEditing(previous)
        _typeCombo.currentIndex = type
        _loadTypePage()
    }

    function _loadTypePage() {
        var properties = { subEditConfig: editConfig }
        if (editConfig.linkType === 0) {
            properties.linkManager = linkManager
        } else if (editConfig.linkType === 4) {
            properties.linkManager = linkManager
            properties.telemetrySavePath = telemetrySavePath
            properties.telemetryFileExtension = telemetryFileExtension
        }
        _typePage.setSource("qrc:/qml/" + editConfig.settingsURL, properties)
    }

    function _finish() {
        _typePage.source = ""
        editConfig = null
        originalConfig = null
        close()
    }

    title: creating ? qsTr("Add New Link") : qsTr("Edit Link")
    // Modal except while one of its drop-down lists is open, so that the wheel reaches the list
    // (DropDownLists); the shade stays as it is.
    modal: DropDownLists.openCount === 0
    dim: true
    Overlay.modeless: Rectangle { color: Qt.rgba(root.palette.shadow.r, root.palette.shadow.g, root.palette.shadow.b, 0.5) }
    anchors.centerIn: Overlay.overlay
    closePolicy: Popup.CloseOnEscape
    width: Math.min(ScreenTools.defaultFontPixelWidth * 70, parent ? parent.width * 0.9 : 600)
    height: Math.min(implicitHeight, parent ? parent.height * 0.9 : implicitHeight)
    onRejected: cancel()

    // The type pages are made of plain controls: they take the colours of the theme from here.
    palette.window: _palette.window
    palette.windowText: _palette.text
    palette.base: _palette.textField
    palette.text: _palette.textFieldText
    palette.button: _palette.button
    palette.buttonText: _palette.buttonText
    palette.highlight: _palette.buttonHighlight
    palette.highlightedText: _palette.buttonHighlightText
    palette.disabled.buttonText: _palette.windowShadeLight
    palette.disabled.windowText: _palette.windowShadeLight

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

    contentItem: Flickable {
        implicitHeight: _fields.implicitHeight
        contentHeight: _fields.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: _fields
            width: parent.width
            spacing: ScreenTools.defaultFontPixelHeight / 2

            GridLayout {
                Layout.fillWidth: true
                columns: 2
                columnSpacing: ScreenTools.defaultFontPixelWidth

                KVXLabel { text: qsTr("Name") }
                KVXTextField {
                    id: _nameField
                    objectName: "linkNameField"
                    Layout.fillWidth: true
                    placeholderText: qsTr("Enter name")
                }

                KVXLabel { text: qsTr("Type") }
                KVXComboBox {
                    id: _typeCombo
                    objectName: "linkTypeCombo"
                    Layout.fillWidth: true
                    enabled: root.creating
                    model: root.linkManager ? root.linkManager.linkTypeStrings : []
                    onActivated: function(index) { root._changeType(index) }
                }
            }

            KVXLabel {
                Layout.fillWidth: true
                visible: _nameField.text.trim() === ""
                wrapMode: Text.WordWrap
                color: _palette.warningText
                text: qsTr("A link needs a name.")
            }

            KVXCheckBox {
                id: _autoConnect
                objectName: "autoConnectCheckBox"
                text: qsTr("Automatically Connect on Start")
            }

            KVXCheckBox {
                id: _highLatency
                objectName: "highLatencyCheckBox"
                text: qsTr("High Latency")
            }

            Loader {
                id: _typePage
                objectName: "linkTypePage"
                Layout.fillWidth: true
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        // The dialog's frame shows through below the buttons.
        background: Item { }

        KVXButton {
            objectName: "linkSaveButton"
            text: qsTr("Save")
            primary: true
            enabled: root.canSave
            onClicked: root.save()
        }
        KVXButton {
            objectName: "linkCancelButton"
            text: qsTr("Cancel")
            onClicked: root.cancel()
        }
    }
}
