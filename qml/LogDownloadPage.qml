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

                    // The rows come and go with each refresh, so they sit in positioners and not in a
                    // layout: a layout keeps deleted rows in its arrangement until its next polish, and a
                    // resize reaching it first would arrange the freed rows. Each column is as wide as the
                    // widest cell it has held.
                    Column {
                        id: _table
                        objectName: "logTable"
                        spacing: ScreenTools.defaultFontPixelHeight * 0.25

                        readonly property real _gap: ScreenTools.defaultFontPixelWidth * 2
                        property real idWidth: 0
                        property real dateWidth: 0
                        property real sizeWidth: 0
                        property real statusWidth: 0

                        Row {
                            objectName: "logTableHeader"
                            spacing: _table._gap

                            // No select-all: the box only heads the column, and shows it cannot be ticked.
                            KVXCheckBox {
                                id: _headerSelect
                                objectName: "logSelectHeader"
                                anchors.verticalCenter: parent.verticalCenter
                                enabled: false
                                opacity: 0.35
                            }
                            KVXLabel {
                                objectName: "logHeaderId"
                                anchors.verticalCenter: parent.verticalCenter
                                width: _table.idWidth
                                text: qsTr("Id")
                                font.bold: true
                                onImplicitWidthChanged: _table.idWidth = Math.max(_table.idWidth, implicitWidth)
                            }
                            KVXLabel {
                                objectName: "logHeaderDate"
                                anchors.verticalCenter: parent.verticalCenter
                                width: _table.dateWidth
                                text: qsTr("Date")
                                font.bold: true
                                onImplicitWidthChanged: _table.dateWidth = Math.max(_table.dateWidth, implicitWidth)
                            }
                            KVXLabel {
                                objectName: "logHeaderSize"
                                anchors.verticalCenter: parent.verticalCenter
                                width: _table.sizeWidth
                                text: qsTr("Size")
                                font.bold: true
                                onImplicitWidthChanged: _table.sizeWidth = Math.max(_table.sizeWidth, implicitWidth)
                            }
                            KVXLabel {
                                objectName: "logHeaderStatus"
                                anchors.verticalCenter: parent.verticalCenter
                                width: _table.statusWidth
                                text: qsTr("Status")
                                font.bold: true
                                onImplicitWidthChanged: _table.statusWidth = Math.max(_table.statusWidth, implicitWidth)
                            }
                        }

                        Repeater {
                            model: root.controller ? root.controller.model : []

                            Row {
                                objectName: "logRow" + index
                                spacing: _table._gap

                                KVXCheckBox {
                                    objectName: "logSelect" + index
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: _headerSelect.width
                                    checked: object.selected
                                    onClicked: object.selected = checked
                                }
                                KVXLabel {
                                    objectName: "logId" + index
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: _table.idWidth
                                    text: object.id
                                    onImplicitWidthChanged: _table.idWidth = Math.max(_table.idWidth, implicitWidth)
                                }
                                KVXLabel {
                                    objectName: "logDate" + index
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: _table.dateWidth
                                    text: {
                                        if (!object.received) {
                                            return ""
                                        }
                                        if (object.time.getUTCFullYear() < 2010) {
                                            return qsTr("Date Unknown")
                                        }
                                        return object.time.toLocaleString(Qt.locale())
                                    }
                                    onImplicitWidthChanged: _table.dateWidth = Math.max(_table.dateWidth, implicitWidth)
                                }
                                KVXLabel {
                                    objectName: "logSize" + index
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: _table.sizeWidth
                                    text: object.sizeStr
                                    onImplicitWidthChanged: _table.sizeWidth = Math.max(_table.sizeWidth, implicitWidth)
                                }
                                KVXLabel {
                                    objectName: "logStatus" + index
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: _table.statusWidth
                                    text: object.status
                                    onImplicitWidthChanged: _table.statusWidth = Math.max(_table.statusWidth, implicitWidth)
                                }
                            }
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
