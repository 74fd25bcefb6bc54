import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.FactControls
import Korvane.ScreenTools

// The gimbal settings (GimbalControllerSettings): the on-screen control over the video and its kind
// with the fields of view or the drag speed it uses, the joystick buttons' rate while a joystick
// has buttons, and what the map and the tool bar show.
ColumnLayout {
    id: root

    property var settings: null

    readonly property bool _onScreenControl: settings ? settings.EnableOnScreenControl.rawValue === true : false
    readonly property int _controlType: settings ? Number(settings.ControlType.rawValue) : 0
    readonly property var _joysticks: typeof joystickManager !== "undefined" ? joystickManager : null
    readonly property bool _joystickButtons: _joysticks !== null && _joysticks.activeJoystick !== null
                                             && _joysticks.activeJoystick.totalButtonCount > 0
    readonly property real _fieldWidth: ScreenTools.defaultFontPixelWidth * 12

    spacing: ScreenTools.defaultFontPixelHeight / 4

    KVXLabel {
        text: qsTr("Gimbal Settings")
        font.bold: true
        Layout.topMargin: ScreenTools.defaultFontPixelHeight / 4
    }

    FactCheckBox {
        objectName: "gimbalEnableOnScreenControl"
        text: fact ? fact.shortDescription : ""
        fact: root.settings ? root.settings.EnableOnScreenControl : null
    }

    ColumnLayout {
        objectName: "gimbalOnScreenControlSettings"
        visible: root._onScreenControl
        Layout.fillWidth: true
        Layout.leftMargin: ScreenTools.defaultFontPixelWidth * 2
        spacing: ScreenTools.defaultFontPixelHeight / 4

        LabelledFactComboBox {
            objectName: "gimbalControlType"
            Layout.fillWidth: true
            label: qsTr("Control type: ")
            fact: root.settings ? root.settings.ControlType : null
            indexModel: false
        }
        LabelledFactTextField {
            objectName: "gimbalHorizontalFov"
            visible: root._controlType === 0
            Layout.fillWidth: true
            label: qsTr("Horizontal FOV")
            fact: root.settings ? root.settings.CameraHFov : null
            textFieldPreferredWidth: root._fieldWidth
        }
        LabelledFactTextField {
            objectName: "gimbalVerticalFov"
            visible: root._controlType === 0
            Layout.fillWidth: true
            label: qsTr("Vertical FOV")
            fact: root.settings ? root.settings.CameraVFov : null
            textFieldPreferredWidth: root._fieldWidth
        }
        LabelledFactTextField {
            objectName: "gimbalMaxSpeed"
            visible: root._controlType === 1
            Layout.fillWidth: true
            label: qsTr("Max speed:")
            fact: root.settings ? root.settings.CameraSlideSpeed : null
            textFieldPreferredWidth: root._fieldWidth
        }
    }

    LabelledFactTextField {
        objectName: "gimbalJoystickSpeed"
        visible: root._joystickButtons && root.settings !== null && root.settings.visible
        Layout.fillWidth: true
        label: qsTr("Joystick buttons speed:")
        fact: root.settings ? root.settings.joystickButtonsSpeed : null
        textFieldPreferredWidth: root._fieldWidth
    }

    FactCheckBox {
        objectName: "gimbalShowAzimuthOnMap"
        text: qsTr("Show gimbal Azimuth indicator in map")
        fact: root.settings ? root.settings.showAzimuthIndicatorOnMap : null
    }
    FactCheckBox {
        objectName: "gimbalToolbarShowAzimuth"
        text: qsTr("Use Azimuth instead of local yaw on top toolbar indicator")
        fact: root.settings ? root.settings.toolbarIndicatorShowAzimuth : null
    }
    FactCheckBox {
        objectName: "gimbalShowAcquireRelease"
        text: qsTr("Show Acquire/Release control button")
        fact: root.settings ? root.settings.toolbarIndicatorShowAcquireReleaseControl : null
    }
}
