import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.ScreenTools

// The statistics of a transect pattern: area, photo count and interval, trigger distance.
GridLayout {
    id: root

    property var missionItem: null

    readonly property var _units: Korvane.unitsConversion
    readonly property var _calc: missionItem ? missionItem.cameraCalc : null

    columns: 2
    columnSpacing: ScreenTools.defaultFontPixelWidth
    rowSpacing: 0

    KVXLabel { text: qsTr("Survey Area") }
    KVXLabel {
        objectName: "statsArea"
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: root.missionItem ? _units.squareMetersToAppSettingsAreaUnits(root.missionItem.coveredArea).toFixed(2)
                                 + " " + _units.appSettingsAreaUnitsString : ""
    }

    KVXLabel { text: qsTr("Photo Count") }
    KVXLabel {
        objectName: "statsPhotoCount"
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: root.missionItem ? root.missionItem.cameraShots : ""
    }

    KVXLabel { text: qsTr("Photo Interval") }
    KVXLabel {
        objectName: "statsPhotoInterval"
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: root.missionItem ? root.missionItem.timeBetweenShots.toFixed(1) + " " + qsTr("secs") : ""
    }

    KVXLabel { text: qsTr("Trigger Distance") }
    KVXLabel {
        objectName: "statsTriggerDistance"
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: root._calc ? root._calc.adjustedFootprintFrontal.valueString + " " + root._calc.adjustedFootprintFrontal.units : ""
    }
}
