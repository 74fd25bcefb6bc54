import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane.Controllers
import Korvane.Controls
import Korvane.ScreenTools

// The Syslink radio page of PX4 Crazyflies: channel, address and data rate of the radio.
Item {
    id: root

    property var vehicleComponent

    SyslinkComponentController {
        id: controller
    }

    ColumnLayout {
        width: Math.min(parent.width, ScreenTools.defaultFontPixelWidth * 70)
        spacing: ScreenTools.defaultFontPixelHeight / 2

        KVXLabel {
            text: qsTr("Radio Settings")
            font.bold: true
        }

        GridLayout {
            columns: 2
            columnSpacing: ScreenTools.defaultFontPixelWidth * 2
            rowSpacing: ScreenTools.defaultFontPixelHeight / 3

            KVXLabel { text: qsTr("Channel") }
            KVXTextField {
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 20
                text: controller.radioChannel
                numericValuesOnly: true
                onEditingFinished: controller.radioChannel = parseInt(text)
            }

            KVXLabel { text: qsTr("Address") }
            KVXTextField {
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 20
                text: controller.radioAddress
                onEditingFinished: controller.radioAddress = text
            }

            Item { width: 1; height: 1 }
            KVXLabel {
                text: qsTr("Address in hex. Default is E7E7E7E7E7.")
                font.pointSize: ScreenTools.smallFontPointSize
            }

            KVXLabel { text: qsTr("Data Rate") }
            KVXComboBox {
                Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 20
                model: controller.radioRates
                currentIndex: controller.radioRate
                onActivated: (index) => controller.radioRate = index
            }
        }

        KVXButton {
            text: qsTr("Restore Defaults")
            onClicked: controller.resetDefaults()
        }
    }
}
