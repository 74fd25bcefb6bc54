import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controllers
import Korvane.Controls
import Korvane.FactControls
import Korvane.Palette
import Korvane.ScreenTools

// The editor of a simple item: the command's description, its altitude with its altitude mode, its
// parameter fields (all of them while the item is edited raw) and its speed and camera sections. A
// takeoff still being placed shows the launch wizard's instructions instead. Every row stacks its
// label above its field where the panel is narrow, so no field is squeezed.
ColumnLayout {
    id: root

    property var missionItem: null
    property var masterController: null
    property var editorRoot: null

    readonly property var _missionController: masterController ? masterController.missionController : null
    readonly property var _vehicle: masterController ? masterController.controllerVehicle : null
    readonly property int _globalMode: _missionController ? _missionController.globalAltitudeMode : 1
    readonly property bool _rawEdit: missionItem ? missionItem.rawEdit : false
    readonly property bool _takeoffWizard: missionItem !== null && missionItem.isTakeoffItem && missionItem.wizardMode
    // The takeoff (or its launch point) has no position yet: the map's next click gives it one.
    readonly property bool _takeoffUnplaced: _takeoffWizard
                                             && (!missionItem.launchCoordinate.isValid
                                                 || (missionItem.specifiesCoordinate && !missionItem.coordinate.isValid))
    readonly property bool _vtol: _vehicle ? _vehicle.vtol : false

    spacing: ScreenTools.defaultFontPixelHeight / 4

    KVXPalette {
        id: _palette
    }

    // ---- Takeoff wizard ----

    ColumnLayout {
        objectName: "takeoffWizard"
        Layout.fillWidth: true
        visible: root._takeoffWizard
        spacing: ScreenTools.defaultFontPixelHeight / 2

        KVXLabel {
            objectName: "takeoffWizardText"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            text: {
                if (!root._takeoffWizard) {
                    return ""
                }
                if (root._takeoffUnplaced) {
                    return root.missionItem.launchTakeoffAtSameLocation
                            ? qsTr("Click in map to set planned Takeoff location.")
                            : qsTr("Click in map to set planned Launch location.")
                }
                return qsTr("Move '%1' %2 to the %3 location. %4")
                        .arg(qsTr("T"))
                        .arg(root._vtol ? qsTr("Transition Direction") : qsTr("Takeoff"))
                        .arg(root._vtol ? qsTr("desired") : qsTr("climbout"))
                        .arg(root._vtol ? qsTr("Ensure distance from launch to transition direction is far enough to complete transition.") : "")
            }
        }
        KVXLabel {
            Layout.fillWidth: true
            visible: !root._takeoffUnplaced
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Ensure clear of obstacles and into the wind.")
        }
        KVXButton {
            objectName: "takeoffWizardDone"
            Layout.alignment: Qt.AlignHCenter
            visible: !root._takeoffUnplaced
            text: qsTr("Done")
            onClicked: root.missionItem.wizardMode = false
        }
    }

    // ---- Fields ----

    KVXLabel {
        objectName: "commandDescription"
        Layout.fillWidth: true
        visible: !root._takeoffWizard
        text: root._rawEdit ? qsTr("Provides advanced access to all commands/parameters. Be very careful!")
                            : (root.missionItem ? root.missionItem.commandDescription : "")
        color: root._rawEdit ? _palette.warningText : _palette.text
        wrapMode: Text.WordWrap
        font.pointSize: ScreenTools.smallFontPointSize
        // The raw editor's warning stands on a plate of the window colour: the warning colour reads
        // too faintly on the editor's tint in the dark theme.
        padding: root._rawEdit ? ScreenTools.defaultFontPixelWidth / 4 : 0
        leftPadding: root._rawEdit ? ScreenTools.defaultFontPixelWidth / 2 : 0
        rightPadding: leftPadding
        background: Rectangle {
            visible: root._rawEdit
            color: _palette.window
            radius: ScreenTools.defaultFontPixelWidth / 4
        }
    }

    ColumnLayout {
        objectName: "altitudeBlock"
        Layout.fillWidth: true
        visible: !root._takeoffWizard && root.missionItem !== null && root.missionItem.specifiesAltitude
        spacing: ScreenTools.defaultFontPixelHeight / 4

        KVXLabel {
            objectName: "landAltitudeNote"
            Layout.fillWidth: true
            visible: root.missionItem !== null && root.missionItem.isLandCommand
            text: qsTr("Altitude below specifies the approximate altitude of the ground. Normally 0 for landing back at original launch location.")
            wrapMode: Text.WordWrap
            font.pointSize: ScreenTools.smallFontPointSize
        }

        // "Altitude" and the item's mode: a choice while every item has its own mode, else a label.
        Flow {
            Layout.fillWidth: true
            spacing: ScreenTools.defaultFontPixelWidth

            KVXLabel {
                height: _modeButton.visible ? Math.max(implicitHeight, _modeButton.implicitHeight) : implicitHeight
                verticalAlignment: Text.AlignVCenter
                text: qsTr("Altitude")
            }
            KVXLabel {
                objectName: "altitudeModeLabel"
                width: Math.min(implicitWidth, parent.width)
                visible: root._globalMode !== 1 && root._globalMode !== 0
                text: "(" + root._modeText + ")"
                wrapMode: Text.WordWrap
            }
            KVXButton {
                id: _modeButton
                objectName: "altitudeModeButton"
                visible: root._globalMode === 0
                text: root._modeText + " \u25be"
                onClicked: _modeDialog.open()
            }
        }

        FactTextField {
            objectName: "itemAltitude"
            Layout.fillWidth: true
            fact: root.missionItem ? root.missionItem.altitude : null
        }

        KVXLabel {
            objectName: "amslAltSent"
            Layout.fillWidth: true
            visible: root.missionItem !== null && root.missionItem.altitudeMode === 3
            wrapMode: Text.WordWrap
            font.pointSize: ScreenTools.smallFontPointSize
            text: root.missionItem ? qsTr("Actual AMSL alt sent: %1 %2")
                                     .arg(root.missionItem.amslAltAboveTerrain.valueString)
                                     .arg(root.missionItem.amslAltAboveTerrain.units)
                                   : ""
        }
    }

    Repeater {
        model: root.missionItem && !root._takeoffWizard ? root.missionItem.comboboxFacts : 0
        ColumnLayout {
            id: _comboRow
            objectName: "comboboxFactRow"
            Layout.fillWidth: true
            spacing: 0
            // Taken here: inside the combo box "model" is the box's own list of choices.
            readonly property var _fact: model.object
            // The raw editor's command and frame boxes have no name: their choices say what they are.
            KVXLabel {
                Layout.fillWidth: true
                visible: text !== ""
                text: _comboRow._fact ? _comboRow._fact.name : ""
                wrapMode: Text.WordWrap
            }
            FactComboBox {
                objectName: _comboRow._fact ? "comboboxFact_" + _comboRow._fact.name : ""
                Layout.fillWidth: true
                fact: _comboRow._fact ? _comboRow._fact : null
                indexModel: false
            }
        }
    }

    Repeater {
        model: root.missionItem && !root._takeoffWizard ? root.missionItem.textFieldFacts : 0
        RowLayout {
            objectName: "textFieldFactRow"
            Layout.fillWidth: true
            spacing: ScreenTools.defaultFontPixelWidth
            KVXLabel {
                Layout.fillWidth: true
                text: model.object.name
                wrapMode: Text.WordWrap
            }
            FactTextField {
                Layout.preferredWidth: Math.max(ScreenTools.defaultFontPixelWidth * 10, root.width / 2)
                fact: model.object ? model.object : null
            }
        }
    }

    // Parameters the vehicle may leave as they are: ticked gives a value (0 to start), cleared
    // sends "not specified".
    Repeater {
        model: root.missionItem && !root._takeoffWizard ? root.missionItem.nanFacts : 0
        RowLayout {
            objectName: "nanFactRow"
            Layout.fillWidth: true
            spacing: ScreenTools.defaultFontPixelWidth / 2
            readonly property var _fact: model.object
            readonly property bool _set: _fact ? !isNaN(_fact.rawValue) : false

            KVXCheckBox {
                objectName: "nanFactCheck"
                text: parent._fact ? parent._fact.name : ""
                Layout.fillWidth: true
                checked: parent._set
                onClicked: parent._fact.rawValue = checked ? 0 : NaN
            }
            FactTextField {
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10
                enabled: parent._set
                fact: parent._fact
            }
        }
    }

    ItemSections {
        Layout.fillWidth: true
        objectName: "itemSections"
        editorWidth: root.width
        visible: !root._takeoffWizard
        speedSection: root.missionItem ? root.missionItem.speedSection : null
        cameraSection: root.missionItem ? root.missionItem.cameraSection : null
    }

    readonly property string _modeText: {
        if (!missionItem) {
            return ""
        }
        var text = Korvane.altitudeModeShortDescription(missionItem.altitudeMode)
        return text === "" ? qsTr("Internal Error") : text
    }

    Dialog {
        id: _modeDialog
        objectName: "altitudeModeDialog"
        title: qsTr("Select Altitude Mode")
        // Modal except while one of its drop-down lists is open, so that the wheel reaches the list
        // (DropDownLists); the shade stays as it is.
        modal: DropDownLists.openCount === 0
        dim: true
        Overlay.modeless: Rectangle { color: Qt.rgba(_modeDialog.palette.shadow.r, _modeDialog.palette.shadow.g, _modeDialog.palette.shadow.b, 0.5) }
        parent: Overlay.overlay
        anchors.centerIn: parent
        standardButtons: Dialog.Cancel
        background: Rectangle {
            color: _palette.window
            border.color: _palette.groupBorder
            radius: ScreenTools.defaultFontPixelWidth / 2
        }
        header: KVXLabel {
            text: _modeDialog.title
            padding: ScreenTools.defaultFontPixelWidth
            font.bold: true
        }

        ColumnLayout {
            spacing: ScreenTools.defaultFontPixelHeight / 4
            Repeater {
                model: root.missionItem && root._vehicle
                       ? PlanViewSupport.itemAltitudeModes(root._vehicle.supportsTerrainFrame,
                                                           Korvane.corePlugin.options.showMissionAbsoluteAltitude,
                                                           root.missionItem.altitudeMode)
                       : []
                KVXButton {
                    objectName: "altitudeModeChoice" + modelData
                    Layout.fillWidth: true
                    text: Korvane.altitudeModeShortDescription(modelData)
                    primary: root.missionItem && root.missionItem.altitudeMode === modelData
                    onClicked: {
                        root.missionItem.altitudeMode = modelData
                        _modeDialog.close()
                    }
                }
            }
        }
    }
}
