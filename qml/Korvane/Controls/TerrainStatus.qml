import QtQuick
import QtQuick.Layouts
import QtCharts

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The plan's side view: distance along the mission against the height above sea level, with the
// terrain profile drawn over the chart's plot area on the chart's own scale, a marker with its
// number for every item flown through, and a bar over each pattern's stretch. Clicking a marker
// selects the item.
Rectangle {
    id: root

    property var missionController: null
    // The profile item over the plot area; its scale places the markers.
    property var terrainProfile: _profile

    readonly property var _units: Korvane.unitsConversion
    readonly property real _pixelsPerMeter: terrainProfile ? terrainProfile.pixelsPerMeter : 0
    readonly property real _minAMSL: terrainProfile && isFinite(terrainProfile.minAMSLAlt) ? terrainProfile.minAMSLAlt : 0
    readonly property real _maxAMSL: terrainProfile && isFinite(terrainProfile.maxAMSLAlt)
                                     && terrainProfile.maxAMSLAlt > _minAMSL ? terrainProfile.maxAMSLAlt : _minAMSL + 100
    readonly property real _distance: missionController && isFinite(missionController.missionDistance)
                                      && missionController.missionDistance > 0 ? missionController.missionDistance : 1

    readonly property int _xTickCount: 5
    // Labels start below the ticks' marks.
    readonly property real _xTickLength: ScreenTools.defaultFontPixelHeight / 4
    readonly property real _xMax: _units.metersToAppSettingsHorizontalDistanceUnits(_distance)

    objectName: "terrainStatus"
    radius: ScreenTools.defaultFontPixelWidth / 2
    color: _palette.window
    opacity: 0.9

    KVXPalette {
        id: _palette
    }

    ChartView {
        id: _chart
        anchors.fill: parent
        anchors.margins: -ScreenTools.defaultFontPixelHeight / 2
        backgroundColor: "transparent"
        legend.visible: false
        antialiasing: true
        margins.top: 0
        // Room for the distance labels, which the panel draws itself below the plot.
        margins.bottom: _xLabelMetrics.height + root._xTickLength
        margins.left: 0
        margins.right: 0

        // The range stays put: the chart draws itself again whole for any change, and the mission's
        // length changes with every waypoint dragged. Its ticks split the plot in quarters whatever
        // the range, so the labels under them are the panel's own.
        ValueAxis {
            id: _xAxis
            min: 0
            max: 1
            tickCount: root._xTickCount
            labelsVisible: false
        }

        ValueAxis {
            id: _yAxis
            min: _units.metersToAppSettingsVerticalDistanceUnits(root._minAMSL)
            max: _units.metersToAppSettingsVerticalDistanceUnits(root._maxAMSL)
            tickCount: 4
            labelFormat: "%.0f"
            labelsColor: _palette.text
            labelsFont.pointSize: ScreenTools.smallFontPointSize
            titleText: qsTr("Height AMSL (%1)").arg(_units.appSettingsVerticalDistanceUnitsString)
            titleFont.pointSize: ScreenTools.smallFontPointSize
            titleBrush: _palette.text
        }

        LineSeries {
            axisX: _xAxis
            axisY: _yAxis
        }
    }

    // The plot area of the chart, in this panel's coordinates.
    Item {
        id: _plotArea
        x: _chart.x + _chart.plotArea.x
        y: _chart.y + _chart.plotArea.y
        width: _chart.plotArea.width
        height: _chart.plotArea.height

        // The terrain profile's place, on the chart's scale.
        Item {
            id: _profileSpot
            objectName: "terrainProfileSpot"
            anchors.fill: parent
            clip: true

            TerrainProfile {
                id: _profile
                objectName: "terrainProfile"
                height: parent.height
                visibleWidth: parent.width
                missionController: root.missionController
            }
        }

        // Numbers on the top row, centred on their markers; a pattern's name on the row below,
        // starting its bar. Both kept inside the plot (not over the axis labels or past the panel).
        TerrainProfileMarkers {
            id: _markers
            objectName: "terrainProfileMarkers"
            anchors.fill: parent
            // The software scene graph draws neither the profile nor these markers' lines, and it
            // put label nodes added after the first frame at the window's corner, over the tool bar.
            visible: GraphicsInfo.api !== GraphicsInfo.Software
            missionController: root.missionController
            pixelsPerMeter: root._pixelsPerMeter
            lineColor: _palette.text
            labelColor: "#263238"
            currentLabelColor: _palette.mapButtonHighlight
            labelHeight: ScreenTools.defaultFontPixelHeight * 1.1
            labelPadding: ScreenTools.defaultFontPixelWidth
            font.family: ScreenTools.normalFontFamily
            font.pointSize: ScreenTools.smallFontPointSize
            font.bold: true

            MouseArea {
                anchors.fill: parent
                // Only a press on a label is taken; the rest of the plot passes it on.
                onPressed: (mouse) => { mouse.accepted = _markers.sequenceNumberAt(mouse.x, mouse.y) >= 0 }
                onClicked: (mouse) => {
                    var sequenceNumber = _markers.sequenceNumberAt(mouse.x, mouse.y)
                    if (sequenceNumber >= 0) {
                        root.missionController.setCurrentPlanViewSeqNum(sequenceNumber, false)
                    }
                }
            }
        }
    }

    // The distances under the x axis's ticks, in the user's units.
    Repeater {
        model: root._xTickCount

        KVXLabel {
            required property int index

            readonly property real _tickX: _plotArea.x + _plotArea.width * index / (root._xTickCount - 1)

            objectName: "terrainDistanceLabel"
            x: Math.max(0, Math.min(root.width - width, _tickX - width / 2))
            y: _plotArea.y + _plotArea.height + root._xTickLength
            text: (root._xMax * index / (root._xTickCount - 1)).toFixed(0)
            font.pointSize: ScreenTools.smallFontPointSize
        }
    }

    TextMetrics {
        id: _xLabelMetrics
        text: "0"
        font.pointSize: ScreenTools.smallFontPointSize
        font.family: ScreenTools.normalFontFamily
    }

    // Above the chart, which reaches past the panel's top edge, on a backing of its own so that it
    // reads over any map.
    Rectangle {
        objectName: "elevationAttribution"
        anchors.right: parent.right
        y: Math.min(0, _chart.y) - height - ScreenTools.defaultFontPixelHeight / 4
        visible: Korvane.elevationProviderNotice !== ""
        width: _attribution.implicitWidth + ScreenTools.defaultFontPixelWidth
        height: _attribution.implicitHeight
        radius: height / 4
        color: _palette.window

        KVXLabel {
            id: _attribution
            anchors.centerIn: parent
            text: qsTr("Powered by %1").arg(Korvane.elevationProviderNotice)
            font.pointSize: ScreenTools.smallFontPointSize
        }
    }
}
