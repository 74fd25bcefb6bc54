import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.FactControls
import Korvane.ScreenTools

// The speed and camera sections an item carries (those it has available).
ColumnLayout {
    id: root

    property var speedSection: null
    property var cameraSection: null
    // The width of the editor that holds the sections. The value fields take half of it: a width read
    // back from the grid that lays them out makes that grid lay itself out again.
    property real editorWidth: 0

    readonly property real _valueWidth: Math.max(ScreenTools.defaultFontPixelWidth * 10, editorWidth / 2)

    spacing: ScreenTools.defaultFontPixelHeight / 4

    SectionHeader {
        id: _speedHeader
        Layout.fillWidth: true
        visible: root.speedSection !== null && root.speedSection.available
        text: qsTr("Speed")
    }
    RowLayout {
        Layout.fillWidth: true
        visible: _speedHeader.visible && _speedHeader.checked
        KVXCheckBox {
            objectName: "flightSpeedCheck"
            text: qsTr("Flight Speed")
            checked: root.speedSection ? root.speedSection.specifyFlightSpeed : false
            onClicked: root.speedSection.specifyFlightSpeed = checked
        }
        // Takes what the check box leaves of the panel's width.
        FactTextField {
            objectName: "flightSpeedField"
            Layout.fillWidth: true
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 6
            enabled: root.speedSection ? root.speedSection.specifyFlightSpeed : false
            fact: root.speedSection ? root.speedSection.flightSpeed : null
        }
    }

    SectionHeader {
        id: _cameraHeader
        objectName: "cameraSectionHeader"
        Layout.fillWidth: true
        visible: root.cameraSection !== null && root.cameraSection.available
        text: qsTr("Camera")
        // Folded while the section sets nothing; one that holds settings opens with them shown.
        checked: root.cameraSection ? root.cameraSection.settingsSpecified : false
    }
    GridLayout {
        id: _cameraGrid
        Layout.fillWidth: true
        visible: _cameraHeader.visible && _cameraHeader.checked
        columns: 2
        columnSpacing: ScreenTools.defaultFontPixelWidth
        rowSpacing: ScreenTools.defaultFontPixelHeight / 4

        // Only the interval the chosen action uses is asked for.
        readonly property int _action: root.cameraSection ? root.cameraSection.cameraAction.rawValue : 0
        readonly property bool _gimbal: root.cameraSection ? root.cameraSection.specifyGimbal : false
        readonly property bool _modeSupported: root.cameraSection ? root.cameraSection.cameraModeSupported : false

        FactComboBox {
            objectName: "cameraActionCombo"
            Layout.columnSpan: 2
            Layout.fillWidth: true
            fact: root.cameraSection ? root.cameraSection.cameraAction : null
            indexModel: false
        }
        KVXLabel {
            Layout.fillWidth: true
            visible: _cameraGrid._action === 1
            wrapMode: Text.WordWrap
            text: qsTr("Time")
        }
        FactTextField {
            objectName: "cameraIntervalTime"
            Layout.preferredWidth: root._valueWidth
            Layout.minimumWidth: Layout.preferredWidth
            visible: _cameraGrid._action === 1
            fact: root.cameraSection ? root.cameraSection.cameraPhotoIntervalTime : null
        }
        KVXLabel {
            Layout.fillWidth: true
            visible: _cameraGrid._action === 2
            wrapMode: Text.WordWrap
            text: qsTr("Distance")
        }
        FactTextField {
            objectName: "cameraIntervalDistance"
            Layout.preferredWidth: root._valueWidth
            Layout.minimumWidth: Layout.preferredWidth
            visible: _cameraGrid._action === 2
            fact: root.cameraSection ? root.cameraSection.cameraPhotoIntervalDistance : null
        }
        KVXCheckBox {
            Layout.columnSpan: 2
            Layout.fillWidth: true
            visible: _cameraGrid._modeSupported
            text: qsTr("Mode")
            checked: root.cameraSection ? root.cameraSection.specifyCameraMode : false
            onClicked: root.cameraSection.specifyCameraMode = checked
        }
        FactComboBox {
            Layout.columnSpan: 2
            Layout.fillWidth: true
            visible: _cameraGrid._modeSupported
            enabled: root.cameraSection ? root.cameraSection.specifyCameraMode : false
            fact: root.cameraSection ? root.cameraSection.cameraMode : null
            indexModel: false
        }
        KVXCheckBox {
            objectName: "specifyGimbalCheck"
            Layout.columnSpan: 2
            Layout.fillWidth: true
            text: qsTr("Gimbal")
            checked: _cameraGrid._gimbal
            onClicked: root.cameraSection.specifyGimbal = checked
        }
        KVXLabel {
            Layout.fillWidth: true
            enabled: _cameraGrid._gimbal
            wrapMode: Text.WordWrap
            text: qsTr("Pitch")
        }
        FactTextField {
            objectName: "gimbalPitchField"
            Layout.preferredWidth: root._valueWidth
            Layout.minimumWidth: Layout.preferredWidth
            enabled: _cameraGrid._gimbal
            fact: root.cameraSection ? root.cameraSection.gimbalPitch : null
        }
        KVXLabel {
            Layout.fillWidth: true
            enabled: _cameraGrid._gimbal
            wrapMode: Text.WordWrap
            text: qsTr("Yaw")
        }
        FactTextField {
            objectName: "gimbalYawField"
            Layout.preferredWidth: root._valueWidth
            Layout.minimumWidth: Layout.preferredWidth
            enabled: _cameraGrid._gimbal
            fact: root.cameraSection ? root.cameraSection.gimbalYaw : null
        }
    }
}
