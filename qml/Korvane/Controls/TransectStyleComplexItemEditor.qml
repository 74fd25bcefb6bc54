import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.FactControls
import Korvane.Palette
import Korvane.ScreenTools

// The editor of a survey or corridor scan: until the area is defined only the help text, then the
// tab bar with the grid, camera, terrain and presets pages. The pattern supplies its own fields
// (transectValuesComponent, and presetsTransectValuesComponent for the presets page).
ColumnLayout {
    id: root

    property var missionItem: null
    property bool transectAreaDefinitionComplete: true
    property string transectAreaDefinitionHelp: qsTr("Internal Error")
    property string transectValuesHeaderName: ""
    property Component transectValuesComponent: null
    property Component presetsTransectValuesComponent: null

    readonly property var _calc: missionItem ? missionItem.cameraCalc : null
    readonly property bool _showHelp: !transectAreaDefinitionComplete || (missionItem && missionItem.wizardMode)
    readonly property bool _hasPresets: missionItem ? missionItem.presetNames.length > 0 : false
    readonly property real _minInterval: _calc ? _calc.minTriggerInterval.rawValue : 0

    spacing: ScreenTools.defaultFontPixelHeight / 2

    KVXPalette {
        id: _palette
    }

    KVXLabel {
        objectName: "transectAreaHelp"
        Layout.fillWidth: true
        visible: root._showHelp
        text: root.transectAreaDefinitionHelp
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
    }

    TransectStyleComplexItemTabBar {
        id: _tabBar
        objectName: "transectTabBar"
        Layout.fillWidth: true
        visible: !root._showHelp
    }

    // Grid
    ColumnLayout {
        objectName: "transectGridPage"
        Layout.fillWidth: true
        visible: !root._showHelp && _tabBar.currentIndex === 0
        spacing: ScreenTools.defaultFontPixelHeight / 2

        WarningLabel {
            objectName: "photoIntervalWarning"
            Layout.fillWidth: true
            visible: root.missionItem !== null && root.missionItem.cameraShots > 0 && root._minInterval !== 0
                     && root._minInterval > root.missionItem.timeBetweenShots
            text: qsTr("WARNING: Photo interval is below minimum interval (%1 secs) supported by camera.").arg(root._minInterval.toFixed(1))
        }

        CameraCalcGrid {
            Layout.fillWidth: true
            cameraCalc: root._calc
            distanceModeLabel: qsTr("Altitude")
            frontalDistanceLabel: qsTr("Trigger Dist")
            sideDistanceLabel: qsTr("Spacing")
        }

        SectionHeader {
            id: _valuesHeader
            Layout.fillWidth: true
            text: root.transectValuesHeaderName
        }
        Loader {
            Layout.fillWidth: true
            visible: _valuesHeader.checked
            sourceComponent: root.transectValuesComponent
            property bool forPresets: false
            // Laid out in the page's width, not the fields' implicit width.
            onLoaded: item.width = Qt.binding(function() { return root.width })
        }
        KVXButton {
            objectName: "rotateEntryPoint"
            visible: _valuesHeader.checked
            text: qsTr("Rotate Entry Point")
            onClicked: root.missionItem.rotateEntryPoint()
        }

        SectionHeader {
            id: _statsHeader
            Layout.fillWidth: true
            text: qsTr("Statistics")
        }
        TransectStyleComplexItemStats {
            Layout.fillWidth: true
            visible: _statsHeader.checked
            missionItem: root.missionItem
        }
    }

    // Camera
    CameraCalcCamera {
        objectName: "transectCameraPage"
        Layout.fillWidth: true
        visible: !root._showHelp && _tabBar.currentIndex === 1
        cameraCalc: root._calc
    }

    // Terrain
    TransectStyleComplexItemTerrainFollow {
        objectName: "transectTerrainPage"
        Layout.fillWidth: true
        visible: !root._showHelp && _tabBar.currentIndex === 2
        missionItem: root.missionItem
    }

    // Presets
    ColumnLayout {
        objectName: "transectPresetsPage"
        Layout.fillWidth: true
        visible: !root._showHelp && _tabBar.currentIndex === 3
        spacing: ScreenTools.defaultFontPixelHeight / 2

        KVXLabel { text: qsTr("Presets") }
        KVXComboBox {
            id: _presetCombo
            objectName: "presetCombo"
            Layout.fillWidth: true
            model: root.missionItem ? root.missionItem.presetNames : []
        }
        RowLayout {
            Layout.fillWidth: true
            KVXButton {
                objectName: "applyPreset"
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
                text: qsTr("Apply Preset")
                enabled: root._hasPresets
                onClicked: root.missionItem.loadPreset(_presetCombo.currentText)
            }
            KVXButton {
                objectName: "deletePreset"
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
                text: qsTr("Delete Preset")
                enabled: root._hasPresets
                onClicked: {
                    var name = _presetCombo.currentText
                    var component = Qt.createComponent("KVXMessageDialog.qml")
                    var dialog = component.createObject(root, {
                        objectName: "deletePresetDialog",
                        title: qsTr("Delete Preset"),
                        text: qsTr("Are you sure you want to delete '%1' preset?").arg(name),
                        buttons: Dialog.Yes | Dialog.No,
                        acceptFunction: function() { root.missionItem.deletePreset(name) } })
                    dialog.open()
                }
            }
        }
        KVXButton {
            objectName: "savePreset"
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
            text: qsTr("Save Settings As New Preset")
            onClicked: _savePresetDialog.open()
        }
        SectionHeader {
            id: _presetValuesHeader
            Layout.fillWidth: true
            visible: root.presetsTransectValuesComponent !== null
            text: root.transectValuesHeaderName
        }
        Loader {
            Layout.fillWidth: true
            visible: root.presetsTransectValuesComponent !== null && _presetValuesHeader.checked
            sourceComponent: root.presetsTransectValuesComponent
            property bool forPresets: true
            onLoaded: item.width = Qt.binding(function() { return root.width })
        }
        SectionHeader {
            id: _presetStatsHeader
            Layout.fillWidth: true
            text: qsTr("Statistics")
        }
        TransectStyleComplexItemStats {
            Layout.fillWidth: true
            visible: _presetStatsHeader.checked
            missionItem: root.missionItem
        }
    }

    PresetSaveDialog {
        id: _savePresetDialog
        missionItem: root.missionItem
    }
}
