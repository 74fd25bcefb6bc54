import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.FactControls
import Korvane.ScreenTools

// The structure scan editor: until the structure is outlined only the help text; then the camera,
// the scan's heights and layers, the gimbal, the entry point and the statistics.
ColumnLayout {
    id: root

    property var missionItem: null
    property var masterController: null
    property var editorRoot: null

    readonly property bool _defined: missionItem ? missionItem.structurePolygon.isValid && !missionItem.wizardMode : false
    readonly property bool _manualCamera: missionItem ? missionItem.cameraCalc.isManualCamera : false

    spacing: ScreenTools.defaultFontPixelHeight / 4

    KVXLabel {
        objectName: "structureHelp"
        Layout.fillWidth: true
        visible: !root._defined
        text: qsTr("Use the buttons on the map to outline the structure: \"Basic\" for a rectangle to adjust, \"Trace\" to click its corners.")
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
    }

    CameraCalcCamera {
        Layout.fillWidth: true
        visible: root._defined
        cameraCalc: root.missionItem ? root.missionItem.cameraCalc : null
    }
    CameraCalcGrid {
        Layout.fillWidth: true
        visible: root._defined
        cameraCalc: root.missionItem ? root.missionItem.cameraCalc : null
        distanceModeLabel: qsTr("Scan Distance")
        frontalDistanceLabel: qsTr("Layer Height")
        sideDistanceLabel: qsTr("Trigger Distance")
    }

    GridLayout {
        Layout.fillWidth: true
        visible: root._defined
        columns: 2
        columnSpacing: ScreenTools.defaultFontPixelWidth
        rowSpacing: ScreenTools.defaultFontPixelHeight / 4

        KVXLabel { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; wrapMode: Text.WordWrap; text: qsTr("Structure height") }
        FactTextField { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; Layout.minimumWidth: Layout.preferredWidth; fact: root.missionItem ? root.missionItem.structureHeight : null }
        KVXLabel { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; wrapMode: Text.WordWrap; text: qsTr("Scan bottom alt") }
        FactTextField { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; Layout.minimumWidth: Layout.preferredWidth; fact: root.missionItem ? root.missionItem.scanBottomAlt : null }
        KVXLabel { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; wrapMode: Text.WordWrap; text: qsTr("Entrance/Exit alt") }
        FactTextField { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; Layout.minimumWidth: Layout.preferredWidth; fact: root.missionItem ? root.missionItem.entranceAlt : null }
        KVXLabel { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; wrapMode: Text.WordWrap; text: qsTr("Layers") }
        FactTextField { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; Layout.minimumWidth: Layout.preferredWidth; fact: root.missionItem ? root.missionItem.layers : null }
        // A known camera is pointed by the scan itself: the pitch is the operator's only for the manual one.
        KVXLabel { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; wrapMode: Text.WordWrap; text: qsTr("Gimbal pitch"); visible: root._manualCamera }
        FactTextField { objectName: "structureScanGimbalPitch"; visible: root._manualCamera; Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; Layout.minimumWidth: Layout.preferredWidth; fact: root.missionItem ? root.missionItem.gimbalPitch : null }
        FactCheckBox { Layout.columnSpan: 2; Layout.fillWidth: true; text: qsTr("Start scan from top"); fact: root.missionItem ? root.missionItem.startFromTop : null }
    }

    KVXLabel {
        Layout.fillWidth: true
        visible: root._defined && text !== ""
        text: root.missionItem ? root.missionItem.flightPolygonProblem : ""
        wrapMode: Text.WordWrap
        color: "orange"
    }

    KVXButton {
        visible: root._defined
        text: qsTr("Rotate Entry Point")
        onClicked: root.missionItem.rotateEntryPoint()
    }

    GridLayout {
        Layout.fillWidth: true
        visible: root._defined
        columns: 2
        columnSpacing: ScreenTools.defaultFontPixelWidth
        KVXLabel { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; wrapMode: Text.WordWrap; text: qsTr("Layers flown") }
        KVXLabel { text: root.missionItem ? root.missionItem.layers.valueString : "" }
        KVXLabel { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; wrapMode: Text.WordWrap; text: qsTr("Photo Count") }
        KVXLabel { text: root.missionItem ? root.missionItem.cameraShots : "" }
        KVXLabel { Layout.fillWidth: true; Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 10; wrapMode: Text.WordWrap; text: qsTr("Photo Interval") }
        KVXLabel { text: root.missionItem ? root.missionItem.timeBetweenShots.toFixed(1) + " " + qsTr("secs") : "" }
    }
}
