import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The log download page: the vehicle's onboard logs in a table, and the buttons that refresh the
// list, download the ticked logs into a folder, erase every log and cancel. The process-wide
// controller serves it, so a list or a download survives a change of page.
AnalyzePage {
    id: root

    pageName: qsTr("Log Download")
    pageDescription: qsTr("Log Download allows you to download binary log files from your vehicle. Click Refresh to get list of available logs.")
    allowPopout: false

    // The controller the boot hands QML; a test may set its own.
    property var controller: typeof logDownloadController !== "undefined" ? logDownloadController : null

    readonly property bool _busy: !!controller && (controller.requestingList || controller.downloadingLogs)

    function _message(title, text, buttons, accept) {
        if (typeof mainWindow !== "undefined" && mainWindow.showMessageDialog) {
            mainWindow.showMessageDialog(title, text, buttons, accept)
        }
    }

    function _anySelected() {
        var model = controller.model
        for (var i = 0; i < model.count; i++) {
            if (model.get(i).selected) {
                return true
            }
        }
        return false
    }

    function refreshClicked() {
        var vehicle = Korvane.multiVehicleManager.activeVehicle
        if (!vehicle || vehicle.isOfflineEditingVehicle) {
            _message(qsTr("Log Refresh"), qsTr("You must be connected to a vehicle in order to download logs."))
            return
        }
        controller.refresh()
    }

    function downloadClicked() {
        if (!_anySelected()) {
            _message(qsTr("Log Download"), qsTr("You must select at least one log file to download."))
            return
        }
        if (ScreenTools.isMobile) {
            controller.download()
            return
        }
        _folderDialog.currentFolder = root.controller.folderUrl(Korvane.settingsManager.appSettings.logSavePath)
        _folderDialog.open()
        // The folder shown is the one "Open" confirms, with nothing to pick inside it first.
        _folderDialog.selectedFolder = _folderDialog.currentFolder
    }

    function eraseAllClicked() {
        _message(qsTr("Delete All Log Files"),
                 qsTr("All log files will be erased permanently. Is this really what you want?"),
                 Dialog.Yes | Dialog.No, function() { root.controller.eraseAll() })
    }

    FolderDialog {
        id: _folderDialog
        objectName: "saveFolderDialog"
        title: qsTr("Select save directory")
        onAccepted: {
            root.controller.downloadToFolder(selectedFolder)
        }
    }

    pageComponent: Component {
        RowLayout {
            spacing: ScreenTools.defaultFontPixelWidth

            KVXPalette {
                id: _palette
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                color: _palette.windowShade

                // An empty list says why: still asking, no logs on the vehicle, or no answer.
                KVXLabel {
                    objectName: "logListStatus"
                    anchors.centerIn: parent
                    width: parent.width - ScreenTools.defaultFontPixelWidth * 4
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    visible: text !== "" && !!root.controller && root.controller.model.count === 0
                    text: !root.controller ? ""
                          : root.controller.requestingList ? qsTr("Asking the vehicle for its logs...")
                          : root.controller.listStatus
                }

                Flickable {
                    anchors.fill: parent
                    anchors.margins: ScreenTools.defaultFontPixelWidth
                    contentWidth: _table.width
                    contentHeight: _table.height
                    clip: true
                    ScrollBar.vertical: ScrollBar { }

                    GridLayout {
                        id: _table
                        objectName: "logTable"
                        columns: 5
                        rowSpacing: ScreenTools.defaultFontPixelHeight * 0.25
                        columnSpacing: ScreenTools.defaultFontPixelWidth * 2
                        flow: GridLayout.TopToBottom
                        rows: (root.controller ? root.controller.model.count : 0) + 1

                        KVXCheckBox { enabled: false }
                        Repeater {
                            model: root.controller ? root.controller.model : []
                            KVXCheckBox {
                                objectName: "logSelect" + index
                                checked: object.selected
                                onClicked: object.selected = checked
                            }
                        }

                        KVXLabel { text: qsTr("Id"); font.bold: true }
                        Repeater {
                            model: root.controller ? root.controller.model : []
                            KVXLabel { text: object.id }
                        }

                        KVXLabel { text: qsTr("Date"); font.bold: true }
                        Repeater {
                            model: root.controller ? root.controller.model : []
                            KVXLabel {
                                objectName: "logDate" + index
                                text: {
                                    if (!object.received) {
                                        return ""
                                    }
                                    if (object.time.getUTCFullYear() < 2010) {
                                        return qsTr("Date Unknown")
                                    }
                                    return object.time.toLocaleString(Qt.locale())
                                }
                            }
                        }

                        KVXLabel { text: qsTr("Size"); font.bold: true }
                        Repeater {
                            model: root.controller ? root.controller.model : []
                            KVXLabel { text: object.sizeStr }
                        }

                        KVXLabel { text: qsTr("Status"); font.bold: true }
                        Repeater {
                            model: root.controller ? root.controller.model : []
                            KVXLabel { objectName: "logStatus" + index; text: object.status }
                        }
                    }
                }
            }

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: false
                // As wide as the widest text, and no narrower than 12 characters.
                Layout.preferredWidth: Math.max(ScreenTools.defaultFontPixelWidth * 12, _refreshButton.implicitWidth,
                                                _downloadButton.implicitWidth, _eraseAllButton.implicitWidth,
                                                _cancelButton.implicitWidth)
                spacing: ScreenTools.defaultFontPixelHeight / 2

                KVXButton {
                    id: _refreshButton
                    objectName: "refreshButton"
                    Layout.fillWidth: true
                    text: qsTr("Refresh")
                    enabled: !!root.controller && !root._busy
                    onClicked: root.refreshClicked()
                }
                KVXButton {
                    id: _downloadButton
                    objectName: "downloadButton"
                    Layout.fillWidth: true
                    text: qsTr("Download")
                    enabled: !!root.controller && !root._busy
                    onClicked: root.downloadClicked()
                }
                KVXButton {
                    id: _eraseAllButton
                    objectName: "eraseAllButton"
                    Layout.fillWidth: true
                    text: qsTr("Erase All")
                    enabled: !!root.controller && !root._busy && root.controller.model.count > 0
                    onClicked: root.eraseAllClicked()
                }
                KVXButton {
                    id: _cancelButton
                    objectName: "cancelButton"
                    Layout.fillWidth: true
                    text: qsTr("Cancel")
                    enabled: root._busy
                    onClicked: root.controller.cancel()
                }
            }
        }
    }
}
