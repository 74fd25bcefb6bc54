import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane.Controllers
import Korvane.Controls
import Korvane.FactControls
import Korvane.Palette
import Korvane.ScreenTools

// Which firmware to flash on the board that has just reported in: PX4 or ArduPilot (with the
// ArduPilot builds the manifest offers for the board), and under the advanced settings the build
// type or a file of the operator's own. Accepting starts the flash; rejecting cancels the upgrade.
Dialog {
    id: root

    property var controller: null
    property var firmwareSettings: null

    signal flashCustomFile()

    readonly property int _px4Autopilot: 12
    readonly property int _apmAutopilot: 3
    readonly property bool _singleFirmware: controller ? controller.singleFirmwareMode : false
    readonly property bool _px4: px4Button.checked || _singleFirmware
    readonly property bool _custom: controller ? controller.selectedFirmwareBuildType === FirmwareUpgradeController.CustomFirmware : false
    readonly property string _apmUrl: controller && apmCombo.currentIndex >= 0 ? (controller.apmFirmwareUrls[apmCombo.currentIndex] || "") : ""
    readonly property bool _canFlash: _px4 || _custom || _apmUrl !== ""

    title: qsTr("Firmware Setup")
    // Modal except while one of its drop-down lists is open, so that the wheel reaches the list
    // (DropDownLists); the shade stays as it is.
    modal: DropDownLists.openCount === 0
    dim: true
    Overlay.modeless: Rectangle { color: Qt.rgba(root.palette.shadow.r, root.palette.shadow.g, root.palette.shadow.b, 0.5) }
    padding: ScreenTools.defaultFontPixelWidth * 2
    width: Math.min(parent ? parent.width * 0.9 : 600, ScreenTools.defaultFontPixelWidth * 70)

    KVXPalette {
        id: _palette
    }

    background: Rectangle {
        color: _palette.window
        border.color: _palette.text
        border.width: 1
    }

    header: KVXLabel {
        text: root.title
        font.bold: true
        padding: ScreenTools.defaultFontPixelWidth * 2
        bottomPadding: 0
    }

    onOpened: {
        const stack = firmwareSettings ? firmwareSettings.defaultFirmwareType.rawValue : _px4Autopilot
        px4Button.checked = stack !== _apmAutopilot
        apmButton.checked = stack === _apmAutopilot
    }

    contentItem: ColumnLayout {
        spacing: ScreenTools.defaultFontPixelHeight * 0.5

        KVXLabel {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: root._singleFirmware ? qsTr("Choose the build to flash.")
                                       : qsTr("Detected board: %1. Choose the firmware to flash.").arg(root.controller ? root.controller.boardType : "")
        }

        RadioButton {
            id: px4Button
            objectName: "px4Button"
            contentItem: KVXLabel {
                text: parent.text
                leftPadding: parent.indicator.width + parent.spacing
                verticalAlignment: Text.AlignVCenter
            }
            visible: !root._singleFirmware
            // The version of the build that will be flashed: the newest release, or with the beta build
            // the newest pre-release; a developer build or a file has no published version.
            readonly property string _version: !root.controller ? ""
                : root.controller.selectedFirmwareBuildType === FirmwareUpgradeController.StableFirmware ? root.controller.px4StableVersion
                : root.controller.selectedFirmwareBuildType === FirmwareUpgradeController.BetaFirmware ? root.controller.px4BetaVersion
                : ""
            text: _version !== "" ? qsTr("PX4 Pro %1").arg(_version) : qsTr("PX4 Pro")
            onClicked: if (root.firmwareSettings) root.firmwareSettings.defaultFirmwareType.rawValue = root._px4Autopilot
        }
        RadioButton {
            id: apmButton
            objectName: "apmButton"
            contentItem: KVXLabel {
                text: parent.text
                leftPadding: parent.indicator.width + parent.spacing
                verticalAlignment: Text.AlignVCenter
            }
            visible: !root._singleFirmware
            text: qsTr("ArduPilot")
            onClicked: if (root.firmwareSettings) root.firmwareSettings.defaultFirmwareType.rawValue = root._apmAutopilot
        }

        GridLayout {
            Layout.fillWidth: true
            visible: !root._px4 && !root._custom
            columns: 2
            columnSpacing: ScreenTools.defaultFontPixelWidth

            KVXLabel { text: qsTr("Operating system") }
            FactComboBox {
                Layout.fillWidth: true
                fact: root.firmwareSettings ? root.firmwareSettings.apmChibiOS : null
            }
            KVXLabel { text: qsTr("Vehicle type") }
            FactComboBox {
                Layout.fillWidth: true
                fact: root.firmwareSettings ? root.firmwareSettings.apmVehicleType : null
            }
            KVXLabel { text: qsTr("Firmware") }
            KVXComboBox {
                id: apmCombo
                objectName: "apmFirmwareCombo"
                Layout.fillWidth: true
                model: root.controller ? root.controller.apmFirmwareNames : []
                currentIndex: root.controller ? root.controller.apmFirmwareNamesBestIndex : -1
            }
            KVXLabel {
                Layout.columnSpan: 2
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                objectName: "apmFirmwareListNote"
                visible: root.controller && (root.controller.downloadingFirmwareList || root.controller.apmFirmwareNames.length === 0)
                text: !root.controller ? ""
                      : root.controller.downloadingFirmwareList ? qsTr("Downloading the list of available firmwares...")
                      : root.controller.apmFirmwareListFailed
                        ? qsTr("The list of ArduPilot firmwares could not be fetched. A firmware file on this computer can still be flashed: tick \"Advanced settings\" and choose \"Custom firmware file...\".")
                      : qsTr("No firmware was found for the current selection.")
            }
        }

        KVXCheckBox {
            id: advancedCheck
            objectName: "advancedCheck"
            visible: !root._singleFirmware
            text: qsTr("Advanced settings")
        }

        KVXComboBox {
            objectName: "buildTypeCombo"
            Layout.fillWidth: true
            visible: advancedCheck.checked || root._singleFirmware
            model: [ qsTr("Standard Version (stable)"), qsTr("Beta Testing (beta)"), qsTr("Developer Build (master)"),
                     qsTr("Custom firmware file...") ]
            currentIndex: root.controller ? root.controller.selectedFirmwareBuildType : 0
            onActivated: function(index) { root.controller.selectedFirmwareBuildType = index }
        }
    }

    footer: DialogButtonBox {
        background: Rectangle { color: "transparent" }
        KVXButton {
            objectName: "okButton"
            text: qsTr("OK")
            enabled: root._canFlash
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
        KVXButton {
            objectName: "cancelButton"
            text: qsTr("Cancel")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
    }

    onAccepted: {
        if (root._singleFirmware) {
            controller.flashSingleFirmwareMode(controller.selectedFirmwareBuildType)
        } else if (root._custom) {
            root.flashCustomFile()
        } else if (root._px4) {
            controller.flash(FirmwareUpgradeController.AutoPilotStackPX4, controller.selectedFirmwareBuildType,
                             FirmwareUpgradeController.DefaultVehicleFirmware)
        } else {
            controller.flashFirmwareUrl(root._apmUrl)
        }
    }
}
