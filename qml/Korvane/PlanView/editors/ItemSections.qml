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
            text: qsTr("Flight Speed")
            checked: root.speedSection ? root.speedSection.specifyFlightSpeed : false
            onClicked: root.speedSection.specifyFlightSpeed = checked
        }
        // Takes what the check box leaves of the panel's width.
        FactTextField {
            Layout.fillWidth: true
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 6
            enabled: root.speedSection ? root.speedSection.specifyFlightSpeed : false
            fact: root.speedSection ? root.speedSection.flightSpeed : null
        }
    }

    SectionHeader {
        id: _cameraHeader
        Layout.fillWidth: true
        visible: root.cameraSection !== null && root.cameraSection.available
        text: qsTr("Camera")
    }
    GridLayout {
        Layout.fillWidth: true
        visible: _cameraHeader.visible && _cameraHeader.checked
        columns: 2
        columnSpacing: ScreenTools.defaultFontPixelWidth
        rowSpacing: ScreenTools.defaultFontPixelHeight / 4

        FactComboBox {
            Layout.columnSpan: 2
            Layout.fillWidth: true
            fact: root.cameraSection ? root.cameraSection.cameraAction : null
            indexModel: false
        }
        KVXLabel { Layout.fillWidth: true; wrapMode: Text.WordWrap; text: qsTr("Interval (s)") }
        FactTextField {
            Layout.preferredWidth: Math.max(ScreenTools.defaultFontPixelWidth * 10, parent.width / 2)
            Layout.minimumWidth: Layout.preferredWidth
            fact: root.cameraSection ? root.cameraSection.cameraPhotoIntervalTime : null
        }
        KVXLabel { Layout.fillWidth: true; wrapMode: Text.WordWrap; text: qsTr("Distance") }
        FactTextField {
            Layout.preferredWidth: Math.max(ScreenTools.defaultFontPixelWidth * 10, parent.width / 2)
            Layout.minimumWidth: Layout.preferredWidth
            fact: root.cameraSection ? root.cameraSection.cameraPhotoIntervalDistance : null
        }
        KVXCheckBox {
            Layout.columnSpan: 2
            text: qsTr("Gimbal")
            checked: root.cameraSection ? root.cameraSection.specifyGimbal : false
            onClicked: root.cameraSection.specifyGimbal = checked
        }
        KVXLabel { Layout.fillWidth: true; wrapMode: Text.WordWrap; text: qsTr("Pitch"); visible: root.cameraSection && root.cameraSection.specifyGimbal }
        FactTextField {
            Layout.preferredWidth: Math.max(ScreenTools.defaultFontPixelWidth * 10, parent.width / 2)
            Layout.minimumWidth: Layout.preferredWidth
            visible: root.cameraSection && root.cameraSection.specifyGimbal
            fact: root.cameraSection ? root.cameraSection.gimbalPitch : null
        }
        KVXLabel { Layout.fillWidth: true; wrapMode: Text.WordWrap; text: qsTr("Yaw"); visible: root.cameraSection && root.cameraSection.specifyGimbal }
        FactTextField {
            Layout.preferredWidth: Math.max(ScreenTools.defaultFontPixelWidth * 10, parent.width / 2)
            Layout.minimumWidth: Layout.preferredWidth
            visible: root.cameraSection && root.cameraSection.specifyGimbal
            fact: root.cameraSection ? root.cameraSection.gimbalYaw : null
        }
        KVXCheckBox {
            Layout.columnSpan: 2
            visible: root.cameraSection && root.cameraSection.cameraModeSupported
            text: qsTr("Camera mode")
            checked: root.cameraSection ? root.cameraSection.specifyCameraMode : false
            onClicked: root.cameraSection.specifyCameraMode = checked
        }
        FactComboBox {
            Layout.columnSpan: 2
            Layout.fillWidth: true
            visible: root.cameraSection && root.cameraSection.cameraModeSupported && root.cameraSection.specifyCameraMode
            fact: root.cameraSection ? root.cameraSection.cameraMode : null
            indexModel: false
        }
    }
}
