import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.FactControls
import Korvane.Palette
import Korvane.ScreenTools

// First run: the operator chooses the measurement units.
Dialog {
    id: root

    property int promptId: Korvane.corePlugin.unitsFirstRunPromptId
    readonly property var _unitsSettings: Korvane.settingsManager.unitsSettings

    title: qsTr("Measurement Units")
    // Modal except while one of its drop-down lists is open, so that the wheel reaches the list
    // (DropDownLists); the shade stays as it is.
    modal: DropDownLists.openCount === 0
    dim: true
    Overlay.modeless: Rectangle { color: "#a0000000" }
    anchors.centerIn: Overlay.overlay
    closePolicy: Popup.NoAutoClose

    onClosed: Korvane.settingsManager.appSettings.firstRunPromptIdsMarkIdAsShown(promptId)

    KVXPalette {
        id: _palette
    }

    background: Rectangle {
        color: _palette.window
        border.color: _palette.groupBorder
        radius: ScreenTools.defaultFontPixelWidth / 2
    }

    // The view behind is dimmed, so that its texts do not read as cut off by the dialog's frame.
    Overlay.modal: Rectangle {
        color: "#a0000000"
    }

    header: KVXLabel {
        text: root.title
        padding: ScreenTools.defaultFontPixelWidth
        font.pointSize: ScreenTools.mediumFontPointSize
        font.bold: true
    }

    ColumnLayout {
        // At least its own width, and the dialog's when the title or buttons make that wider.
        width: Math.max(implicitWidth, root.availableWidth)
        spacing: ScreenTools.defaultDialogControlSpacing

        KVXLabel {
            Layout.fillWidth: true
            // A wrapped text asks for its whole length on one line; the explanation wraps at this
            // width instead, so the dialog fits a small window.
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 50
            wrapMode: Text.WordWrap
            text: qsTr("Choose the measurement units you want to use. You can also change them later in Application Settings.")
        }

        Repeater {
            model: [ _unitsSettings.horizontalDistanceUnits, _unitsSettings.verticalDistanceUnits,
                     _unitsSettings.areaUnits, _unitsSettings.speedUnits, _unitsSettings.temperatureUnits ]

            LabelledFactComboBox {
                Layout.fillWidth: true
                label: modelData.shortDescription
                fact: modelData
                indexModel: false
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        // Clear, so that the dialog's frame shows all round instead of being cut by the button row.
        background: Item { }

        KVXButton {
            text: qsTr("Done")
            primary: true
            onClicked: root.close()
        }
    }
}
