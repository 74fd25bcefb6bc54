import QtQuick
import QtQuick.Controls
import QtCharts

import Korvane.Palette
import Korvane.ScreenTools

// One chart of the inspector page. Its controller comes from the inspector with the first field
// plotted and goes with the last; the series belong to this view, so a field gives up its series
// before the view removes it.
ChartView {
    id: root

    property var inspectorController: null
    property var chartController: null
    property var seriesColors: ["#00E04B", "#DE8500", "#F32836", "#BFBFBF", "#536DFF", "#EECC44"]
    // Offscreen tests have no OpenGL: the series are drawn without it there.
    property bool useOpenGL: true

    readonly property int maxFields: seriesColors.length

    theme: ChartView.ChartThemeDark
    antialiasing: true
    animationOptions: ChartView.NoAnimation
    legend.visible: false
    backgroundColor: _palette.window
    backgroundRoundness: 0
    margins.bottom: ScreenTools.defaultFontPixelHeight * 1.5
    margins.top: _header.height + ScreenTools.defaultFontPixelHeight * 2

    KVXPalette {
        id: _palette
    }

    // The plotted fields with this view's series for each: {field, series}.
    property var _entries: []

    function _seriesOf(field) {
        for (var i = 0; i < _entries.length; i++) {
            if (_entries[i].field === field) {
                return _entries[i].series
            }
        }
        return null
    }

    function hasDimension(field) {
        return chartController !== null && chartController.chartFields.indexOf(field) >= 0
    }

    function addDimension(field) {
        if (!chartController) {
            chartController = inspectorController.createChart()
        }
        var line = createSeries(ChartView.SeriesTypeLine, field.label, _axisX, _axisY)
        line.useOpenGL = root.useOpenGL
        line.color = seriesColors[Math.min(count - 1, seriesColors.length - 1)]
        line.width = 1
        _entries = _entries.concat([{ field: field, series: line }])
        chartController.addSeries(field, line)
    }

    function delDimension(field) {
        if (!chartController) {
            return
        }
        chartController.delSeries(field)
        _dropOrphans()
    }

    // Series whose field is no longer plotted (removed, or gone with its vehicle) leave the view;
    // with the last one the chart goes.
    function _dropOrphans() {
        if (!chartController) {
            return
        }
        var fields = chartController.chartFields
        var kept = []
        for (var i = 0; i < _entries.length; i++) {
            var entry = _entries[i]
            if (entry.field && fields.indexOf(entry.field) >= 0) {
                kept.push(entry)
            } else {
                removeSeries(entry.series)
            }
        }
        _entries = kept
        if (count === 0) {
            inspectorController.deleteChart(chartController)
            chartController = null
        }
    }

    Connections {
        target: root.chartController
        function onChartFieldsChanged() { Qt.callLater(root._dropOrphans) }
    }

    DateTimeAxis {
        id: _axisX
        min: root.chartController ? root.chartController.rangeXMin : new Date()
        max: root.chartController ? root.chartController.rangeXMax : new Date()
        visible: root.chartController !== null
        format: "<br/>mm:ss.zzz"
        tickCount: 5
        gridVisible: true
        labelsFont.family: ScreenTools.fixedFontFamily
        labelsFont.pointSize: ScreenTools.smallFontPointSize
        labelsColor: _palette.text
    }

    ValueAxis {
        id: _axisY
        min: root.chartController ? root.chartController.rangeYMin : 0
        max: root.chartController ? root.chartController.rangeYMax : 0
        visible: root.chartController !== null
        lineVisible: false
        labelsFont.family: ScreenTools.fixedFontFamily
        labelsFont.pointSize: ScreenTools.smallFontPointSize
        labelsColor: _palette.text
    }

    Row {
        id: _header
        objectName: "chartHeader"
        anchors.left: parent.left
        anchors.leftMargin: ScreenTools.defaultFontPixelWidth * 4
        anchors.top: parent.top
        anchors.topMargin: ScreenTools.defaultFontPixelHeight * 1.5
        spacing: ScreenTools.defaultFontPixelWidth * 2
        visible: root.chartController !== null

        Grid {
            columns: 2
            columnSpacing: ScreenTools.defaultFontPixelWidth
            rowSpacing: ScreenTools.defaultFontPixelHeight * 0.25
            verticalItemAlignment: Grid.AlignVCenter

            KVXLabel { text: qsTr("Scale:") }
            KVXComboBox {
                objectName: "scaleCombo"
                width: ScreenTools.defaultFontPixelWidth * 10
                model: root.inspectorController ? root.inspectorController.timeScales : []
                currentIndex: root.chartController ? root.chartController.rangeXIndex : 0
                onActivated: function(index) {
                    if (root.chartController) {
                        root.chartController.rangeXIndex = index
                    }
                }
            }
            KVXLabel { text: qsTr("Range:") }
            KVXComboBox {
                objectName: "rangeCombo"
                width: ScreenTools.defaultFontPixelWidth * 10
                model: root.inspectorController ? root.inspectorController.rangeList : []
                currentIndex: root.chartController ? root.chartController.rangeYIndex : 0
                onActivated: function(index) {
                    if (root.chartController) {
                        root.chartController.rangeYIndex = index
                    }
                }
            }
        }

        Column {
            Repeater {
                model: root.chartController ? root.chartController.chartFields : []

                KVXLabel {
                    text: modelData.label
                    color: {
                        var series = root._seriesOf(modelData)
                        return series ? series.color : _palette.text
                    }
                    font.pointSize: ScreenTools.smallFontPointSize
                }
            }
        }
    }
}
