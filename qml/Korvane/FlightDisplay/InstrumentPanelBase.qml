import QtQuick

import Korvane
import Korvane.Controls
import Korvane.ScreenTools

// What every instrument panel face reads: the vehicle's attitude and heading (NaN when it reports
// none) and the Fly View compass settings, on a dark rounded ground.
Rectangle {
    property var vehicle: Korvane.multiVehicleManager.activeVehicle
    property real instrumentSize: ScreenTools.defaultFontPixelHeight * 7

    readonly property var _flyViewSettings: Korvane.settingsManager.flyViewSettings
    // The vehicle's attitude facts start at 0 before any report, which must not read as level flight
    // heading north: they count once the vehicle has written them (or its group says it reports).
    property bool _attitudeReported: false
    property bool _headingReported: false
    readonly property var _rollFact: FactValueText.fact(vehicle, "roll")
    readonly property var _headingFact: FactValueText.fact(vehicle, "heading")
    function _reportedAtStart(fact) {
        return vehicle !== null && fact !== null && (vehicle.telemetryAvailable || Number(fact.rawValue) !== 0)
    }
    function _checkReported() {
        _attitudeReported = _reportedAtStart(_rollFact)
        _headingReported = _reportedAtStart(_headingFact)
    }
    onVehicleChanged: _checkReported()
    Component.onCompleted: _checkReported()
    Connections {
        target: _rollFact
        function onRawValueChanged() { _attitudeReported = true }
    }
    Connections {
        target: _headingFact
        function onRawValueChanged() { _headingReported = true }
    }

    readonly property real roll: _attitudeReported ? FactValueText.number(vehicle, "roll") : NaN
    readonly property real pitch: _attitudeReported ? FactValueText.number(vehicle, "pitch") : NaN
    readonly property real heading: _headingReported ? FactValueText.number(vehicle, "heading") : NaN
    readonly property real headingToHome: FactValueText.number(vehicle, "headingToHome")
    readonly property real headingToNextWP: FactValueText.number(vehicle, "headingToNextWP")
    readonly property bool lockNoseUp: _flyViewSettings.lockNoseUpCompass.rawValue
    readonly property bool showAdditional: _flyViewSettings.showAdditionalIndicatorsCompass.rawValue
    readonly property real _margin: ScreenTools.defaultFontPixelWidth / 2

    radius: ScreenTools.defaultFontPixelWidth
    color: "#b0202020"
}
