import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The main status drop-down's common page, which the firmware pages extend: the autopilot's health
// and arming problems while it reports them, otherwise the sensors of SYS_STATUS and the last
// pre-arm error.
ColumnLayout {
    id: root

    property var vehicle: null

    readonly property var _report: vehicle ? vehicle.healthAndArmingCheckReport : null
    readonly property bool _reportSupported: _report !== null && _report.supported
    readonly property var _sensors: vehicle ? vehicle.sysStatusSensorInfo : null

    spacing: ScreenTools.defaultFontPixelHeight / 2

    KVXPalette {
        id: _palette
    }

    HealthAndArmingCheckList {
        Layout.fillWidth: true
        report: root._report
    }

    KVXLabel {
        objectName: "prearmErrorText"
        Layout.fillWidth: true
        Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 50
        visible: !root._reportSupported && root.vehicle !== null && root.vehicle.prearmError !== ""
        text: root.vehicle ? root.vehicle.prearmError : ""
        color: _palette.warningText
        wrapMode: Text.WordWrap
    }

    KVXLabel {
        visible: !root._reportSupported && root._sensors !== null && root._sensors.sensorNames.length > 0
        text: qsTr("Sensor Status")
        font.bold: true
    }

    GridLayout {
        visible: !root._reportSupported
        columns: 2
        columnSpacing: ScreenTools.defaultFontPixelWidth * 2
        rowSpacing: 0

        Repeater {
            model: root._sensors && !root._reportSupported ? root._sensors.sensorNames.length * 2 : 0

            KVXLabel {
                readonly property int _row: Math.floor(index / 2)
                text: index % 2 === 0 ? root._sensors.sensorNames[_row] : root._sensors.sensorStatus[_row]
            }
        }
    }

    KVXLabel {
        visible: root._reportSupported && root._report.problemsForCurrentMode.count === 0
        text: qsTr("No problems reported")
    }
}
