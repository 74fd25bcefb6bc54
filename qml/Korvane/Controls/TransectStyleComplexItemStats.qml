import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.ScreenTools

// The statistics of a transect pattern: area, photo count and interval, trigger distance. Names and
// values share the width and wrap within their halves, so neither runs into the other.
GridLayout {
    id: root

    property var missionItem: null

    readonly property var _units: Korvane.unitsConversion
    readonly property var _calc: missionItem ? missionItem.cameraCalc : null

    columns: 2
    columnSpacing: ScreenTools.defaultFontPixelWidth
    rowSpacing: 0

    KVXLabel { Layout.fillWidth: true; wrapMode: Text.WordWrap; text: qsTr("Survey Area") }
    KVXLabel {
        objectName: "statsArea"
        Layout.preferredWidth: Math.max(ScreenTools.defaultFontPixelWidth * 10, root.width / 2)
        horizontalAlignment: Text.AlignRight
        wrapMode: Text.Wrap
        text: root.missionItem ? _units.squareMetersToAppSettingsAreaUnits(root.missionItem.coveredArea).toFixed(2)
                                 + " " + _units.appSettingsAreaUnitsString : ""
    }

    KVXLabel { Layout.fillWidth: true; wrapMode: Text.WordWrap; text: qsTr("Photo Count") }
    KVXLabel {
        objectName: "statsPhotoCount"
        Layout.preferredWidth: Math.max(ScreenTools.defaultFontPixelWidth * 10, root.width / 2)
        horizontalAlignment: Text.AlignRight
        wrapMode: Text.Wrap
        text: root.missionItem ? root.missionItem.cameraShots : ""
    }

    KVXLabel { Layout.fillWidth: true; wrapMode: Text.WordWrap; text: qsTr("Photo Interval") }
    KVXLabel {
        objectName: "statsPhotoInterval"
        Layout.preferredWidth: Math.max(ScreenTools.defaultFontPixelWidth * 10, root.width / 2)
        horizontalAlignment: Text.AlignRight
        wrapMode: Text.Wrap
        text: root.missionItem ? root.missionItem.timeBetweenShots.toFixed(1) + " " + qsTr("secs") : ""
    }

    KVXLabel { Layout.fillWidth: true; wrapMode: Text.WordWrap; text: qsTr("Trigger Distance") }
    KVXLabel {
        objectName: "statsTriggerDistance"
        Layout.preferredWidth: Math.max(ScreenTools.defaultFontPixelWidth * 10, root.width / 2)
        horizontalAlignment: Text.AlignRight
        wrapMode: Text.Wrap
        text: root._calc ? root._calc.adjustedFootprintFrontal.valueString + " " + root._calc.adjustedFootprintFrontal.units : ""
    }
}
