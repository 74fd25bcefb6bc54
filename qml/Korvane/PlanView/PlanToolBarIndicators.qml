import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controllers
import Korvane.Controls
import Korvane.ScreenTools

// The mission statistics of the plan view's tool bar: the selected waypoint's legs, the whole
// mission's distance, telemetry range and time, and the batteries it needs. The texts and when the
// battery figures show come from PlanToolBarStatistics.
Item {
    id: root

    property var missionController: null

    PlanToolBarStatistics {
        id: _stats
        missionController: root.missionController
    }

    implicitWidth: _row.implicitWidth
    implicitHeight: _row.implicitHeight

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
                text: _stats.altDifferenceText
            }
            KVXLabel { text: qsTr("Azimuth:") }
            KVXLabel {
                objectName: "statAzimuth"
                text: _stats.azimuthText
            }
            KVXLabel { text: qsTr("Dist prev WP:") }
            KVXLabel {
                objectName: "statDistance"
                text: _stats.distanceText
            }
            KVXLabel { text: qsTr("Gradient:") }
            KVXLabel {
                objectName: "statGradient"
                text: _stats.gradientText
            }
            KVXLabel { text: qsTr("Heading:") }
            KVXLabel {
                objectName: "statHeading"
                text: _stats.headingText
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
                text: _stats.missionDistanceText
            }
            KVXLabel { text: qsTr("Max telem dist:") }
            KVXLabel {
                objectName: "statMaxTelemetry"
                text: _stats.missionMaxTelemetryText
            }
            KVXLabel { text: qsTr("Time:") }
            KVXLabel {
                objectName: "statMissionTime"
                text: _stats.missionTimeText
            }
        }

        GridLayout {
            visible: _stats.batteryStatisticsAvailable
            columns: 2
            rowSpacing: 0
            columnSpacing: ScreenTools.defaultFontPixelWidth

            KVXLabel { text: qsTr("Battery"); Layout.columnSpan: 2; font.bold: true }
            KVXLabel { text: qsTr("Batteries required:") }
            KVXLabel {
                objectName: "statBatteries"
                text: _stats.batteriesRequiredText
            }
        }
    }
}
