import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.FactControls
import Korvane.FactSystem
import Korvane.ScreenTools

// ArduPilot's main status page: the common page, then the ground station link failsafe and the
// failsafe options (one check box per bit of FS_OPTIONS).
ColumnLayout {
    id: root

    property var vehicle: null

    readonly property bool _parametersReady: vehicle !== null && vehicle.parameterManager.parametersReady
    readonly property var _gcsEnable: _parametersReady ? _controller.getParameterFact(-1, "FS_GCS_ENABLE", false) : null
    readonly property var _gcsTimeout: _parametersReady ? _controller.getParameterFact(-1, "FS_GCS_TIMEOUT", false) : null
    readonly property var _options: _parametersReady ? _controller.getParameterFact(-1, "FS_OPTIONS", false) : null

    spacing: ScreenTools.defaultFontPixelHeight / 2

    FactPanelController {
        id: _controller
    }

    MainStatusIndicatorContentItem {
        Layout.fillWidth: true
        vehicle: root.vehicle
    }

    SettingsGroupLayout {
        objectName: "gcsFailsafe"
        Layout.fillWidth: true
        visible: root._gcsEnable !== null
        heading: qsTr("Ground Control Data Link Failsafe")

        RowLayout {
            Layout.fillWidth: true
            KVXLabel { Layout.fillWidth: true; text: qsTr("Action") }
            FactComboBox {
                objectName: "gcsFailsafeAction"
                fact: root._gcsEnable
                indexModel: false
            }
        }
        APMFailsafeSlider {
            objectName: "gcsFailsafeTimeout"
            Layout.fillWidth: true
            visible: root._gcsTimeout !== null
            label: qsTr("Timeout")
            fact: root._gcsTimeout
            from: root._gcsTimeout && !isNaN(root._gcsTimeout.min) ? root._gcsTimeout.min : 0
            to: root._gcsTimeout && !isNaN(root._gcsTimeout.max) ? root._gcsTimeout.max : 120
            stepSize: 5
        }
    }

    SettingsGroupLayout {
        objectName: "failsafeOptions"
        Layout.fillWidth: true
        visible: root._options !== null
        heading: qsTr("Failsafe Options")

        FactBitmask {
            objectName: "failsafeOptionBits"
            Layout.fillWidth: true
            Layout.minimumWidth: widestEntryWidth
            Layout.maximumWidth: Math.max(ScreenTools.defaultFontPixelWidth * 50, widestEntryWidth)
            fact: root._options
        }
    }
}
