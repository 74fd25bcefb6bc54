import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.FactControls
import Korvane.ScreenTools

// The editor of a simple item: the command's description, its altitude, its parameter fields (all
// of them while the item is edited raw) and its speed and camera sections.
ColumnLayout {
    id: root

    property var missionItem: null
    property var masterController: null
    property var editorRoot: null

    spacing: ScreenTools.defaultFontPixelHeight / 4

    KVXLabel {
        Layout.fillWidth: true
        text: root.missionItem ? root.missionItem.commandDescription : ""
        wrapMode: Text.WordWrap
        font.pointSize: ScreenTools.smallFontPointSize
    }

    GridLayout {
        Layout.fillWidth: true
        visible: root.missionItem !== null && root.missionItem.specifiesAltitude
        columns: 2
        columnSpacing: ScreenTools.defaultFontPixelWidth
        KVXLabel {
            text: qsTr("Altitude") + " (" + (root.missionItem ? Korvane.altitudeModeShortDescription(root.missionItem.altitudeMode) : "") + ")"
        }
        FactTextField {
            objectName: "itemAltitude"
            Layout.fillWidth: true
            fact: root.missionItem ? root.missionItem.altitude : null
        }
    }

    Repeater {
        model: root.missionItem ? root.missionItem.comboboxFacts : 0
        RowLayout {
            Layout.fillWidth: true
            KVXLabel { text: model.object.name }
            FactComboBox {
                Layout.fillWidth: true
                fact: model.object ? model.object : null
                indexModel: false
            }
        }
    }

    Repeater {
        model: root.missionItem ? root.missionItem.textFieldFacts : 0
        LabelledFactTextField {
            Layout.fillWidth: true
            label: model.object.name
            fact: model.object ? model.object : null
        }
    }

    Repeater {
        model: root.missionItem ? root.missionItem.nanFacts : 0
        LabelledFactTextField {
            Layout.fillWidth: true
            label: model.object.name
            fact: model.object ? model.object : null
        }
    }

    ItemSections {
        Layout.fillWidth: true
        speedSection: root.missionItem ? root.missionItem.speedSection : null
        cameraSection: root.missionItem ? root.missionItem.cameraSection : null
    }
}
