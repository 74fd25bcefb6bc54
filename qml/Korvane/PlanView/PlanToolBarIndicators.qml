import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controllers
import Korvane.Controls
import Korvane.ScreenTools

// The mission statistics of the plan view's tool bar: the selected waypoint's legs, the whole
// mission's distance, telemetry range and time, and the batteries it needs. The texts come from
// PlanViewSupport; unknown values read "-.-".
Item {
    id: root

    property var missionController: null

    readonly property var _item: missionController ? missionController.currentPlanViewItem : null
    readonly property bool _itemStats: _item !== null && !_item.homePosition
    readonly property string _unknown: "-.-"
    // The vehicle gave battery figures (the controller then marks a change point).
    readonly property bool _batteries: missionController ? missionController.batteryChangePoint >= 0 : false

    implicitWidth: _row.implicitWidth

    RowLayout {
        id: _row
        anchors.verticalCenter: parent.verticalCenter
        spacing: ScreenTools.defaultFontPixelWidth * 3

        GridLayout {
            columns: 4
            rowSpacing: 0
            columnSpacing: ScreenTools.defaultFontPixelWidth

            KVXLabel { text: qsTr("Selected Waypoint"); Layout.columnSpan: 4; font.bold: true }
            KVXLabel { text: qsTr("Alt diff:") }
            KVXLabel {
                objectName: "statAltDiff"
                text: root._itemStats ? PlanViewSupport.verticalDistanceText(root._item.altDifference, 1) : root._unknown
            }
            KVXLabel { text: qsTr("Azimuth:") }
            KVXLabel {
                objectName: "statAzimuth"
                text: root._itemStats ? PlanViewSupport.headingText(root._item.azimuth) : root._unknown
            }
            KVXLabel { text: qsTr("Dist prev WP:") }
            KVXLabel {
                objectName: "statDistance"
                text: root._itemStats ? PlanViewSupport.horizontalDistanceText(root._item.distance, 1) : root._unknown
            }
            KVXLabel { text: qsTr("Gradient:") }
            KVXLabel {
                objectName: "statGradient"
                text: root._itemStats ? PlanViewSupport.gradientText(root._item) : root._unknown
            }
            KVXLabel { text: qsTr("Heading:") }
            KVXLabel {
                objectName: "statHeading"
                text: root._itemStats ? PlanViewSupport.headingText(root._item.missionVehicleYaw) : root._unknown
            }
        }

        GridLayout {
            columns: 4
            rowSpacing: 0
            columnSpacing: ScreenTools.defaultFontPixelWidth

            KVXLabel { text: qsTr("Total Mission"); Layout.columnSpan: 4; font.bold: true }
            KVXLabel { text: qsTr("Distance:") }
            KVXLabel {
                objectName: "statMissionDistance"
                text: root.missionController ? PlanViewSupport.horizontalDistanceText(root.missionController.missionDistance, 0) : root._unknown
            }
            KVXLabel { text: qsTr("Max telem dist:") }
            KVXLabel {
                objectName: "statMaxTelemetry"
                text: root.missionController ? PlanViewSupport.horizontalDistanceText(root.missionController.missionMaxTelemetry, 0) : root._unknown
            }
            KVXLabel { text: qsTr("Time:") }
            KVXLabel {
                objectName: "statMissionTime"
                text: root.missionController ? PlanViewSupport.missionTimeText(root.missionController.missionTime) : root._unknown
            }
        }

        GridLayout {
            visible: root._batteries
            columns: 2
            rowSpacing: 0
            columnSpacing: ScreenTools.defaultFontPixelWidth

            KVXLabel { text: qsTr("Battery"); Layout.columnSpan: 2; font.bold: true }
            KVXLabel { text: qsTr("Batteries required:") }
            KVXLabel {
                objectName: "statBatteries"
                text: root.missionController ? PlanViewSupport.batteriesText(root.missionController.batteriesRequired) : root._unknown
            }
        }
    }
}
