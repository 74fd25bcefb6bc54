import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The vehicle's last pre-arm error across the top of the fly view, for autopilots without a health
// and arming check report (which lists its problems in the main status indicator instead). The
// vehicle clears the error after a while.
Rectangle {
    id: root

    property var vehicle: null

    readonly property var _report: vehicle ? vehicle.healthAndArmingCheckReport : null
    readonly property string text: vehicle ? vehicle.prearmError : ""

    objectName: "prearmErrorBanner"
    visible: vehicle !== null && text !== "" && !(_report && _report.supported)
    implicitWidth: Math.min(_layout.implicitWidth + ScreenTools.defaultFontPixelWidth * 3, maximumWidth)
    implicitHeight: _layout.implicitHeight + ScreenTools.defaultFontPixelHeight
    radius: ScreenTools.defaultFontPixelWidth / 2
    color: _palette.colorRed
    border.color: Qt.darker(_palette.colorRed, 1.4)

    property real maximumWidth: ScreenTools.defaultFontPixelWidth * 70

    KVXPalette {
        id: _palette
    }

    RowLayout {
        id: _layout
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - ScreenTools.defaultFontPixelWidth * 3)
        spacing: ScreenTools.defaultFontPixelWidth

        KVXLabel {
            text: qsTr("Pre-arm check failed:")
            font.bold: true
            color: "white"
        }
        KVXLabel {
            objectName: "prearmErrorText"
            Layout.fillWidth: true
            Layout.maximumWidth: root.maximumWidth - ScreenTools.defaultFontPixelWidth * 20
            text: root.text
            color: "white"
            wrapMode: Text.WordWrap
        }
    }
}
