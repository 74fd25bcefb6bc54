import QtQuick
import QtQuick.Layouts

import Korvane.Controls
import Korvane.FactControls
import Korvane.ScreenTools

// How a photo pattern's grid follows from the camera: the overlaps and either the distance to the
// surface or the ground resolution; a manual camera takes the distance and both footprints directly.
ColumnLayout {
    id: root

    property var cameraCalc: null
    // The altitude mode the distance to the surface is meant in, shown beside it.
    property string distanceModeLabel: qsTr("Altitude")
    // The names of the distances along and across the flight direction.
    property string frontalDistanceLabel: qsTr("Trigger Distance")
    property string sideDistanceLabel: qsTr("Spacing")

    readonly property bool _manual: cameraCalc ? cameraCalc.isManualCamera : true
    readonly property bool _distanceSet: cameraCalc ? !!cameraCalc.valueSetIsDistance.rawValue : true

    spacing: ScreenTools.defaultFontPixelHeight / 2

    GridLayout {
        objectName: "gridOverlaps"
        Layout.fillWidth: true
        visible: !root._manual
        columns: 2
        columnSpacing: ScreenTools.defaultFontPixelWidth
        rowSpacing: ScreenTools.defaultFontPixelHeight / 4

        KVXLabel { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; wrapMode: Text.WordWrap; text: qsTr("Front Lap") }
        FactTextField { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; Layout.minimumWidth: Layout.preferredWidth; fact: root.cameraCalc ? root.cameraCalc.frontalOverlap : null }
        KVXLabel { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; wrapMode: Text.WordWrap; text: qsTr("Side Lap") }
        FactTextField { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; Layout.minimumWidth: Layout.preferredWidth; fact: root.cameraCalc ? root.cameraCalc.sideOverlap : null }
    }

    GridLayout {
        objectName: "gridDistance"
        Layout.fillWidth: true
        visible: !root._manual
        columns: 2
        columnSpacing: ScreenTools.defaultFontPixelWidth
        rowSpacing: ScreenTools.defaultFontPixelHeight / 4

        KVXRadioButton {
            objectName: "gridUseDistance"
            Layout.fillWidth: true
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10
            text: root.distanceModeLabel
            checked: root._distanceSet
            onClicked: root.cameraCalc.valueSetIsDistance.rawValue = true
        }
        FactTextField {
            Layout.fillWidth: true
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10
            Layout.minimumWidth: Layout.preferredWidth
            enabled: root._distanceSet
            fact: root.cameraCalc ? root.cameraCalc.distanceToSurface : null
        }

        KVXRadioButton {
            objectName: "gridUseResolution"
            Layout.fillWidth: true
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10
            text: qsTr("Grnd Res")
            checked: !root._distanceSet
            onClicked: root.cameraCalc.valueSetIsDistance.rawValue = false
        }
        FactTextField {
            Layout.fillWidth: true
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10
            Layout.minimumWidth: Layout.preferredWidth
            enabled: !root._distanceSet
            fact: root.cameraCalc ? root.cameraCalc.imageDensity : null
        }
    }

    GridLayout {
        objectName: "gridManual"
        Layout.fillWidth: true
        visible: root._manual
        columns: 2
        columnSpacing: ScreenTools.defaultFontPixelWidth
        rowSpacing: ScreenTools.defaultFontPixelHeight / 4

        KVXLabel { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; wrapMode: Text.WordWrap; text: root.distanceModeLabel }
        FactTextField { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; Layout.minimumWidth: Layout.preferredWidth; fact: root.cameraCalc ? root.cameraCalc.distanceToSurface : null }
        KVXLabel { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; wrapMode: Text.WordWrap; text: root.frontalDistanceLabel }
        FactTextField { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; Layout.minimumWidth: Layout.preferredWidth; fact: root.cameraCalc ? root.cameraCalc.adjustedFootprintFrontal : null }
        KVXLabel { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; wrapMode: Text.WordWrap; text: root.sideDistanceLabel }
        FactTextField { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; Layout.minimumWidth: Layout.preferredWidth; fact: root.cameraCalc ? root.cameraCalc.adjustedFootprintSide : null }
    }
}
