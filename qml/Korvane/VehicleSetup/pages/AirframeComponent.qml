import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controllers
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools
import Korvane.VehicleSetup

// The PX4 airframe page: one tile per airframe type with its picture and a choice of its airframes,
// and "Apply and Restart", which writes the chosen airframe and restarts the vehicle. A vehicle on an
// airframe the catalogue does not know shows the custom-configuration text with "Reset" instead.
Item {
    id: root

    property var vehicleComponent

    KVXPalette {
        id: _palette
    }

    AirframeComponentController {
        id: controller
    }

    Flickable {
        anchors.fill: parent
        contentHeight: _column.implicitHeight
        contentWidth: width
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }

        ColumnLayout {
            id: _column
            width: parent.width
            spacing: ScreenTools.defaultFontPixelHeight

            ColumnLayout {
                visible: controller.showCustomConfigPanel
                Layout.fillWidth: true
                spacing: ScreenTools.defaultFontPixelHeight / 2

                KVXLabel {
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: qsTr("Your vehicle is using a custom airframe configuration.") + " "
                          + qsTr("This configuration can only be modified through the Parameter Editor.")
                }
                KVXLabel {
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: qsTr("If you want to reset your airframe configuration and select a standard configuration, click 'Reset' below.")
                }
                KVXButton {
                    objectName: "airframeReset"
                    text: qsTr("Reset")
                    onClicked: _resetDialog.open()
                }
            }

            RowLayout {
                visible: !controller.showCustomConfigPanel
                Layout.fillWidth: true
                spacing: ScreenTools.defaultFontPixelWidth * 2

                KVXLabel {
                    objectName: "airframeCurrent"
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: controller.currentVehicleName !== ""
                          ? qsTr("You've connected a %1.").arg(controller.currentVehicleName)
                          : qsTr("Airframe is not set.")
                }
                KVXButton {
                    objectName: "airframeApply"
                    primary: true
                    text: qsTr("Apply and Restart")
                    onClicked: _applyDialog.open()
                }
            }

            Flow {
                visible: !controller.showCustomConfigPanel
                Layout.fillWidth: true
                spacing: ScreenTools.defaultFontPixelWidth * 1.5

                Repeater {
                    model: controller.airframeTypes

                    AirframeTile {
                        airframeType: modelData
                        selected: controller.currentAirframeType === modelData.name
                        currentIndex: selected ? controller.currentVehicleIndex : 0
                        autostartId: controller.autostartId
                        onAirframeChosen: (id) => controller.autostartId = id
                    }
                }
            }
        }
    }

    // Setting SYS_AUTOSTART to 0 drops the custom configuration: asked first.
    SetupConfirmDialog {
        id: _resetDialog
        objectName: "airframeResetDialog"
        title: qsTr("Reset airframe")
        text: qsTr("The vehicle's custom airframe configuration will be cleared (SYS_AUTOSTART is set to 0), "
                   + "so that a standard airframe can be selected. Continue?")
        onAccepted: {
            var autostart = controller.getParameterFact(-1, "SYS_AUTOSTART")
            if (autostart) {
                autostart.rawValue = 0
            }
        }
    }

    SetupConfirmDialog {
        id: _applyDialog
        title: qsTr("Apply new airframe")
        text: qsTr("Clicking Apply will save the changes you have made to your airframe configuration.\n\n"
                   + "All vehicle parameters other than Radio Calibration will be reset.\n\n"
                   + "Your vehicle will also be restarted in order to complete the process.")
        onAccepted: controller.changeAutostart()
    }
}
