import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.ScreenTools

// The statistics of a transect pattern: area, photo count and interval, trigger distance. The values
// take their own width and the names the rest, wrapping there. No width is read back from the grid:
// a width taken from the layout that sets it makes the layout polish itself again.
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
        Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
        horizontalAlignment: Text.AlignRight
        text: root.missionItem ? _units.squareMetersToAppSettingsAreaUnits(root.missionItem.coveredArea).toFixed(2)
                                 + " " + _units.appSettingsAreaUnitsString : ""
    }

    KVXLabel { Layout.fillWidth: true; wrapMode: Text.WordWrap; text: qsTr("Photo Count") }
    KVXLabel {
        objectName: "statsPhotoCount"
        Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
        horizontalAlignment: Text.AlignRight
        text: root.missionItem ? root.missionItem.cameraShots : ""
    }

    KVXLabel { Layout.fillWidth: true; wrapMode: Text.WordWrap; text: qsTr("Photo Interval") }
    KVXLabel {
        objectName: "statsPhotoInterval"
        Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
        horizontalAlignment: Text.AlignRight
        text: root.missionItem ? root.missionItem.timeBetweenShots.toFixed(1) + " " + qsTr("secs") : ""
    }

    KVXLabel { Layout.fillWidth: true; wrapMode: Text.WordWrap; text: qsTr("Trigger Distance") }
    KVXLabel {
        objectName: "statsTriggerDistance"
        Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
        horizontalAlignment: Text.AlignRight
        text: root._calc ? root._calc.adjustedFootprintFrontal.valueString + " " + root._calc.adjustedFootprintFrontal.units : ""
    }
}
