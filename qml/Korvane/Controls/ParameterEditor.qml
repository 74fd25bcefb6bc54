import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts

import Korvane
import Korvane.Controllers
import Korvane.Palette
import Korvane.ScreenTools

// Every parameter of the vehicle, for the vehicle setup view to host: the categories with the
// current category's groups on the left, the chosen group's parameters (or the search results) on
// the right, the search and "Show modified only" (PX4) above them, and the tool menu with the
// refresh, the resets (each after a confirmation) and the parameter files.
Item {
    id: root

    readonly property var controller: _controller
    readonly property var vehicle: _controller.vehicle
    readonly property bool _searching: _controller.searchText !== "" || _controller.showModifiedOnly
    readonly property var _appSettings: Korvane.settingsManager.appSettings
    readonly property string _fileExtension: _appSettings.parameterFileExtension

    // What the file dialog's choice leads to.
    function saveToFile(fileName) {
        _controller.saveToFile(fileName)
    }

    function loadFromFile(fileName) {
        if (_controller.buildDiffFromFile(fileName)) {
            _diffDialog.open()
        }
    }

    function openParameter(fact) {
        const component = Qt.createComponent("qrc:/qml/Korvane/Controls/ParameterEditorDialog.qml")
        const dialog = component.createObject(root, {
            objectName: "parameterEditorDialog",
            fact: fact,
            title: fact.name,
            showRCToParam: root.vehicle ? root.vehicle.px4Firmware : false
        })
        dialog.open()
    }

    // The platform's way: a "#" in a folder's name would cut it short in a URL made by hand.
    function _folderUrl(path) {
        return _fileController.folderUrl(path)
    }

    // What a reset sent, and whether the parameters have been read again since.
    property string _resetSent: ""
    property bool _resetReading: false
    property bool _resetProgressSeen: false
    property string _resetReadAt: ""

    function _reset(kind, action) {
        _resetSent = kind
        _resetReading = true
        _resetProgressSeen = false
        _resetReadAt = ""
        action()
    }

    Connections {
        target: root.vehicle ? root.vehicle.parameterManager : null
        function onLoadProgressChanged(progress) {
            if (!root._resetReading) {
                return
            }
            if (progress > 0 && progress < 1) {
                root._resetProgressSeen = true
            } else if (root._resetProgressSeen) {
                root._resetReading = false
                root._resetReadAt = new Date().toLocaleTimeString(Qt.locale(), Locale.ShortFormat)
            }
        }
    }

    function _confirm(text, action) {
        _confirmDialog.text = text
        _confirmDialog.action = action
        _confirmDialog.open()
    }

    ParameterEditorController {
        id: _controller
    }

    KVXFileDialogController {
        id: _fileController
    }

    KVXPalette {
        id: _palette
    }

    Rectangle {
        anchors.fill: parent
        color: _palette.window
    }

    RowLayout {
        id: _header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: ScreenTools.defaultFontPixelWidth
        spacing: ScreenTools.defaultFontPixelWidth

        KVXLabel {
            text: qsTr("Search:")
        }

        KVXTextField {
            id: _searchField
            objectName: "searchField"
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 30
            onTextChanged: _controller.searchText = text
        }

        KVXButton {
            text: qsTr("Clear")
            onClicked: _searchField.text = ""
        }

        KVXCheckBox {
            id: _showModifiedOnly
            objectName: "showModifiedOnly"
            text: qsTr("Show modified only")
            visible: root.vehicle ? root.vehicle.px4Firmware : false
            checked: _controller.showModifiedOnly
            onClicked: _controller.showModifiedOnly = checked
        }
        // The list holds parameters whose value differs from the firmware's default, not those
        // changed in this session.
        KVXLabel {
            objectName: "showModifiedOnlyHint"
            visible: _showModifiedOnly.visible
            text: qsTr("(values that differ from their defaults)")
            font.pointSize: ScreenTools.smallFontPointSize
        }

        KVXLabel {
            objectName: "resetStatus"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            visible: root._resetSent !== ""
            text: root._resetReading
                  ? qsTr("Sent to the vehicle: %1. Reading the parameters again...").arg(root._resetSent)
                  : qsTr("Sent to the vehicle: %1. Parameters read again at %2; most resets apply once the vehicle restarts.").arg(root._resetSent).arg(root._resetReadAt)
        }
        Item {
            Layout.fillWidth: true
            visible: root._resetSent === ""
        }

        KVXButton {
            id: _toolsButton
            objectName: "toolsButton"
            text: qsTr("Tools")
            // Below the button, moved in from the window's edge.
            onClicked: _toolsMenu.popup(_toolsButton, 0, _toolsButton.height)

            Menu {
                id: _toolsMenu
                objectName: "toolsMenu"
                // As wide as its widest entry: no entry is cut.
                width: {
                    var widest = implicitWidth
                    for (var i = 0; i < count; i++) {
                        var item = itemAt(i)
                        if (item && item.visible) {
                            widest = Math.max(widest, item.implicitWidth + leftPadding + rightPadding)
                        }
                    }
                    return widest
                }

                MenuItem {
                    objectName: "refresh"
                    text: qsTr("Refresh")
                    onTriggered: _controller.refresh()
                }
                MenuItem {
                    objectName: "resetToDefaults"
                    text: qsTr("Reset all to firmware's defaults")
                    onTriggered: root._confirm(qsTr("Select Reset to reset all parameters to their defaults.\n\nNote that this will also completely reset everything, including UAVCAN nodes, all vehicle settings, setup and calibrations."), () => root._reset(qsTr("reset all to the firmware's defaults"), () => _controller.resetAllToDefaults()))
                }
                MenuItem {
                    objectName: "resetToVehicleConfiguration"
                    text: qsTr("Reset to vehicle's configuration defaults")
                    visible: root.vehicle ? !root.vehicle.apmFirmware : true
                    height: visible ? implicitHeight : 0
                    onTriggered: root._confirm(qsTr("Select Reset to reset all parameters to the vehicle's configuration defaults."), () => root._reset(qsTr("reset to the vehicle's configuration defaults"), () => _controller.resetAllToVehicleConfiguration()))
                }
                MenuSeparator { }
                MenuItem {
                    objectName: "loadFromFile"
                    text: qsTr("Load from file...")
                    onTriggered: {
                        _fileDialog.saving = false
                        _fileDialog.open()
                    }
                }
                MenuItem {
                    objectName: "saveToFile"
                    text: qsTr("Save to file...")
                    onTriggered: {
                        _fileDialog.saving = true
                        _fileDialog.open()
                    }
                }
            }
        }
    }

    // The categories, the current one opened to its groups.
    Flickable {
        id: _categoryList
        objectName: "categoryList"
        anchors.left: parent.left
        anchors.top: _header.bottom
        anchors.bottom: parent.bottom
        anchors.margins: ScreenTools.defaultFontPixelWidth
        width: ScreenTools.defaultFontPixelWidth * 24
        visible: !root._searching
        clip: true
        contentHeight: _categoryColumn.height
        flickableDirection: Flickable.VerticalFlick

        ColumnLayout {
            id: _categoryColumn
            width: parent.width
            spacing: ScreenTools.defaultFontPixelHeight / 4

            Repeater {
                model: _controller.categories

                delegate: ColumnLayout {
                    id: _categoryItem

                    required property var object
                    readonly property bool current: _controller.currentCategory === object

                    Layout.fillWidth: true
                    spacing: ScreenTools.defaultFontPixelHeight / 4

                    KVXButton {
                        objectName: "category"
                        Layout.fillWidth: true
                        text: _categoryItem.object.name
                        font.bold: true
                        showHighlight: _categoryItem.current
                        onClicked: _controller.currentCategory = _categoryItem.object
                    }

                    Repeater {
                        model: _categoryItem.current ? _categoryItem.object.groups : null

                        delegate: KVXButton {
                            required property var object

                            objectName: "group"
                            Layout.fillWidth: true
                            Layout.leftMargin: ScreenTools.defaultFontPixelWidth * 2
                            text: object.name
                            showHighlight: _controller.currentGroup === object
                            onClicked: _controller.currentGroup = object
                        }
                    }
                }
            }
        }
    }

    ListView {
        id: _parameterList
        objectName: "parameterList"
        anchors.left: root._searching ? parent.left : _categoryList.right
        anchors.right: parent.right
        anchors.top: _header.bottom
        anchors.bottom: parent.bottom
        anchors.margins: ScreenTools.defaultFontPixelWidth
        clip: true
        model: _controller.parameters
        spacing: ScreenTools.defaultFontPixelHeight / 4

        readonly property real _nameWidth: ScreenTools.defaultFontPixelWidth * 22
        readonly property real _valueWidth: ScreenTools.defaultFontPixelWidth * 18

        delegate: Rectangle {
            id: _row

            required property var object
            required property int index

            objectName: "parameter"
            width: _parameterList.width
            height: _rowLayout.implicitHeight + ScreenTools.defaultFontPixelHeight / 2
            color: index % 2 ? _palette.window : _palette.windowShade

            RowLayout {
                id: _rowLayout
                anchors.fill: parent
                anchors.leftMargin: ScreenTools.defaultFontPixelWidth / 2
                spacing: ScreenTools.defaultFontPixelWidth

                KVXLabel {
                    Layout.preferredWidth: _parameterList._nameWidth
                    text: _row.object.name
                    font.family: ScreenTools.fixedFontFamily
                    elide: Text.ElideRight
                }
                KVXLabel {
                    Layout.preferredWidth: _parameterList._valueWidth
                    text: _row.object.enumOrValueString + (_row.object.units ? " " + _row.object.units : "")
                    color: _row.object.defaultValueAvailable && !_row.object.valueEqualsDefault ? _palette.warningText : _palette.text
                    elide: Text.ElideRight
                }
                KVXLabel {
                    Layout.fillWidth: true
                    text: _row.object.shortDescription
                    elide: Text.ElideRight
                }
            }

            MouseArea {
                anchors.fill: parent
                onClicked: root.openParameter(_row.object)
            }
        }
    }

    KVXFileDialog {
        id: _fileDialog

        property bool saving: false

        objectName: "parameterFileDialog"
        title: saving ? qsTr("Save Parameters") : qsTr("Load Parameters")
        fileMode: saving ? FileDialog.SaveFile : FileDialog.OpenFile
        currentFolder: root._folderUrl(root._appSettings.parameterSavePath)
        defaultSuffix: root._fileExtension
        nameFilters: [qsTr("Parameter Files (*.%1)").arg(root._fileExtension), qsTr("All Files (*)")]
        onAccepted: {
            const fileName = _fileController.urlToLocalFile(selectedFile)
            if (saving) {
                root.saveToFile(fileName)
            } else {
                root.loadFromFile(fileName)
            }
        }
    }

    ParameterDiffDialog {
        id: _diffDialog
        objectName: "diffDialog"
        controller: _controller
    }

    Dialog {
        id: _confirmDialog

        property alias text: _confirmText.text
        property var action

        objectName: "confirmDialog"
        modal: true
        anchors.centerIn: Overlay.overlay
        width: Math.min(ScreenTools.defaultFontPixelWidth * 60, root.width * 0.9)
        title: qsTr("Reset Parameters")
        closePolicy: Popup.CloseOnEscape
        onReset: {
            action()
            close()
        }

        // In the window's own colours: the style's default frame is white, and the palette's text on it
        // was unreadable.
        background: Rectangle {
            color: _confirmPalette.window
            border.color: _confirmPalette.groupBorder
            radius: ScreenTools.defaultFontPixelWidth / 2
        }

        header: KVXLabel {
            text: _confirmDialog.title
            padding: ScreenTools.defaultFontPixelWidth
            font.pointSize: ScreenTools.mediumFontPointSize
            font.bold: true
        }

        KVXPalette {
            id: _confirmPalette
        }

        KVXLabel {
            id: _confirmText
            objectName: "confirmText"
            width: _confirmDialog.availableWidth
            wrapMode: Text.WordWrap
        }

        footer: Rectangle {
            implicitHeight: _confirmButtons.implicitHeight + ScreenTools.defaultFontPixelWidth * 2
            // The dialog's frame shows through below the buttons.
            color: "transparent"

            Row {
                id: _confirmButtons
                anchors.right: parent.right
                anchors.rightMargin: ScreenTools.defaultFontPixelWidth
                anchors.verticalCenter: parent.verticalCenter
                spacing: ScreenTools.defaultFontPixelWidth

                KVXButton {
                    objectName: "confirmReset"
                    text: qsTr("Reset")
                    primary: true
                    onClicked: _confirmDialog.reset()
                }
                KVXButton {
                    objectName: "confirmCancel"
                    text: qsTr("Cancel")
                    onClicked: _confirmDialog.reject()
                }
            }
        }
    }
}
