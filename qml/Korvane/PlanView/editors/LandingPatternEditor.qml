import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.FactControls
import Korvane.ScreenTools

// The fields both landing patterns share: the final approach, the loiter, the landing point and what
// the vehicle stops doing before it lands. glideSlopeFields adds the fixed-wing slope choice.
ColumnLayout {
    id: root

    property var missionItem: null
    property var masterController: null
    property var editorRoot: null
    property bool glideSlopeFields: false

    readonly property bool _placed: missionItem ? missionItem.landingCoordSet : false

    spacing: ScreenTools.defaultFontPixelHeight / 4

    KVXLabel {
        objectName: "landingHelp"
        Layout.fillWidth: true
        visible: !root._placed
        text: qsTr("Click in the map to set the landing point.")
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
    }

    GridLayout {
        Layout.fillWidth: true
        visible: root._placed
        columns: 2
        columnSpacing: ScreenTools.defaultFontPixelWidth
        rowSpacing: ScreenTools.defaultFontPixelHeight / 4

        SectionHeader { Layout.columnSpan: 2; Layout.fillWidth: true; text: qsTr("Final approach") }
        KVXLabel { text: qsTr("Altitude") }
        FactTextField { Layout.fillWidth: true; fact: root.missionItem ? root.missionItem.finalApproachAltitude : null }
        FactCheckBox { Layout.columnSpan: 2; text: qsTr("Use loiter to altitude"); fact: root.missionItem ? root.missionItem.useLoiterToAlt : null }
        KVXLabel { text: qsTr("Loiter radius") }
        FactTextField { Layout.fillWidth: true; fact: root.missionItem ? root.missionItem.loiterRadius : null }
        FactCheckBox { Layout.columnSpan: 2; text: qsTr("Loiter clockwise"); fact: root.missionItem ? root.missionItem.loiterClockwise : null }
        FactCheckBox { Layout.columnSpan: 2; text: qsTr("Change speed"); fact: root.missionItem ? root.missionItem.useDoChangeSpeed : null }
        KVXLabel { text: qsTr("Approach speed") }
        FactTextField { Layout.fillWidth: true; fact: root.missionItem ? root.missionItem.finalApproachSpeed : null }

        SectionHeader { Layout.columnSpan: 2; Layout.fillWidth: true; text: qsTr("Land") }
        KVXLabel { text: qsTr("Heading") }
        FactTextField { Layout.fillWidth: true; fact: root.missionItem ? root.missionItem.landingHeading : null }
        KVXLabel { text: qsTr("Altitude") }
        FactTextField { Layout.fillWidth: true; fact: root.missionItem ? root.missionItem.landingAltitude : null }
        KVXLabel { text: qsTr("Landing dist") }
        FactTextField { Layout.fillWidth: true; fact: root.missionItem ? root.missionItem.landingDistance : null }
        KVXLabel { visible: root.glideSlopeFields; text: qsTr("Glide slope") }
        FactTextField {
            Layout.fillWidth: true
            visible: root.glideSlopeFields
            fact: root.glideSlopeFields && root.missionItem ? root.missionItem.glideSlope : null
        }
        FactCheckBox { Layout.columnSpan: 2; text: qsTr("Stop taking photos"); fact: root.missionItem ? root.missionItem.stopTakingPhotos : null }
        FactCheckBox { Layout.columnSpan: 2; text: qsTr("Stop taking video"); fact: root.missionItem ? root.missionItem.stopTakingVideo : null }
        KVXCheckBox {
            Layout.columnSpan: 2
            text: qsTr("Altitudes relative to home")
            checked: root.missionItem ? root.missionItem.altitudesAreRelative : true
            onClicked: root.missionItem.altitudesAreRelative = checked
        }
    }

    KVXButton {
        visible: root._placed
        text: qsTr("Set heading to takeoff heading")
        onClicked: root.missionItem.setLandingHeadingToTakeoffHeading()
    }
}
