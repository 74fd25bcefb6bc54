import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controllers
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The submarine's motor-direction detection: the vehicle switches to its motor-detection mode,
// spins each thruster and reports which run backwards; the page shows those reports.
Item {
    id: root

    property var vehicleComponent

    KVXPalette {
        id: _palette
    }

    APMSubMotorComponentController {
        id: controller
    }

    readonly property var _vehicle: controller.vehicle

    ColumnLayout {
        anchors.fill: parent
        spacing: ScreenTools.defaultFontPixelHeight

        KVXLabel {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: qsTr("Keep the vehicle in the water with nothing near the thrusters. The vehicle runs each "
                       + "thruster in turn and reports those that spin the wrong way.")
        }

        KVXButton {
            objectName: "startMotorDetection"
            text: qsTr("Auto-Detect Directions")
            enabled: root._vehicle !== null && root._vehicle.flightMode !== root._vehicle.motorDetectionFlightMode
            onClicked: {
                root._vehicle.flightMode = root._vehicle.motorDetectionFlightMode
                root._vehicle.armed = true
            }
        }

        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            ScrollBar.vertical: ScrollBar { }

            TextArea.flickable: TextArea {
                objectName: "motorDetectionMessages"
                readOnly: true
                wrapMode: TextEdit.WordWrap
                color: _palette.text
                background: Rectangle { color: _palette.windowShade }
                text: controller.motorDetectionMessages
            }
        }
    }
}
