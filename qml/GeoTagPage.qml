import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts

import Korvane.Controllers
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The geotag analysis page: pick the flight log and the photograph folder (and optionally where
// the tagged copies go), then start or cancel a run and follow its progress. The analysis view
// hands the page its controller; on its own the page makes one.
AnalyzePage {
    id: root

    pageName: qsTr("GeoTag Images")
    pageDescription: qsTr("Used to tag a set of images from a survey mission with gps coordinates. You must provide the binary log from the flight as well as the directory which contains the images to tag.")

    property var geoController: GeoTagController { }

    readonly property real _margin: ScreenTools.defaultFontPixelWidth * 2

    KVXPalette {
        id: _palette
    }

    pageComponent: Component {
        ColumnLayout {
            id: _content
            anchors.fill: parent

            // One width for the buttons, wide enough for the longest text and at least 20 characters.
            readonly property real _buttonWidth: Math.max(ScreenTools.defaultFontPixelWidth * 20,
                                                          logFileButton.implicitWidth,
                                                          imageDirectoryButton.implicitWidth,
                                                          saveDirectoryButton.implicitWidth, tagButton.implicitWidth)

            spacing: ScreenTools.defaultFontPixelHeight

            GridLayout {
                Layout.fillWidth: true
                columns: 2
                columnSpacing: root._margin
                rowSpacing: ScreenTools.defaultFontPixelHeight * 0.75

                BusyIndicator {
                    objectName: "busyIndicator"
                    Layout.preferredWidth: _content._buttonWidth
                    Layout.preferredHeight: ScreenTools.defaultFontPixelHeight * 2.5
                    running: root.geoController.progress > 0 && root.geoController.progress < 100
                             && root.geoController.errorMessage === ""
                }
                ProgressBar {
                    objectName: "progressBar"
                    Layout.fillWidth: true
                    from: 0
                    to: 100
                    value: root.geoController.progress
                    opacity: root.geoController.progress > 0 ? 1 : 0.25
                }

                KVXLabel {
                    objectName: "errorText"
                    Layout.columnSpan: 2
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: root.geoController.errorMessage
                    color: "red"
                    font.bold: true
                    font.pointSize: ScreenTools.mediumFontPointSize
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                }

                KVXLabel {
                    objectName: "summaryText"
                    Layout.columnSpan: 2
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: root.geoController.summary
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                }

                KVXButton {
                    id: logFileButton
                    objectName: "logFileButton"
                    Layout.preferredWidth: _content._buttonWidth
                    text: qsTr("Select log file")
                    onClicked: logFileDialog.open()
                }
                KVXLabel {
                    objectName: "logFileLabel"
                    Layout.fillWidth: true
                    text: root.geoController.logFile
                    elide: Text.ElideLeft
                }

                KVXButton {
                    id: imageDirectoryButton
                    objectName: "imageDirectoryButton"
                    Layout.preferredWidth: _content._buttonWidth
                    text: qsTr("Select image directory")
                    onClicked: root._openFolderDialog(imageDirectoryDialog, root.geoController.imageDirectory)
                }
                KVXLabel {
                    objectName: "imageDirectoryLabel"
                    Layout.fillWidth: true
                    text: root.geoController.imageDirectory
                    elide: Text.ElideLeft
                }

                KVXButton {
                    id: saveDirectoryButton
                    objectName: "saveDirectoryButton"
                    Layout.preferredWidth: _content._buttonWidth
                    text: qsTr("(Optionally) Select save directory")
                    onClicked: root._openFolderDialog(saveDirectoryDialog, root.geoController.saveDirectory !== ""
                                                      ? root.geoController.saveDirectory
                                                      : root.geoController.imageDirectory)
                }
                KVXLabel {
                    objectName: "saveDirectoryLabel"
                    Layout.fillWidth: true
                    elide: Text.ElideLeft
                    text: root.geoController.saveDirectory !== "" ? root.geoController.saveDirectory
                          : (root.geoController.imageDirectory !== "" ? root.geoController.imageDirectory + "/TAGGED"
                                                                 : qsTr("/TAGGED folder in your image folder"))
                }

                KVXButton {
                    id: tagButton
                    objectName: "tagButton"
                    Layout.columnSpan: 2
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: _content._buttonWidth
                    primary: true
                    text: root.geoController.inProgress ? qsTr("Cancel Tagging") : qsTr("Start Tagging")
                    enabled: (root.geoController.imageDirectory !== "" && root.geoController.logFile !== "")
                             || root.geoController.inProgress
                    onClicked: {
                        if (root.geoController.inProgress) {
                            root.geoController.cancelTagging()
                        } else {
                            root.geoController.startTagging()
                        }
                    }
                }
            }

            Item {
                Layout.fillHeight: true
            }
        }
    }

    // The dialog's URL as the platform names the file: a Windows drive has no leading slash and a
    // network share keeps its host.
    function _localPath(url) {
        return _fileController.urlToLocalFile(url)
    }

    KVXFileDialogController {
        id: _fileController
    }

    // Opens at the folder chosen before, if any. The folder shown is the one "Open" confirms: Qt's
    // own dialog otherwise keeps "Open" greyed out until a folder inside it is picked.
    function _openFolderDialog(dialog, folder) {
        if (folder !== "") {
            dialog.currentFolder = _fileController.folderUrl(folder)
        }
        dialog.open()
        if (dialog.currentFolder.toString() !== "") {
            dialog.selectedFolder = dialog.currentFolder
        }
    }

    FileDialog {
        id: logFileDialog
        objectName: "logFileDialog"
        title: qsTr("Select log file")
        nameFilters: [ qsTr("ULog file (*.ulg)"), qsTr("PX4 log file (*.px4log)"), qsTr("All Files (*)") ]
        defaultSuffix: "ulg"
        onAccepted: geoController.logFile = root._localPath(selectedFile)
    }

    FolderDialog {
        id: imageDirectoryDialog
        objectName: "imageDirectoryDialog"
        title: qsTr("Select image directory")
        onAccepted: geoController.imageDirectory = root._localPath(selectedFolder)
    }

    FolderDialog {
        id: saveDirectoryDialog
        objectName: "saveDirectoryDialog"
        title: qsTr("Select save directory")
        onAccepted: geoController.saveDirectory = root._localPath(selectedFolder)
    }
}
