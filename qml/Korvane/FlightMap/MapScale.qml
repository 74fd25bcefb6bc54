import QtQuick

import Korvane
import Korvane.Palette
import Korvane.ScreenTools

// A scale bar for the map: a round length (1, 2 or 5 times a power of ten, in the operator's
// distance unit) that fits in the bar's width at the map's centre latitude.
Item {
    id: root

    property var map: null

    readonly property real _maxWidth: ScreenTools.defaultFontPixelWidth * 16
    property real _barWidth: 0
    property string _text: ""

    implicitWidth: _maxWidth
    implicitHeight: _label.implicitHeight + ScreenTools.defaultFontPixelHeight * 0.6

    function _update() {
        if (!map || map.width <= 0) {
            return
        }
        var y = map.height / 2
        var left = map.toCoordinate(Qt.point(map.width / 2 - _maxWidth / 2, y))
        var right = map.toCoordinate(Qt.point(map.width / 2 + _maxWidth / 2, y))
        if (!left.isValid || !right.isValid) {
            return
        }
        var conversion = Korvane.unitsConversion
        var span = conversion.metersToAppSettingsHorizontalDistanceUnits(left.distanceTo(right))
        if (!(span > 0)) {
            return
        }
        // Long distances in the larger unit of the same system.
        var unit = conversion.appSettingsHorizontalDistanceUnitsString
        if (unit === "m" && span >= 1000) {
            span /= 1000
            unit = "km"
        } else if (unit === "ft" && span >= 5280) {
            span /= 5280
            unit = "mi"
        }
        var power = Math.pow(10, Math.floor(Math.log(span) / Math.LN10))
        var length = power
        var steps = [5, 2, 1]
        for (var i = 0; i < steps.length; i++) {
            if (steps[i] * power <= span) {
                length = steps[i] * power
                break
            }
        }
        _barWidth = _maxWidth * length / span
        _text = (length >= 1 ? length.toFixed(0) : length.toPrecision(1)) + " " + unit
    }

    Connections {
        target: root.map
        function onZoomLevelChanged() { root._update() }
        function onCenterChanged() { root._update() }
        function onWidthChanged() { root._update() }
    }
    Component.onCompleted: _update()

    // A dark ground, so that the scale reads on light and dark tiles alike.
    Rectangle {
        anchors.fill: parent
        anchors.margins: -ScreenTools.defaultFontPixelWidth / 2
        radius: ScreenTools.defaultFontPixelWidth / 2
        color: "#a0202020"
    }

    Text {
        id: _label
        objectName: "mapScaleText"
        anchors.left: parent.left
        anchors.bottom: _bar.top
        text: root._text
        color: "white"
        font.family: ScreenTools.normalFontFamily
        font.pointSize: ScreenTools.defaultFontPointSize
    }

    Rectangle {
        id: _bar
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        width: root._barWidth
        height: ScreenTools.defaultFontPixelHeight * 0.3
        color: "white"
        border.color: "black"
    }
}
