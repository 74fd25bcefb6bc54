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
Rectangle {
    id: root

    readonly property string pageName: qsTr("GeoTag Images")
    readonly property string pageDescription: qsTr("Used to tag a set of images from a survey mission with gps coordinates. You must provide the binary log from the flight as well as the directory which contains the images to tag.")

    property var geoController: GeoTagController { }

    // One width for the buttons, wide enough for the longest text and at least 20 characters.
    readonly property real _buttonWidth: Math.max(ScreenTools.defaultFontPixelWidth * 20, logFileButton.implicitWidth,
                                                  imageDirectoryButton.implicitWidth, saveDirectoryButton.implicitWidth,
                                                  tagButton.implicitWidth)
    readonly property real _margin: ScreenTools.defaultFontPixelWidth * 2

    color: _palette.window

    KVXPalette {
        id: _palette
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: root._margin
        spacing: ScreenTools.defaultFontPixelHeight

        KVXLabel {
            objectName: "pageDescription"
            Layout.fillWidth: true
            text: root.pageDescription
            wrapMode: Text.WordWrap
        }

        GridLayout {
            Layout.fillWidth: true
            columns: 2
            columnSpacing: root._margin
            rowSpacing: ScreenTools.defaultFontPixelHeight * 0.75

            BusyIndicator {
                objectName: "busyIndicator"
                Layout.preferredWidth: root._buttonWidth
                Layout.preferredHeight: ScreenTools.defaultFontPixelHeight * 2.5
                running: geoController.progress > 0 && geoController.progress < 100
                         && geoController.errorMessage === ""
            }
            ProgressBar {
                objectName: "progressBar"
                Layout.fillWidth: true
                from: 0
                to: 100
                value: geoController.progress
                opacity: geoController.progress > 0 ? 1 : 0.25
            }

            KVXLabel {
                objectName: "errorText"
                Layout.columnSpan: 2
                Layout.fillWidth: true
                visible: text !== ""
                text: geoController.errorMessage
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
                text: geoController.summary
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }

            KVXButton {
                id: logFileButton
                objectName: "logFileButton"
                Layout.preferredWidth: root._buttonWidth
                text: qsTr("Select log file")
                onClicked: logFileDialog.open()
            }
            KVXLabel {
                objectName: "logFileLabel"
                Layout.fillWidth: true
                text: geoController.logFile
                elide: Text.ElideLeft
            }

            KVXButton {
                id: imageDirectoryButton
                objectName: "imageDirectoryButton"
                Layout.preferredWidth: root._buttonWidth
                text: qsTr("Select image directory")
                onClicked: imageDirectoryDialog.open()
            }
            KVXLabel {
                objectName: "imageDirectoryLabel"
                Layout.fillWidth: true
                text: geoController.imageDirectory
                elide: Text.ElideLeft
            }

            KVXButton {
                id: saveDirectoryButton
                objectName: "saveDirectoryButton"
                Layout.preferredWidth: root._buttonWidth
                text: qsTr("(Optionally) Select save directory")
                onClicked: saveDirectoryDialog.open()
            }
            KVXLabel {
                objectName: "saveDirectoryLabel"
                Layout.fillWidth: true
                elide: Text.ElideLeft
                text: geoController.saveDirectory !== "" ? geoController.saveDirectory
                      : (geoController.imageDirectory !== "" ? geoController.imageDirectory + "/TAGGED"
                                                             : qsTr("/TAGGED folder in your image folder"))
            }

            KVXButton {
                id: tagButton
                objectName: "tagButton"
                Layout.columnSpan: 2
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: root._buttonWidth
                primary: true
                text: geoController.inProgress ? qsTr("Cancel Tagging") : qsTr("Start Tagging")
                enabled: (geoController.imageDirectory !== "" && geoController.logFile !== "")
                         || geoController.inProgress
                onClicked: {
                    if (geoController.inProgress) {
                        geoController.cancelTagging()
                    } else {
                        geoController.startTagging()
                    }
                }
            }
        }

        Item {
            Layout.fillHeight: true
        }
    }

    function _localPath(url) {
        return decodeURIComponent(url.toString().replace(/^file:\/\//, ""))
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
