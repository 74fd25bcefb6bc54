import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.FactControls
import Korvane.Palette
import Korvane.ScreenTools

// The active vehicle's active gimbal, shown while there is one: its pitch and its azimuth (or its
// yaw relative to the vehicle, as set) on the bar; the drop-down holds its state, the commands that
// centre, lock and retract it (and take or give up control, when set), the choice of gimbal when
// the vehicle has several, and the gimbal settings. A command refused because another system
// controls the gimbal asks whether to request control.
IndicatorButton {
    id: root

    readonly property var _vehicle: Korvane.multiVehicleManager.activeVehicle
    readonly property var _controller: _vehicle ? _vehicle.gimbalController : null
    readonly property var _gimbal: _controller ? _controller.activeGimbal : null
    readonly property var _settings: Korvane.settingsManager ? Korvane.settingsManager.gimbalControllerSettings : null
    readonly property bool _showAzimuth: _settings ? _settings.toolbarIndicatorShowAzimuth.rawValue === true : true
    readonly property bool _showControlButtons: _settings
        ? _settings.toolbarIndicatorShowAcquireReleaseControl.rawValue === true : false

    function _angle(fact) {
        if (!fact) {
            return "--"
        }
        var value = Number(fact.rawValue)
        return isNaN(value) ? "--" : value.toFixed(0) + "\u00b0"
    }

    objectName: "gimbalIndicator"
    // Read by the tool bar, which leaves the indicator out while it is false.
    readonly property bool showIndicator: _gimbal !== null
    visible: showIndicator
    iconSource: "qrc:/qmlimages/Gimbal.svg"
    text: _gimbal ? qsTr("P %1  %2 %3").arg(_angle(_gimbal.absolutePitch))
                        .arg(_showAzimuth ? qsTr("Az") : qsTr("Y"))
                        .arg(_angle(_showAzimuth ? _gimbal.absoluteYaw : _gimbal.bodyYaw))
                  : ""
    iconColor: _gimbal && _gimbal.gimbalOthersHaveControl ? _palette.colorOrange : _palette.text
    onClicked: _popup.show()

    KVXPalette {
        id: _palette
    }

    Connections {
        target: root._controller
        function onShowAcquireGimbalControlPopup() { _acquireDialog.open() }
    }

    KVXMessageDialog {
        id: _acquireDialog
        objectName: "gimbalAcquireDialog"
        parent: Overlay.overlay
        destroyOnClose: false
        title: qsTr("Request Gimbal Control?")
        text: qsTr("Command not sent. Another user has control of the gimbal.")
        buttons: Dialog.Yes | Dialog.No
        acceptFunction: function() {
            if (root._controller) {
                root._controller.acquireGimbalControl()
            }
        }
    }

    ToolIndicatorPopup {
        id: _popup
        objectName: "gimbalPopup"
        indicator: root
        title: qsTr("Gimbal")

        property bool expanded: false

        RowLayout {
            visible: root._controller !== null && root._controller.gimbals.count > 1
            Layout.fillWidth: true
            spacing: ScreenTools.defaultFontPixelWidth * 2

            KVXLabel {
                text: qsTr("Gimbal:")
                Layout.fillWidth: true
            }
            KVXComboBox {
                objectName: "gimbalChoice"
                sizeToContents: true
                model: {
                    var names = []
                    var gimbals = root._controller ? root._controller.gimbals : null
                    for (var i = 0; gimbals && i < gimbals.count; i++) {
                        var gimbal = gimbals.get(i)
                        names.push(qsTr("Manager %1, device %2").arg(gimbal.managerCompid.rawValue)
                                                                .arg(gimbal.deviceId.rawValue))
                    }
                    return names
                }
                currentIndex: {
                    var gimbals = root._controller ? root._controller.gimbals : null
                    for (var i = 0; gimbals && i < gimbals.count; i++) {
                        if (gimbals.get(i) === root._gimbal) {
                            return i
                        }
                    }
                    return -1
                }
                onActivated: function(index) { root._controller.activeGimbal = root._controller.gimbals.get(index) }
            }
        }

        IndicatorValueGrid {
            objectName: "gimbalState"
            rows: root._gimbal ? [
                { label: qsTr("Pitch"), value: root._angle(root._gimbal.absolutePitch) },
                { label: qsTr("Yaw"), value: root._angle(root._gimbal.bodyYaw) },
                { label: qsTr("Azimuth"), value: root._angle(root._gimbal.absoluteYaw) },
                { label: qsTr("Yaw mode"), value: root._gimbal.yawLock ? qsTr("Locked") : qsTr("Follow") },
                { label: qsTr("Retracted"), value: root._gimbal.retracted ? qsTr("Yes") : qsTr("No") },
                { label: qsTr("Control"), value: root._gimbal.gimbalHaveControl ? qsTr("This station")
                                                 : root._gimbal.gimbalOthersHaveControl ? qsTr("Another station")
                                                 : qsTr("None") },
            ] : []
        }

        RowLayout {
            spacing: ScreenTools.defaultFontPixelWidth
            KVXButton {
                objectName: "gimbalCenter"
                text: qsTr("Center")
                onClicked: root._controller.centerGimbal()
            }
            KVXButton {
                objectName: "gimbalYawLock"
                text: root._gimbal && root._gimbal.yawLock ? qsTr("Yaw Follow") : qsTr("Yaw Lock")
                onClicked: root._controller.toggleGimbalYawLock(!(root._gimbal && root._gimbal.yawLock))
            }
            KVXButton {
                objectName: "gimbalRetract"
                text: root._gimbal && root._gimbal.retracted ? qsTr("Deploy") : qsTr("Retract")
                onClicked: root._controller.toggleGimbalRetracted(!(root._gimbal && root._gimbal.retracted))
            }
        }
        RowLayout {
            visible: root._showControlButtons
            spacing: ScreenTools.defaultFontPixelWidth
            KVXButton {
                objectName: "gimbalAcquire"
                text: qsTr("Acquire Control")
                onClicked: root._controller.acquireGimbalControl()
            }
            KVXButton {
                objectName: "gimbalRelease"
                text: qsTr("Release Control")
                onClicked: root._controller.releaseGimbalControl()
            }
        }

        KVXButton {
            objectName: "gimbalSettingsToggle"
            visible: root._settings !== null
            text: _popup.expanded ? qsTr("Hide Gimbal Settings") : qsTr("Gimbal Settings")
            onClicked: _popup.expanded = !_popup.expanded
        }

        GimbalSettingsPanel {
            objectName: "gimbalSettings"
            visible: _popup.expanded && root._settings !== null
            Layout.fillWidth: true
            settings: root._settings
        }
    }
}
