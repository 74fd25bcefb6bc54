import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts

import Korvane
import Korvane.AppSettings
import Korvane.Controllers
import Korvane.Controls
import Korvane.FactControls
import Korvane.ScreenTools

SettingsPage {
    id: root

    readonly property var _appSettings: Korvane.settingsManager.appSettings
    readonly property var _unitsSettings: Korvane.settingsManager.unitsSettings

    SettingsGroupLayout {
        Layout.fillWidth: true
        heading: qsTr("General")

        RowLayout {
            id: _language
            Layout.fillWidth: true
            spacing: ScreenTools.defaultFontPixelWidth * 2
            visible: _fact.visible

            readonly property var _fact: _appSettings.qLocaleLanguage
            // 0, the operating system's language, is no choice of the setting; it is offered first.
            readonly property var _values: [0].concat(_fact.enumValues)

            KVXLabel {
                Layout.fillWidth: true
                text: qsTr("Language")
            }

            KVXComboBox {
                sizeToContents: true
                model: [qsTr("System")].concat(_language._fact.enumStrings)
                currentIndex: Math.max(0, _language._values.indexOf(_language._fact.rawValue))
                onActivated: function(index) { _language._fact.rawValue = _language._values[index] }
            }
        }

        LabelledFactComboBox {
            Layout.fillWidth: true
            label: qsTr("Stream GCS Position")
            fact: _appSettings.followTarget
            indexModel: false
            visible: fact.visible
        }

        FactCheckBoxSlider {
            Layout.fillWidth: true
            text: qsTr("Mute all audio output")
            fact: _appSettings.audioMuted
            visible: fact.visible
        }

        FactCheckBoxSlider {
            Layout.fillWidth: true
            text: qsTr("Save application data to SD Card")
            fact: _appSettings.androidSaveToSDCard
            visible: fact.visible
        }

        KVXCheckBoxSlider {
            Layout.fillWidth: true
            text: qsTr("Clear all settings on next start")
            // Off whenever the page opens.
            checked: false
            onClicked: {
                if (checked) {
                    Korvane.deleteAllSettingsNextBoot()
                } else {
                    Korvane.clearDeleteAllSettingsNextBoot()
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: ScreenTools.defaultFontPixelWidth * 2
            visible: !ScreenTools.isMobile && _appSettings.savePath.visible

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0

                KVXLabel {
                    text: qsTr("Application Load/Save Path")
                }

                // The whole path, on as many lines as it needs: a folder cut in the middle is not one
                // the operator can find again.
                KVXLabel {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    font.pointSize: ScreenTools.smallFontPointSize
                    text: _appSettings.savePath.rawValue === "" ? qsTr("<default location>")
                                                                : _appSettings.savePath.value
                }
            }

            KVXButton {
                text: qsTr("Browse")
                onClicked: _folderDialog.open()
            }
        }
    }

    SettingsGroupLayout {
        Layout.fillWidth: true
        heading: qsTr("Units")
        visible: _unitsSettings.visible

        Repeater {
            model: [ _unitsSettings.horizontalDistanceUnits, _unitsSettings.verticalDistanceUnits,
                     _unitsSettings.areaUnits, _unitsSettings.speedUnits, _unitsSettings.temperatureUnits ]

            LabelledFactComboBox {
                Layout.fillWidth: true
                label: modelData.shortDescription
                fact: modelData
                indexModel: false
                visible: fact.visible
            }
        }
    }

    KVXFileDialogController {
        id: _fileController
    }

    FolderDialog {
        id: _folderDialog
        objectName: "savePathDialog"
        title: qsTr("Choose the location to save/load files")
        // URL and path the platform's way: a Windows drive, a network share or a "#" in a folder's
        // name would be lost by pasting "file://" on.
        currentFolder: _fileController.folderUrl(_appSettings.savePath.rawValue === ""
                                                 ? "" : _appSettings.savePath.value)
        onAccepted: _appSettings.savePath.value = _fileController.urlToLocalFile(selectedFolder)
    }
}
